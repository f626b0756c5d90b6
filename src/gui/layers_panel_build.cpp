// The Layers panel's content builder (see layers_panel_build.h). Main thread, under the side-panel mutex.
#include "gui/layers_panel_build.h"

#include <algorithm>
#include <string>
#include <vector>

#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/input_activity.h"
#include "document/tracks/layer_panel_marks.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/track_table.h"
#include "document/analysis/input_layer_recording.h"
#include "document/layers_panel_add_list.h"
#include "editor/layers_panel_values.h"
#include "document/analysis/midi_learn_state.h"
#include "audio_io/input_layers/learn_slider_entries.h"
#include "gui/toolkit/panel_lookups.h"
#include "gui/side_panel_pointer.h"
#include "platform/collation.h"
#include "recognition/instrument_definitions.h"
#include "document/tracks/layer_operations.h"
#include "sounds/sound_display_names.h"

// Rebuilds the rows of the Layers panel on request: a metronome row while input-layer recording is
// active, the Master row, one row per layer of the current track, and the Add row with the
// instrument types. LayersPanelBuild counts the rows first, then hands each to a builder, which
// sets type, id and colours before it fills the entries and child rows. A builder returns false at
// its first failed step, and the rows after it are then skipped. In MIDI-learn mode sliders show
// no value or text, and layer rows have no buttons.
const uint16_t kAddListTypes[15] = {1, 3, 4, 7, 30, 31, 32, 33, 36, 39, 40, 41, 42, 43, 44};

namespace {

constexpr PanelRgb kBlack{0, 0, 0};
constexpr PanelRgb kMidiLearnColour{80, 14, 48};
constexpr PanelRgb kMuteColour{255, 32, 48};
constexpr PanelRgb kSoloColour{224, 224, 192};
constexpr PanelRgb kLayerRecordColour{238, 28, 37};
constexpr PanelRgb kAddRecordColour{255, 0, 0};
constexpr uint32_t kDisplayMode = 48;
constexpr uint16_t kSliderNoHover = 0x40;
constexpr uint16_t kEntryChildHoverOnly = 16;
constexpr uint16_t kEntryActsAsIcon = 0x80;
constexpr uint32_t kLayerExpanded = 128;
constexpr int16_t kRowHeight = 23;

// Control ids of the rows' entries.
constexpr uint32_t kControlIcon = 40;
// Layer rows and type rows both use this id, so the id alone does not tell which kind of row was
// hit.
constexpr uint32_t kControlRecord = 16;
constexpr uint32_t kControlMute = 17;
constexpr uint32_t kControlSolo = 18;
constexpr uint32_t kControlTransfer = 20;
constexpr uint32_t kControlLevel = 23;
constexpr uint32_t kControlBand = 26;
constexpr uint32_t kControlAddType = 27;
constexpr uint32_t kControlAdd = 29;
constexpr uint32_t kControlHeader = 1;

PanelRgb PanelColourOf(RGBColor colour) {
    // Channels above 255 are taken as 16-bit and keep their high byte: 0x8000 becomes 128, while
    // 200 stays 200.
    const auto channel = [](uint16_t c) { return static_cast<uint16_t>(c > 255 ? c >> 8 : c); };
    return PanelRgb{channel(colour.red), channel(colour.green), channel(colour.blue)};
}

// The serial of the panel being built, for the sliders' MIDI assignment texts.
uint64_t buildingPanelSerial = 0;

// Fills one level or band slider; band is -1 for the row's overall level and 0 to 3 for its bands.
// rowKey selects the value, while the MIDI assignment is looked up through the row's own
// reference, so both must mean the same layer.
bool Slider(PanelEntry* entry, PanelItem* row, uint32_t control, const std::u16string& label, uint32_t builderValue,
            PanelRgb colour, uint32_t rowKey, int32_t band, const char16_t* entryLabel) {
    const bool learn = IsMidiLearnActive();
    // The controllers that drive this slider (empty outside MIDI-learn mode).
    const PanelReference reference = PanelEntryRef(row);
    const std::u16string toolTip = DLDescribeMidiAssignments(0, buildingPanelSerial, reference.rowId,
                                                             reference.childId, static_cast<uint8_t>(control), 1);
    const float value = LayerSliderValue(rowKey, band);
    const std::u16string text = learn ? std::u16string() : LayerSliderText(rowKey, band);
    const uint32_t sliderColour[3] = {colour.r, colour.g, colour.b};
    // In MIDI-learn mode the slider is given 0.5 and no text, but the comparison with 0.5 still
    // uses the real value.
    if (!InitSliderEntry(entry, control, kEntryWidthRest, label.c_str(), builderValue, colour, 0, 0, text.c_str(),
                         kDisplayMode, sliderColour, 0, row, value != 0.5f, toolTip.c_str(), 0.5f, learn ? 0.5f : value)) {
        return false;
    }
    SetPanelEntryLabel(entry, entryLabel);
    if (learn) entry->flags |= kSliderNoHover;
    return true;
}

bool Button(PanelEntry* entry, PanelItem* row, uint32_t control, const char16_t* text, int16_t width, uint32_t font,
            PanelRgb colour, uint16_t style, uint16_t flags, const char16_t* label) {
    if (!InitButtonEntry(entry, control, text, width, row, font, colour, style)) return false;
    entry->flags |= flags;
    SetPanelEntryLabel(entry, label);
    return true;
}

// The four band rows of a Master, metronome or layer row.
bool BandRows(PanelItem* row, uint32_t rowKey, PanelRgb colour, bool master) {
    if (!SetPanelChildCount(row, 4)) return false;
    for (uint32_t j = 0; j < 4; ++j) {
        PanelItem& child = row->children[j];
        child.type = kLayersLayerRowType;
        child.id = j;
        // Both colours are copied from the row, so the caller must have set them before calling
        // BandRows.
        child.colour = row->colour;
        child.selectedColour = row->selectedColour;
        if (!SetPanelEntryCount(child.entries, 2) || !InitSpacerEntry(&child.entries[0], kRowHeight, &child)) {
            return false;
        }
        const std::u16string label = (master ? u"INSTRUMENTS_MASTERSUBCATEGORY_" : u"INSTRUMENTS_SUBCATEGORY_") +
                                     std::u16string(1, static_cast<char16_t>(u'1' + j));
        if (!Slider(&child.entries[1], &child, kControlBand, LayerBandName(static_cast<int32_t>(j)), 0x80, colour,
                    rowKey, static_cast<int32_t>(j), label.c_str())) {
            return false;
        }
    }
    return true;
}

bool SomeLayerSelected(const DLTrack* track) {
    if (track->tables != nullptr) {
        for (uint16_t i = 0; i < track->layerCount; ++i) {
            if ((track->tables->layers[i].flags & kLayerSelected) != 0) return true;
        }
    }
    // The metronome's selection counts only while input-layer recording is active, the same
    // condition under which its row is built.
    return InputLayerRecordingActive(false, false) && (track->metronomeLayer.flags & kLayerSelected) != 0;
}

bool MasterRow(PanelItem* row, const DLTrack* track) {
    row->type = kLayersLayerRowType;
    row->id = kLayersMasterRowId;
    row->colour = kBlack;
    row->selectedColour = kPanelWhite;
    if ((track->flagsWord & kTrackFlagMasterOpen) == 0) row->flags |= kRowCollapsed;
    // Master is marked when no layer is selected; the mark is derived at each build and not stored
    // in the track.
    if (!SomeLayerSelected(track)) row->flags |= kRowSelected;
    if (!SetPanelEntryCount(row->entries, 2)) return false;
    if (!InitHeaderEntry(&row->entries[0], kControlIcon, row, u"\uF5FD", 0, kRowHeight, 0)) return false;
    SetPanelEntryLabel(&row->entries[0], u"INSTRUMENTS_MASTERSUBCATEGORYTOGGLE");
    if (!Slider(&row->entries[1], row, kControlLevel, u"Master", 0, kPanelWhite, kLayersMasterKey, -1,
                u"INSTRUMENTS_MASTERLEVEL")) {
        return false;
    }
    return BandRows(row, kLayersMasterKey, kPanelWhite, true);
}

// Builds one layer or metronome row. rowKey, the layer's index or kLayersMetronomeKey, serves the
// slider values, while the row's id is the layer's own id. scrollRequest must not be null;
// LayersPanelBuild passes a local variable.
bool LayerRow(PanelItem* row, DLLayer& layer, uint32_t rowKey, bool metronome, uint64_t* scrollRequest) {
    const bool learn = IsMidiLearnActive();
    const PanelRgb colour = PanelColourOf(layer.colour);
    row->type = kLayersLayerRowType;
    row->id = layer.id;
    row->colour = kBlack;
    row->selectedColour = colour;
    // The mark works once: it is cleared here so that the next rebuild does not scroll again. If
    // several layers carry it, the last one built sets the request.
    if ((layer.flags & kLayerNewMark) != 0) {
        layer.flags &= ~kLayerNewMark;
        *scrollRequest = layer.id;
    }
    if ((layer.flags & kLayerExpanded) == 0) row->flags |= kRowCollapsed;
    if ((layer.flags & kLayerSelected) != 0) row->flags |= kRowSelected;
    if (metronome && learn && DLFirstSelectedLayerIndex(-1) >= 0) row->flags |= kRowDisabled;
    // Icon and level slider make 2, mute makes 3, and solo, transfer and record make 6. The count
    // must cover the entries filled below.
    const uint32_t count = learn ? 2 : (metronome ? 3 : 6);
    if (!SetPanelEntryCount(row->entries, count)) return false;
    const std::u16string glyph(1, static_cast<char16_t>(DLInstrumentIconGlyph(layer.name)));
    if (!InitHeaderEntry(&row->entries[0], kControlIcon, row, glyph.c_str(), 0, kRowHeight, 0)) return false;
    SetPanelEntryLabel(&row->entries[0], u"INSTRUMENTS_SUBCATEGORYTOGGLE");
    if (!Slider(&row->entries[1], row, kControlLevel, layer.name, 0x80, colour, rowKey, -1, u"INSTRUMENTS_LEVEL")) {
        return false;
    }
    if (!learn) {
        const bool muted = DLLayerIsMuted(layer.id, -1);
        // A muted layer shows its glyph all the time, an unmuted one shows the M only while the
        // row is hovered; solo works the same way.
        if (!Button(&row->entries[2], row, kControlMute, muted ? u"\uE115" : u"M", 18, muted ? 13 : 2, kMuteColour, 2,
                    muted ? 0 : kEntryRowHoverOnly, u"INSTRUMENTS_MUTE")) {
            return false;
        }
        if (!metronome) {
            const bool solo = (layer.flags & kLayerSolo) != 0;
            if (!Button(&row->entries[3], row, kControlSolo, solo ? u"\uE121" : u"S", 19, solo ? 13 : 2, kSoloColour, 0,
                        solo ? 0 : kEntryRowHoverOnly, u"INSTRUMENTS_SOLO") ||
                !Button(&row->entries[4], row, kControlTransfer, u"\uF060", 20, 13, colour, 2, kEntryRowHoverOnly,
                        u"INSTRUMENTS_TRANSFER") ||
                !Button(&row->entries[5], row, kControlRecord, u"\uF111", 20, 13, kLayerRecordColour, 1,
                        kEntryRowHoverOnly, u"INSTRUMENTS_RECORD")) {
                return false;
            }
        }
    }
    return BandRows(row, rowKey, colour, false);
}

bool HeaderRow(PanelItem* row, const char16_t* word) {
    row->type = kLayersHeaderRowType;
    row->id = 0;
    return SetPanelEntryCount(row->entries, 3) && InitSpacerEntry(&row->entries[0], kRowHeight - 2, row) &&
           InitButtonEntry(&row->entries[1], kControlHeader, word, 40, row, 1, kPanelWhite, 0) &&
           InitLineEntry(&row->entries[2], row);
}

// Builds the row that adds one instrument type. The type indexes InstrumentDefinitionTable
// directly, so it must lie within that table; a missing name becomes an empty text.
bool TypeRow(PanelItem* row, uint16_t type) {
    row->type = kLayersTypeRowType;
    row->id = type;
    const bool learn = IsMidiLearnActive();
    if (!SetPanelEntryCount(row->entries, learn ? 2 : 3)) return false;
    const char16_t* name = InstrumentDefinitionName(type);
    if (!Button(&row->entries[0], row, kControlAddType, u"+", 24, 13, kPanelWhite, 2, kEntryChildHoverOnly,
                u"INSTRUMENTS_ADD") ||
        !Button(&row->entries[1], row, kControlAddType, name != nullptr ? name : u"", kEntryWidthRest, 2,
                PanelColourOf(InstrumentDefinitionTable[type].colour), 0, 0, u"INSTRUMENTS_ADD")) {
        return false;
    }
    // In MIDI-learn mode only two entries were requested, so the third must not be touched.
    return learn || Button(&row->entries[2], row, kControlRecord, u"\uF111", 20, 13, kAddRecordColour, 1,
                           kEntryChildHoverOnly, u"INSTRUMENTS_RECORD");
}

bool AddRow(PanelItem* row, const DLTrack* track) {
    row->type = kLayersAddRowType;
    row->id = kLayersAddRowId;
    row->flags &= static_cast<uint16_t>(~0x78u);
    const bool hasLayers = track != nullptr && track->layerCount > 0;
    if (hasLayers && AddListCollapsed) row->flags |= kRowCollapsed;
    // Without layers the list is forced open, and since the stored state changes too, adding the
    // first layer does not collapse it.
    if (!hasLayers) AddListCollapsed = false;
    if (!SetPanelEntryCount(row->entries, 2) ||
        !InitHeaderEntry(&row->entries[0], kControlIcon, row, u"+", 0, kRowHeight, 0) ||
        !Button(&row->entries[1], row, kControlAdd, u"Add", kEntryWidthRest, 0, kPanelWhite, 0, kEntryActsAsIcon,
                u"INSTRUMENTS_ADD")) {
        return false;
    }
    const std::vector<uint16_t> types = AddListTypes();
    const uint32_t recent = RecentLayers.count;
    const uint32_t n = static_cast<uint32_t>(types.size());
    // The 2 extra rows are the headings: 3 recent and 12 other types make 17 children, while no
    // recent ones leave just the 12.
    if (!SetPanelChildCount(row, recent > 0 ? recent + 2 + n : n)) return false;
    uint32_t at = 0;
    if (recent > 0) {
        if (!HeaderRow(&row->children[at++], u"Recent")) return false;
        for (uint32_t i = 0; i < recent; ++i) {
            if (!TypeRow(&row->children[at++], RecentLayers.ids[i])) return false;
        }
        if (!HeaderRow(&row->children[at++], u"Others")) return false;
    }
    for (uint16_t type : types) {
        if (!TypeRow(&row->children[at++], type)) return false;
    }
    return true;
}

}  // namespace

// Reduces kAddListTypes to the types that have a name not already used by a smaller type number,
// then sorts them by name.
std::vector<uint16_t> AddListTypes() {
    std::vector<uint16_t> kept;
    for (uint16_t type : kAddListTypes) {
        const char16_t* name = InstrumentDefinitionName(type);
        if (name == nullptr || name[0] == 0) continue;
        bool twin = false;
        // Checks all smaller type numbers, not just those in kAddListTypes: type 7 is compared
        // with 1 to 6.
        for (uint16_t earlier = 1; earlier < type && !twin; ++earlier) {
            const char16_t* other = InstrumentDefinitionName(earlier);
            // The added 1 includes the terminator in the comparison, so "Bass" and "Bass 2" would
            // not count as twins.
            twin = other != nullptr && std::char_traits<char16_t>::compare(other, name, std::char_traits<char16_t>::length(name) + 1) == 0;
        }
        if (!twin) kept.push_back(type);
    }
    // The order ignores case, and names that compare equal keep their order from kAddListTypes.
    // The comparison needs non-null names, which the loop above has ensured.
    std::stable_sort(kept.begin(), kept.end(), [](uint16_t a, uint16_t b) {
        return _wcsicoll(InstrumentDefinitionName(a), InstrumentDefinitionName(b)) < 0;
    });
    return kept;
}

bool LayersPanelBuild(GuiPanel* panel, uint64_t* scrollRequest) {
    if (scrollRequest != nullptr) *scrollRequest = kLayersNoScroll;
    // The exchange takes the request before any row is built, so one raised during the build stays
    // for the next call. A null panel returns first and leaves the request in place.
    if (panel == nullptr || PanelRebuild.layers.exchange(0) == 0) return true;
    buildingPanelSerial = panel->serial;
    // While a slider is dragged the layer rows keep the colour and progress they had; the drag's
    // rebuilds would otherwise reset them to black and 0.
    struct KeptLook {
        uint64_t id;
        PanelRgb colour;
        uint8_t progress;
    };
    std::vector<KeptLook> kept;
    // Must run before SetPanelItemCount and the row builders, which change the rows.
    if (PanelDrag != nullptr && PanelDrag->kind == kPanelDragSlider) {
        for (const PanelItem& row : panel->rows) {
            if (row.type == kLayersLayerRowType) kept.push_back({row.id, row.colour, row.progress});
        }
    }
    uint64_t scroll = kLayersNoScroll;
    DLTrack* track = DLTrackRecord(-1);
    const bool metronome = track != nullptr && InputLayerRecordingActive(false, false);
    const uint32_t layers = track != nullptr && track->tables != nullptr ? track->layerCount : 0;
    // The 2 are the Master and Add rows: 3 layers with the metronome make 6 rows, and without a
    // track the Add row stands alone.
    const uint32_t count = track == nullptr ? 1 : 2 + layers + (metronome ? 1 : 0);
    bool built = SetPanelItemCount(panel, count);
    uint32_t at = 0;
    if (built && track != nullptr) {
        if (metronome) {
            // With a timed stop the metronome's layer comes from the track that InputLayerTrack
            // names, which need not be the current one; if there is no such record, the current
            // track serves.
            DLTrack* source = InputLayerTimedStop() ? DLTrackRecord(InputLayerTrack) : track;
            if (source == nullptr) source = track;
            built = LayerRow(&panel->rows[at++], source->metronomeLayer, kLayersMetronomeKey, true, &scroll);
        }
        built = built && MasterRow(&panel->rows[at++], track);
        for (uint32_t i = 0; built && i < layers; ++i) {
            built = LayerRow(&panel->rows[at++], track->tables->layers[i], i, false, &scroll);
        }
    }
    // The Add row is placed by count, not by at, so it is last with or without a track.
    built = built && AddRow(&panel->rows[count - 1], track);
    for (PanelItem& row : panel->rows) {
        // Looks are matched by id, not by position, since the metronome row or a changed layer
        // list can shift the rows between builds.
        for (const KeptLook& look : kept) {
            if (row.type != kLayersLayerRowType || look.id != row.id) continue;
            row.colour = look.colour;
            row.progress = look.progress;
        }
    }
    panel->colour = IsMidiLearnActive() ? kMidiLearnColour : LayerKindColour(kLayersPanelIdentity);
    if (scrollRequest != nullptr) *scrollRequest = scroll;
    return built;
}
