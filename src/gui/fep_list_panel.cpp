// The Feps panel's content builder (see fep_list_panel.h). Main task, under the side-panel mutex; the
// FepList is read under FepListMutex, which ranks after it.
#include "gui/fep_list_panel.h"

#include <algorithm>
#include <string>

#include "audio_io/playback/transport.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_display_texts.h"
#include "document/feps/fep_name_kinds.h"
#include "document/tracks/layer_panel_marks.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "engine/fepper/fepper_entry_fields.h"
#include "gui/fep_play_preview.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/text_measure.h"
#include "platform/mutex.h"
#include "sounds/sound_display_names.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"

// Fills the Feps panel's rows from the FepList. FepListPanelBuild picks the listed entries and
// holds the list's mutex while FepRow makes each row, its entries and its children, the latter
// through CutRow and LayerRow. These builders answer false as soon as a part cannot be made, which
// ends the whole build. CurrentFep decides which Fep shows its FepCuts, and PreviewLayer which
// rows show a playing length. Reveal marks are used up on the way, so a build changes the list as
// well as reading it.
int32_t FepListAnchor = -1;
uint32_t LayerAnchorFepId = kNoFepId;
int32_t LayerAnchorLayer = -1;
bool LayerDeselectOnRelease = false;
bool ActivatedFepWasLoaded = false;
int32_t PreviewLayer = -1;
bool FepListPanelLayerView = false;

namespace {

constexpr uint64_t kNoReveal = 0x7fffffffffffffffULL;
constexpr int16_t kIconWidth = 20;
constexpr uint32_t kNameFont = 0;
constexpr uint32_t kInfoFont = 2;
constexpr uint16_t kRightAligned = 1;
constexpr uint16_t kCutNameStyle = 3;
constexpr uint16_t kFeppleNameStyle = 15;
constexpr PanelRgb kFeppleKeptColour{204, 34, 41};
constexpr PanelRgb kFeppleNewColour{111, 179, 83};
// The widths of the tempo and duration texts, measured the first time ever ("000:00" and the duration
// text of an hour); used as they are when no font measures (no GUI).
int16_t TempoWidth = 0;
int16_t DurationWidth = 0;

// Adds 6 to the measured width and caps the sum at 120: 40 gives 46, and 130 gives 120. With no
// font or a width of 0 the fallback is used.
int16_t MeasuredWidth(const char16_t* text, int16_t fallback) {
    int32_t width = 0;
    int32_t height = 0;
    if (FTFont* font = GuiFontById(kInfoFont)) GLMeasureText(font, text, &width, &height, 0, false);
    return width > 0 ? static_cast<int16_t>(std::min(width + 6, 120)) : fallback;
}

void MeasureOnce() {
    // TempoWidth doubles as the mark that measuring is done. Both fallbacks are above 0, so it
    // cannot stay 0; without a font it becomes the larger of 44 and 52.
    if (TempoWidth != 0) return;
    // The tempo text ("120 BPM") is wider than "000:00" in the panel fonts; it takes the wider of the two.
    TempoWidth = std::max(MeasuredWidth(u"000:00", 44), MeasuredWidth(u"000 BPM", 52));
    DurationWidth = MeasuredWidth(FormatTimeTextStatic(3600.0f), 52);
}

PanelRgb PanelColourOf(RGBColor colour) {
    // A channel above 255 is reduced to its high byte, so 65535 becomes 255, while 200 stays 200.
    const auto channel = [](uint16_t c) { return static_cast<uint16_t>(c > 255 ? c >> 8 : c); };
    return PanelRgb{channel(colour.red), channel(colour.green), channel(colour.blue)};
}

// Hands made back so that calls can be chained with &&, and sets the label only on an entry that
// was made.
bool Labelled(PanelEntry* entry, bool made, const char16_t* label) {
    if (made) SetPanelEntryLabel(entry, label);
    return made;
}

bool Listed(int32_t index) {
    const FepListEntry& entry = FepListEntries[index];
    return !IsHashDelimitedName(entry.name, true);
}

bool Finished(const FepListEntry& entry) {
    return entry.fepperState == kFepperStateFinished || entry.fepperState == kFepperStateFinishedToo;
}

bool FepEntries(PanelItem* row, int32_t index) {
    const FepListEntry& entry = FepListEntries[index];
    const bool finished = Finished(entry);
    const bool separating = entry.fepperState <= 99;
    // This count must agree with the branches below: icon and name, then tempo and duration when
    // finished, or the time left while separating. Finished is tested first in both places.
    const uint32_t count = finished ? 4 : (separating ? 3 : 2);
    if (!SetPanelEntryCount(row->entries, count)) return false;
    // The expander appears when the Fep has FepCuts or the layer view is on; otherwise there is
    // nothing to unfold.
    const bool plainIcon = !FepListPanelLayerView && entry.cutCount == 0;
    const char16_t glyph[2] = {entry.track >= 0 ? kFepGlyphLoaded : kFepGlyphUnloaded, 0};
    if (!InitHeaderEntry(&row->entries[0], plainIcon ? kFepCodeIcon : kFepCodeExpander, row, glyph, 0, kIconWidth, 0)) {
        return false;
    }
    if (!plainIcon) SetPanelEntryLabel(&row->entries[0], u"FEP_COLLAPSE");
    if (!Labelled(&row->entries[1],
                  InitButtonEntry(&row->entries[1], kFepCodeName, entry.name, kEntryWidthRest, row, kNameFont, kPanelWhite, 0),
                  u"FEP_NAME")) {
        return false;
    }
    if (finished) {
        return Labelled(&row->entries[2],
                        InitButtonEntry(&row->entries[2], kFepCodeTempo, FormatTempoText(entry.tempoCopy), TempoWidth, row,
                                        kInfoFont, kPanelWhite, kRightAligned),
                        u"FEP_TEMPO") &&
               Labelled(&row->entries[3],
                        InitButtonEntry(&row->entries[3], kFepCodeDuration, FormatTimeTextStatic(entry.duration),
                                        DurationWidth, row, kInfoFont, kPanelWhite, kRightAligned),
                        u"FEP_DURATION");
    }
    if (separating) {
        return InitButtonEntry(&row->entries[2], kFepCodeTimeLeft, FormatDurationMinutes(FepperRemainingTime(index)),
                               DurationWidth, row, kInfoFont, kPanelWhite, kRightAligned);
    }
    return true;
}

bool CutRow(PanelItem* row, const FepListEntry& entry, uint32_t cutIndex) {
    const FepCutEntry& cut = entry.cuts[cutIndex];
    row->type = kFepCutRowType;
    row->id = cut.fepId;
    row->progress = cut.separationState;
    row->duration = cut.track >= 0 ? FepRowPlayingLength(cut.track, false) : 0.0f;
    // currentCut counts from 1 because 0 stands for the Fep itself: the cut at index 2 is current
    // when currentCut is 3.
    if (entry.currentCut == cutIndex + 1) row->flags |= kFepRowCurrent;
    const bool fepple = (cut.flags & kFepCutKindMask) == kFepCutKindFepple;
    if (!SetPanelEntryCount(row->entries, fepple ? 3 : 2) || !InitSpacerEntry(&row->entries[0], kIconWidth, row)) {
        return false;
    }
    // A Fepple has an icon between the spacer and the name, so its name is entry 2 and a plain
    // FepCut's is entry 1.
    uint32_t next = 1;
    if (fepple) {
        // Of the bits 8, 16 and 32, kept needs 8 and 32 set and 16 clear: flags of 41 pass, 32 and
        // 56 do not.
        const bool kept = (cut.flags & 56) == 40;
        const char16_t glyph[2] = {kept ? kFeppleGlyphKept : kFeppleGlyphNew, 0};
        if (!InitHeaderEntry(&row->entries[1], kFepCodeFeppleIcon, row, glyph, 0, kIconWidth, 0)) return false;
        // The header entry is made without a colour argument, so the colour is put into its text
        // payload afterwards.
        if (auto* text = std::get_if<PanelTextPayload>(&row->entries[1].payload)) {
            text->colour = kept ? kFeppleKeptColour : kFeppleNewColour;
        }
        next = 2;
    }
    return Labelled(&row->entries[next],
                    InitButtonEntry(&row->entries[next], kFepCodeCutName, cut.name, kEntryWidthRest, row, kNameFont,
                                    kPanelWhite, fepple ? kFeppleNameStyle : kCutNameStyle),
                    u"FEPCUT_NAME");
}

bool LayerRow(PanelItem* row, int32_t track, uint32_t layerIndex, const DLLayer& layer) {
    row->type = kFepLayerRowType;
    row->id = layerIndex;
    if ((layer.flags & kLayerPicked) != 0) row->flags |= kFepRowMarked;
    // During a layer preview only rows grouped with the previewed layer get a playing length; the
    // Fep's own row asks for whole-document playing and shows 0.
    if (PreviewLayer >= 0) {
        uint16_t group[kMaxTrackLayers];
        const uint32_t count = LayerPickedList(track, group, static_cast<uint32_t>(PreviewLayer));
        if (LayerInPreviewGroup(static_cast<uint16_t>(layerIndex), group, count, static_cast<uint16_t>(PreviewLayer))) {
            row->duration = FepRowPlayingLength(track, false);
        }
    }
    const char16_t glyph[2] = {static_cast<char16_t>(DLInstrumentIconGlyph(layer.name)), 0};
    return SetPanelEntryCount(row->entries, 3) && InitSpacerEntry(&row->entries[0], kIconWidth, row) &&
           Labelled(&row->entries[1], InitHeaderEntry(&row->entries[1], kFepCodeLayerIcon, row, glyph, 0, kIconWidth, 0),
                    u"FEP_LAYER_NAME") &&
           Labelled(&row->entries[2],
                    InitButtonEntry(&row->entries[2], kFepCodeLayerName, layer.name, kEntryWidthRest, row, kNameFont,
                                    PanelColourOf(layer.colour), 0),
                    u"FEP_LAYER_NAME");
}

bool FepRow(PanelItem* row, int32_t index, uint64_t* revealId) {
    // Taken by reference and not const, because the reveal mark is cleared in the list itself.
    FepListEntry& entry = FepListEntries[index];
    row->type = kFepRowType;
    row->id = entry.fepId;
    row->progress = entry.fepperState;
    row->duration = entry.track >= 0 ? FepRowPlayingLength(entry.track, true) : 0.0f;
    if ((entry.flags & kFepShowCuts) == 0) row->flags |= kRowCollapsed;
    if ((entry.flags & kFepMarked) != 0) row->flags |= kFepRowMarked;
    if (index == CurrentFep && entry.currentCut == 0) row->flags |= kFepRowCurrent;
    // Clearing the mark as it is read makes one build report it once. When several are set the
    // last one met wins, so a FepCut's id replaces that of its Fep.
    if ((entry.flags & kFepRevealMark) != 0) {
        entry.flags &= static_cast<uint16_t>(~kFepRevealMark);
        *revealId = entry.fepId;
    }
    if (!FepEntries(row, index)) return false;
    // Children: the current Fep's listed FepCuts, then the layers of a loaded Fep with the layer view on.
    std::vector<uint32_t> cuts;
    if (index == CurrentFep) {
        for (uint32_t c = 0; c < entry.cutCount; ++c) {
            // Tested before FepCutIsListed, so the mark is cleared and its id reported even for a
            // FepCut that gets no row.
            if ((entry.cuts[c].flags & kFepCutRevealMark) != 0) {
                entry.cuts[c].flags &= static_cast<uint16_t>(~kFepCutRevealMark);
                *revealId = entry.cuts[c].fepId;
            }
            if (FepCutIsListed(index, static_cast<int32_t>(c))) cuts.push_back(c);
        }
    }
    const DLTrack* track = FepListPanelLayerView && entry.track >= 0 ? DLTrackRecord(entry.track) : nullptr;
    // Stays 0 unless the layer view is on, the Fep is loaded and its tables exist, so the layer
    // loop below does not reach through a null pointer.
    const uint32_t layers = track != nullptr && track->tables != nullptr ? track->layerCount : 0;
    // FepCuts come first and layers follow: with 2 cuts and 3 layers there are 5 children, and
    // layer 0 is child 2.
    if (!SetPanelChildCount(row, static_cast<uint32_t>(cuts.size()) + layers)) return false;
    for (size_t c = 0; c < cuts.size(); ++c) {
        // cuts[c] is the index in the Fep's own list, which runs ahead of c once an unlisted
        // FepCut has been passed over.
        if (!CutRow(&row->children[c], entry, cuts[c])) return false;
    }
    for (uint32_t k = 0; k < layers; ++k) {
        if (!LayerRow(&row->children[cuts.size() + k], entry.track, k, track->tables->layers[k])) return false;
    }
    return true;
}

}  // namespace

float FepRowPlayingLength(int32_t track, bool wholeDocumentOnly) {
    if (track < 0 || track != PlaybackTrack || (wholeDocumentOnly && PreviewLayer >= 0)) return 0.0f;
    if (!DLIsPlaying(0, nullptr, nullptr)) return 0.0f;
    return static_cast<float>(DLTrackDuration(track));
}

bool FepListPanelBuild(GuiPanel* panel, uint64_t* revealId) {
    if (revealId != nullptr) *revealId = kNoReveal;
    // Having nothing to do counts as success. The flag is only read here, not lowered, and
    // *revealId already holds the "none" value, so the caller does not see an old id.
    if (panel == nullptr || PanelRebuild.feps == 0) return true;
    uint64_t reveal = kNoReveal;
    // Done before the lock, so that text is not measured for the widths while the list is held.
    MeasureOnce();
    LockFepList();
    std::vector<int32_t> listed;
    for (uint32_t i = 0; i < FepListCount; ++i) {
        // The indices are gathered first because the row count must be known before rows are
        // filled. Row and list positions can differ: if entry 1 is not listed, row 1 shows entry
        // 2.
        if (Listed(static_cast<int32_t>(i))) listed.push_back(static_cast<int32_t>(i));
    }
    bool made = SetPanelItemCount(panel, static_cast<uint32_t>(listed.size()));
    // A failed row ends the loop without returning, so the mutex is released on every path.
    for (size_t r = 0; made && r < listed.size(); ++r) made = FepRow(&panel->rows[r], listed[r], &reveal);
    ReleaseMutex(&FepListMutex);
    // Reported even after a failed build, since the mark behind the id has already been cleared
    // and would not be met again.
    if (revealId != nullptr) *revealId = reveal;
    return made;
}
