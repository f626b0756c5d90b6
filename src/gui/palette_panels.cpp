// The Sound Palette's side panels (see palette_panels.h). Sections: 1. rows of one entry, step or
// sound group; 2. building a panel; 3. the readings of the selection; 4. buttons, icons, queries.
#include "gui/palette_panels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>
#include <vector>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "render/playback_state.h"
#include "audio_io/playback/transport.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_cuts.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "audio_io/input_layers/learn_slider_entries.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "gui/panel_titles.h"
#include "gui/toolkit/skin_textures.h"
#include "platform/mutex.h"
#include "platform/task.h"
#include "recognition/layer_display.h"
#include "render/effects/effect_class_tests.h"
#include "editor/effects/palette_effect_commands.h"
#include "render/effects/track_effect_edits.h"
#include "scripting/host/fep_script_runner.h"
#include "document/effect_type_constants.h"
#include "sounds/effect_value_text.h"
#include "sounds/palette_selection.h"
#include "sounds/palette_slider_values.h"
#include "document/effects/palette_table.h"
#include "sounds/panel_row_types.h"
#include "document/tracks/track_content_hash.h"
#include "sounds/palette_targets.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"

namespace {

// The type numbers are compared with EffectKeyType of a key. A panel's id is also the category of
// the entries it lists, which is why kLoopsPanel is compared with panel ids. kMaxReadNotes bounds
// the work of one reading, however many notes are selected.
constexpr uint32_t kSoundType = 224;
constexpr uint32_t kComboType = 240;
constexpr uint32_t kLoopsPanel = 8;
constexpr uint32_t kMaxReadNotes = 1024;
constexpr PanelRgb kWhite{255, 255, 255};

// Taking the array by reference fixes its length at three, so a colour constant of another size
// does not compile.
PanelRgb Rgb(const uint16_t (&c)[3]) { return PanelRgb{c[0], c[1], c[2]}; }

bool IsPalettePanelId(uint32_t id) { return id >= 2 && id <= 10; }

// The armed row test of an item's slider k (outside MIDI learn, with something to act on).
bool ArmedHighlight(EffectKey key, EffectKey stepKey, uint32_t k, bool step) {
    // Nothing is highlighted during MIDI learn, while the tools are not free, or without a
    // selection. Otherwise the armed key must match, and then the test differs: a step also needs
    // its own key and slider index, a combo's row needs no step armed, and any other entry needs
    // the slider index.
    if (PaletteLearnMode() || !PaletteToolsFree() || !PaletteHasSelection()) return false;
    if (PaletteArmed.key != key) return false;
    if (step) return PaletteArmed.stepKey == stepKey && PaletteArmed.valueIndex == k;
    // A combo's own row shows the arming while none of its steps is armed.
    if (EffectKeyType(key) == kComboType) return (PaletteArmed.stepKey & 0xFFFF) == kPaletteKeyNone;
    return PaletteArmed.valueIndex == k;
}

// Whether a key is being learnt: clicks on the rows then place their effects on that key.
bool LearnKeySet() { return PaletteLearnMode() && MidiLearnPitch >= 0; }

bool RowDisabled(const PaletteEntry* entry, uint32_t panelId) {
    // In the loops panel an entry without a slider mark is disabled before any other state is
    // looked at. Elsewhere rows stay enabled while the tools are not free; in learn mode they need
    // a key being learnt, and otherwise a selection.
    if (!PaletteHasSliderMark(entry) && panelId == kLoopsPanel) return true;
    if (!PaletteToolsFree()) return false;
    if (PaletteLearnMode()) return !LearnKeySet();
    return !PaletteHasSelection();
}

void SliderText(EffectKey key, uint32_t k, float position, std::u16string* text) {
    // The text comes from the routine that serves the slider controls: a temporary control gets
    // the key, the control id of slider k and the position, and its text is then copied out.
    PaletteSliderControl control{};
    control.key = key;
    control.controlId = kPaletteFirstSliderControl + k;
    control.position = position;
    PaletteSliderUpdateText(&control);
    *text = control.text;
}

void MarkColour(const PaletteSlider& slider, uint32_t out[3]) {
    out[0] = RGBColorRed8(slider.markColour);
    out[1] = RGBColorGreen8(slider.markColour);
    out[2] = RGBColorBlue8(slider.markColour);
}

// One slider entry of a row for slider k of an entry or step.
bool SliderEntry(PanelEntry* out, PanelItem* row, EffectKey key, const PaletteSlider& slider, uint32_t k,
                 const char16_t* label, uint32_t iconIndex, uint16_t glyph, bool anyMark,
                 const char16_t* toolTip = nullptr) {
    std::u16string text;
    SliderText(key, k, slider.position, &text);
    uint32_t colour[3];
    MarkColour(slider, colour);
    // The control id is the first slider id plus k. WriteRow turns it back into k to find the
    // slider again, so the two must agree.
    if (!InitSliderEntry(out, kPaletteFirstSliderControl + k, kEntryWidthRest, label, 0, kWhite,
                         PaletteIconTexture(iconIndex), glyph, text.c_str(), 0, colour, 0, row, false, toolTip,
                         slider.neutral, slider.position)) {
        return false;
    }
    // The marker flag belongs to the whole item: if one slider of an entry has a mark, each of its
    // slider rows gets the flag.
    if (auto* payload = std::get_if<PanelSliderPayload>(&out->payload)) payload->setMarker = anyMark ? 1 : 0;
    return true;
}

// The step rows of a combo: a spacer, then one slider per slider of the step.
bool StepRow(PanelItem* row, PanelItem* parent, const PaletteEntry* combo, const PaletteStep& step,
             uint32_t panelId) {
    row->type = kPaletteItemRow;
    // The step's key becomes the row id, and WriteItem later matches it against the combo's steps
    // to update this row in place.
    row->id = step.key;
    row->parent = parent;
    row->colour = PanelRgb{};
    row->flags = 0;
    row->children.clear();
    // Entry 0 is the indent and slider k sits at 1 + k, so a step with two sliders needs three
    // entries.
    if (!SetPanelEntryCount(row->entries, 1u + step.sliderCount)) return false;
    if (!InitSpacerEntry(&row->entries[0], static_cast<int16_t>(PanelEntryHeight(row)), row)) return false;
    const bool stepIsCombo = EffectKeyType(step.key) == kComboType;
    for (uint32_t k = 0; k < step.sliderCount; ++k) {
        // Works on a copy, so painting the mark white does not change the colour stored in the
        // table.
        PaletteSlider slider = step.sliders[k];
        slider.markColour = MakeRGBColor(255, 255, 255);
        // The first slider stands for the step and shows its name and icon; the others show their
        // own labels. A nested combo has no icon and shows the expand glyph instead.
        const char16_t* label = k == 0 ? step.name : step.sliders[k].label;
        const uint32_t icon = k == 0 ? (stepIsCombo ? 0 : step.iconIndex) : step.sliders[k].iconIndex;
        const uint16_t glyph = k == 0 ? (stepIsCombo ? kComboExpandGlyph : step.iconGlyph) : 0;
        PanelEntry* out = &row->entries[1 + k];
        if (!SliderEntry(out, row, step.key, slider, k, label, icon, glyph, true)) return false;
        SetPanelEntryLabel(out, u"PANEL_COMBOENTRY_SLIDER");
        if (ArmedHighlight(combo->key, step.key, k, true)) out->flags |= kPaletteRowHighlighted;
        if (RowDisabled(combo, panelId)) out->flags |= kPaletteRowDisabled;
    }
    return true;
}

// The duration of the track being played when it is the FepCut of the sound's category Fep that
// carries the sound; 0 otherwise.
float PlayingSoundDuration(const PaletteEntry& sound) {
    // Without playback, or with no track playing, the duration is 0 and the FepList is not
    // searched.
    if (!PlaybackActive || PlaybackTrack < 0) return 0.0f;
    int32_t index = -1;
    FepListFindById(sound.sourceFepId, &index, nullptr);
    const FepListEntry* fep = index >= 0 ? FepListEntryAt(index) : nullptr;
    for (uint32_t c = 0; fep != nullptr && c < fep->cutCount; ++c) {
        const FepCutEntry& cut = fep->cuts[c];
        // Cuts of other tracks are passed over, and so is a cut with fingerprint 0, from which no
        // sound key is derived.
        if (cut.track != PlaybackTrack || cut.fingerprint == 0) continue;
        if (SoundKeyFromFingerprint(static_cast<uint64_t>(cut.fingerprint)) == sound.key) {
            return static_cast<float>(DLTrackDuration(PlaybackTrack));
        }
    }
    return 0.0f;
}

}  // namespace

// ---- 1. Rows of one entry, step or sound group ----

std::u16string PaletteGroupName(const char16_t* fepName) {
    // Drops the first and last character: a name of six characters gives the middle four. Two
    // characters or fewer, or a null name, give an empty string; the size test keeps the
    // subtraction below from wrapping around.
    std::u16string name = fepName != nullptr ? fepName : u"";
    if (name.size() < 2) return u"";
    return name.substr(1, name.size() - 2);
}

bool PaletteItemBuild(GuiPanel* panel, PanelItem* row, PanelItem* parent, PaletteEntry* entry, int64_t* scrollKey) {
    // panel, row and entry are required. scrollKey may be null; the placed flag is then still
    // cleared but nobody is told of the row.
    if (panel == nullptr || row == nullptr || entry == nullptr) return false;
    row->type = kPaletteItemRow;
    row->id = entry->key;
    row->parent = parent;
    row->colour = PanelRgb{};
    row->flags = (entry->flags & kPaletteExpanded) != 0 ? 0 : kRowCollapsed;
    row->duration = 0.0f;
    if (EffectKeyType(entry->key) == kSoundType) row->duration = PlayingSoundDuration(*entry);
    // The flag is cleared as it is read, so the panel scrolls to a new item once and not at each
    // rebuild.
    if ((entry->flags & kPaletteNewlyPlaced) != 0) {
        entry->flags = static_cast<uint8_t>(entry->flags & ~kPaletteNewlyPlaced);
        if (scrollKey != nullptr) *scrollKey = static_cast<int64_t>(entry->key);
    }
    const bool hasSteps = entry->stepCount != 0;
    const bool isCombo = EffectKeyType(entry->key) == kComboType;
    // Entry 0 is a header for an item with steps and a spacer for a sound inside a group. A plain
    // item at the top level has neither, so its sliders start at 0. A combo with one slider
    // therefore has two entries.
    const uint32_t first = (hasSteps || parent != nullptr) ? 1u : 0u;
    if (!SetPanelEntryCount(row->entries, first + entry->sliderCount)) return false;
    if (hasSteps) {
        const char16_t glyph[2] = {static_cast<char16_t>(kComboExpandGlyph), 0};
        if (!InitHeaderEntry(&row->entries[0], kPaletteComboHeaderControl, row, glyph, 0, 0, 0)) return false;
        if (auto* text = std::get_if<PanelTextPayload>(&row->entries[0].payload)) text->colour = Rgb(kComboHeaderColour);
    } else if (first == 1) {
        if (!InitSpacerEntry(&row->entries[0], static_cast<int16_t>(PanelEntryHeight(row)), row)) return false;
    }
    const bool anyMark = PaletteHasSliderMark(entry);
    const bool learn = PaletteLearnMode();
    // The first slider names the controllers and keys that drive the item (its row in a sound group is
    // the group's row with the sound as child).
    const uint64_t rowId = parent != nullptr ? parent->id : entry->key;
    // UINT64_MAX says there is no child, as an item at the top level is addressed by its own row
    // alone.
    const uint64_t childId = parent != nullptr ? entry->key : UINT64_MAX;
    const std::u16string assignments = DLDescribeMidiAssignments(0, panel->serial, rowId, childId, 0, entry->sliderCount);
    for (uint32_t k = 0; k < entry->sliderCount; ++k) {
        const PaletteSlider& slider = entry->sliders[k];
        const char16_t* label = k == 0 ? entry->name : slider.label;
        const uint32_t icon = k == 0 ? (isCombo ? 0 : entry->iconIndex) : slider.iconIndex;
        const uint16_t glyph = k == 0 && !isCombo ? entry->iconGlyph : 0;
        PanelEntry* out = &row->entries[first + k];
        // Only the first slider gets the tool tip with the assignments, and only when there are
        // some; the others pass null.
        if (!SliderEntry(out, row, entry->key, slider, k, label, icon, glyph, anyMark,
                         k == 0 && !assignments.empty() ? assignments.c_str() : nullptr)) {
            return false;
        }
        // The none key stands in for a step key here, since this row belongs to the entry itself
        // and not to one of its steps.
        if (ArmedHighlight(entry->key, MakePaletteKey(kPaletteKeyNone, 0, 0), k, false)) out->flags |= kPaletteRowHighlighted;
        if (RowDisabled(entry, panel->id)) out->flags |= kPaletteRowDisabled;
        SetPanelEntryLabel(out, learn ? u"PANEL_EFFECTS_SLIDER_ASSIGNPITCH" : DLEffectHelpId(EffectKeyType(entry->key)));
    }
    // All children are allocated before they are filled, and each one keeps a pointer to this row
    // as its parent. The row must therefore stay where it is in memory once its steps are built.
    if (!SetPanelChildCount(row, hasSteps ? entry->stepCount : 0)) return false;
    for (uint32_t s = 0; s < entry->stepCount; ++s) {
        if (!StepRow(&row->children[s], row, entry, entry->steps[s], panel->id)) return false;
    }
    return true;
}

// ---- 2. Building a panel ----

namespace {

// The end of the run of sounds that starts at index i (same category and source Fep).
uint32_t SoundRunEnd(uint32_t i) {
    // Entries belong to one run only while they are adjacent. The same Fep appearing again after
    // another entry starts a new run, and so a second group row. The result is one past the last
    // sound.
    const PaletteEntry& first = PaletteTable[i];
    uint32_t j = i + 1;
    while (j < PaletteCount && EffectKeyType(PaletteTable[j].key) == kSoundType &&
           PaletteTable[j].category == first.category && PaletteTable[j].sourceFepId == first.sourceFepId) {
        ++j;
    }
    return j;
}

bool GroupsSounds(uint32_t category) {
    // Only in these two categories are sounds gathered under a group row; in others a sound gets a
    // row of its own.
    return category == kPaletteCategorySounds || category == kPaletteCategoryLoops;
}

// The category Fep of a sound run; null when it is not in the FepList.
const FepListEntry* GroupFep(uint32_t fepId) {
    int32_t index = -1;
    // The index starts at -1 and is read after the search, so a Fep that is not found gives null
    // here instead of a lookup with a bad index.
    FepListFindById(fepId, &index, nullptr);
    return index >= 0 ? FepListEntryAt(index) : nullptr;
}

bool GroupRow(GuiPanel* panel, PanelItem* row, uint32_t first, uint32_t end, int64_t* scrollKey) {
    // The first sound of the run carries the group's expanded and loop flags for all of them.
    PaletteEntry& lead = PaletteTable[first];
    row->type = kPaletteGroupRow;
    row->id = lead.sourceFepId;
    row->parent = nullptr;
    row->colour = PanelRgb{};
    row->flags = (lead.flags & kPaletteExpanded) != 0 ? 0 : kRowCollapsed;
    // The lead's flag is taken for the group and cleared here, before the children are built. The
    // lead's own row then finds no flag and does not replace the scroll key. Another sound in the
    // group that is still marked reports its own key later and wins.
    if ((lead.flags & kPaletteNewlyPlaced) != 0) {
        lead.flags = static_cast<uint8_t>(lead.flags & ~kPaletteNewlyPlaced);
        if (scrollKey != nullptr) *scrollKey = lead.sourceFepId;
    }
    const bool loop = (lead.flags & kPaletteLoop) != 0;
    const char16_t glyph[2] = {static_cast<char16_t>(loop ? kLoopGroupGlyph : kOneShotGroupGlyph), 0};
    if (!SetPanelEntryCount(row->entries, 2)) return false;
    if (!InitHeaderEntry(&row->entries[0], kPaletteGroupHeaderControl, row, glyph, 0, 0, 0)) return false;
    if (auto* text = std::get_if<PanelTextPayload>(&row->entries[0].payload)) {
        text->colour = loop ? Rgb(kLoopGroupColour) : Rgb(kOneShotGroupColour);
    }
    const FepListEntry* fep = GroupFep(lead.sourceFepId);
    // A Fep that is not found gives an empty name, though PalettePanelBuild does not ask for such
    // groups.
    const std::u16string name = PaletteGroupName(fep != nullptr ? fep->name : nullptr);
    if (!InitButtonEntry(&row->entries[1], kPaletteGroupButtonControl, name.c_str(), kEntryWidthRest, row, 0, kWhite, 0)) {
        return false;
    }
    SetPanelEntryLabel(&row->entries[1], LearnKeySet() ? u"PANEL_SOUNDS_PALETTE_ASSIGNPITCH" : u"PANEL_SOUNDS_PALETTE");
    // The count end - first follows from end being one past the last sound; child i - first shows
    // table entry i.
    if (!SetPanelChildCount(row, end - first)) return false;
    for (uint32_t i = first; i < end; ++i) {
        if (!PaletteItemBuild(panel, &row->children[i - first], row, &PaletteTable[i], scrollKey)) return false;
    }
    return true;
}

}  // namespace

bool PalettePanelBuild(GuiPanel* panel, int64_t* scrollKey) {
    // Set before the early returns, so the caller reads a defined value even when nothing is
    // built.
    if (scrollKey != nullptr) *scrollKey = kPaletteNoScroll;
    if (panel == nullptr || !IsPalettePanelId(panel->id)) return false;
    // No rebuild is pending for this family, so the rows stay as they are and the call counts as a
    // success.
    if (PanelRebuild.soundFamily.load() == 0) return true;
    // Brings the table's slider positions up to date before rows are made from them. It is skipped
    // while the panel has no rows yet.
    if (!panel->rows.empty()) PaletteRefreshReadings(true);
    const bool learn = PaletteLearnMode();
    if (panel->id == kLoopsPanel) {
        // Learn mode greys the loops panel by its flag. The flag is also cleared again here, so
        // leaving learn mode needs a rebuild to take effect.
        panel->flags = static_cast<uint16_t>(learn ? (panel->flags | kPanelInactive) : (panel->flags & ~kPanelInactive));
    }
    const uint32_t category = panel->id;
    // Count the rows: one per entry of the category, one per listed run of sounds.
    uint32_t rows = 0;
    // Rows are counted in one pass and filled in a second, because the rows are allocated once and
    // their children point back at them. Both passes must skip and group by the same tests, or
    // rows would be left empty.
    for (uint32_t i = 0; i < PaletteCount;) {
        const PaletteEntry& entry = PaletteTable[i];
        if (entry.category != category) {
            ++i;
            continue;
        }
        if (EffectKeyType(entry.key) == kSoundType && GroupsSounds(category)) {
            const uint32_t end = SoundRunEnd(i);
            // A run whose Fep is not in the list gets no row, but i still jumps past the whole
            // run.
            if (GroupFep(entry.sourceFepId) != nullptr) ++rows;
            i = end;
            continue;
        }
        ++rows;
        ++i;
    }
    if (!SetPanelItemCount(panel, rows)) return false;
    uint32_t at = 0;
    // The bound on at keeps the fill from writing past the rows that were allocated.
    for (uint32_t i = 0; i < PaletteCount && at < rows;) {
        PaletteEntry& entry = PaletteTable[i];
        if (entry.category != category) {
            ++i;
            continue;
        }
        if (EffectKeyType(entry.key) == kSoundType && GroupsSounds(category)) {
            const uint32_t end = SoundRunEnd(i);
            // The && matters: at advances only when the group's Fep exists, which matches the
            // count above.
            if (GroupFep(entry.sourceFepId) != nullptr && !GroupRow(panel, &panel->rows[at++], i, end, scrollKey)) {
                return false;
            }
            i = end;
            continue;
        }
        if (!PaletteItemBuild(panel, &panel->rows[at++], nullptr, &entry, scrollKey)) return false;
        ++i;
    }
    panel->colour = learn ? Rgb(kLearnPanelColour) : LayerKindColour(panel->id);
    PanelTitleText(panel);
    return true;
}

// ---- 3. The readings of the selection ----

namespace {

// The sums of one slider of one entry.
struct SliderSums {
    // position and count give the mean slider position. The colour sums have their own count,
    // because only readings that differ from the default add a colour.
    double position = 0.0;
    uint32_t count = 0;
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t coloured = 0;
};

struct Readings {
    // Sized to PaletteCount by PaletteRefreshReadings before anything is gathered, so an entry's
    // distance from the start of PaletteTable is a valid index.
    std::vector<std::array<SliderSums, 3>> sums;  // by table index
};

// Holds 8-bit values in 32-bit fields, so several colours can be added up before dividing.
struct Rgb8 {
    uint32_t r;
    uint32_t g;
    uint32_t b;
};

Rgb8 Of(RGBColor c) { return Rgb8{RGBColorRed8(c), RGBColorGreen8(c), RGBColorBlue8(c)}; }

// Adds one effect entry with its colour to the sums of the entry its key names.
void Contribute(Readings* readings, const EffectEntry& effect, Rgb8 colour, bool percussion) {
    // An effect whose key has no palette entry adds nothing. The others are converted to slider
    // positions and added to that entry's sums, up to three sliders.
    const PaletteEntry* palette = PaletteEntryFind(effect.key);
    if (palette == nullptr) return;
    const auto index = static_cast<size_t>(palette - PaletteTable);
    const uint32_t type = EffectKeyType(palette->key);
    for (uint32_t k = 0; k < palette->sliderCount && k < 3; ++k) {
        const float position = PaletteValueToPosition(&effect, palette, k, percussion, nullptr, true);
        SliderSums& sums = readings->sums[index][k];
        sums.position += position;
        ++sums.count;
        // A slider at its default still counts for the mean position but lends no colour, so a
        // mark shows the colours of those layers only that really changed the value.
        if (position != DLEffectDefaultPosition(type, k)) {
            sums.red += colour.r;
            sums.green += colour.g;
            sums.blue += colour.b;
            ++sums.coloured;
        }
    }
}

void ContributeList(Readings* readings, const EffectEntry* list, uint32_t count, Rgb8 colour, bool percussion) {
    // A null list is treated as empty, whatever count says.
    for (uint32_t i = 0; list != nullptr && i < count; ++i) Contribute(readings, list[i], colour, percussion);
}

// The mean colour of a layer-id list (every selected layer for an empty one).
Rgb8 LayersColour(const LayerIdList* layers) {
    if (layers == nullptr || layers->count == 0 || layers->layerIds == nullptr) return Of(DLSelectedLayersColour(-1, false));
    uint32_t r = 0;
    uint32_t g = 0;
    uint32_t b = 0;
    for (uint16_t i = 0; i < layers->count; ++i) {
        const Rgb8 c = Of(DLLayerColourById(layers->layerIds[i]));
        r += c.r;
        g += c.g;
        b += c.b;
    }
    // Each channel is averaged with integer division: red 200 and 101 give 150.
    return Rgb8{r / layers->count, g / layers->count, b / layers->count};
}

void GatherSelection(Readings* readings, DLTrack* record) {
    // Time-range effects over the selected range (or the whole track).
    float start = 0.0f;
    float end = 0.0f;
    // Only effects that lie on this very range are read. The comparison below allows 0.001 of
    // difference, so small rounding in the stored times does not hide an effect.
    DLEffectEditRange(&start, &end, nullptr);
    for (uint16_t i = 0; i < record->effectCount; ++i) {
        const EffectEntry& effect = record->effects[i];
        // DLEffectEditRange gives 0 .. 999999 in whole-track mode with an empty range.
        if (std::abs(effect.start - start) > 0.001f || std::abs(effect.end - end) > 0.001f) continue;
        // The companion lists run parallel to the effects by index. A track without them passes
        // null, and the colour then comes from the selected layers.
        const LayerIdList* layers = record->effectCompanions != nullptr ? &record->effectCompanions[i] : nullptr;
        if (!DLEffectListMatchesLayers(layers != nullptr ? layers->layerIds : nullptr, layers != nullptr ? layers->count : 0)) {
            continue;
        }
        Contribute(readings, effect, LayersColour(layers), false);
    }
    // The effect lists of the first selected notes.
    const NoteSet* set = NoteSelectionSet;
    const DLNoteList& list = record->noteLists[0];
    uint32_t read = 0;
    for (uint32_t i = 0; set != nullptr && i < set->count && read < kMaxReadNotes; ++i) {
        // Selection indexes beyond the note list are skipped before the note is read.
        if (set->indexes[i] >= list.count) continue;
        const DLNote& note = list.notes[set->indexes[i]];
        if (note.part.body == nullptr || !DLNoteIsVisible(&note, -1, false, false)) continue;
        // A note covered by a selected group is left out here; the selected groups add their own
        // effect lists further down.
        if (note.groupId != 0 && NoteGroupChainSelected(record, note.groupId, false)) continue;
        // Only notes that pass the tests count towards the limit, so hidden or grouped notes do
        // not use it up.
        ++read;
        const Rgb8 colour = Of(NoteBodyLayerColour(note.part.body));
        ContributeList(readings, note.part.body->effects, note.part.body->effectCount, colour,
                       NoteDataIsPercussion(note.part.body));
    }
    // The selected groups.
    for (NoteGroupNode* group = record->groupHead; group != nullptr; group = group->next) {
        if ((group->flags & kGroupSelected) == 0) continue;
        NoteGroupResolveParent(record, group);
        // Group colours are 16 bits per channel and the sums use 8, so the low byte is dropped:
        // 65535 becomes 255.
        const Rgb8 colour{static_cast<uint32_t>(group->colour[0] >> 8), static_cast<uint32_t>(group->colour[1] >> 8),
                          static_cast<uint32_t>(group->colour[2] >> 8)};
        ContributeList(readings, group->effects, group->effectCount, colour, false);
    }
}

void GatherLayers(Readings* readings, DLTrack* record) {
    DLTrackTables* tables = DLTrackTablesOf(record);
    if (tables == nullptr) return;
    // One colour, that of the selected layers together, is used for all of the lists read here.
    const Rgb8 colour = Of(DLSelectedLayersColour(-1, false));
    for (uint16_t i = 0; i < record->layerCount; ++i) {
        const DLLayer& layer = tables->layers[i];
        if ((layer.flags & kLayerSelected) == 0) continue;
        // The list for the kind of the layer's input: recording effects for an audio input.
        const InputDevice* input = InputDeviceById(layer.settingWord);
        // A layer without a known input counts as not audio and uses list 0.
        const bool audio = input != nullptr && input->source.kind == kInputKindAudio;
        const LayerEffectList& effects = layer.effectLists[audio ? 1 : 0];
        ContributeList(readings, effects.entries, effects.count, colour, false);
    }
}

// Contributes the learn key's list of an assignment.
void ContributeKey(Readings* readings, const InputAssignment* assignment, Rgb8 colour) {
    if (assignment == nullptr) return;
    // MidiLearnPitch indexes the keys directly; GatherLearnKey has already turned negative values
    // away.
    const std::vector<EffectEntry>& list = assignment->keys[MidiLearnPitch];
    ContributeList(readings, list.data(), static_cast<uint32_t>(list.size()), colour, false);
}

// While a key is being learnt: the effects placed on it. With no selected layer, the master entry of the
// device being learnt (of every selected input when none is); else each selected layer's entry on its
// own input.
void GatherLearnKey(Readings* readings, DLTrack* record) {
    // Reading needs learn mode 2 with a key chosen; otherwise the sums stay empty and the sliders
    // fall back to neutral.
    if (MidiLearnMode != 2 || MidiLearnPitch < 0) return;
    const Rgb8 colour = Of(DLSelectedLayersColour(-1, false));
    DLTrackTables* tables = record != nullptr ? DLTrackTablesOf(record) : nullptr;
    bool anySelected = false;
    for (uint16_t i = 0; tables != nullptr && i < record->layerCount; ++i) {
        const DLLayer& layer = tables->layers[i];
        if ((layer.flags & kLayerSelected) == 0) continue;
        // Set for a selected layer even if its input has no assignment, so such a selection shows
        // neutral readings and does not fall through to the master entries.
        anySelected = true;
        ContributeKey(readings, InputDeviceLayerEntry(InputDeviceById(layer.settingWord), layer.id, false), colour);
    }
    if (anySelected) return;
    // The remembered device is looked up in the table before it is used, because it may have left
    // the table since.
    if (MidiLearnInput != nullptr && InputDeviceInTable(MidiLearnInput)) {
        ContributeKey(readings, InputDeviceLayerEntry(MidiLearnInput, 0, false), colour);
        return;
    }
    for (uint32_t d = 0; d < InputDeviceCount; ++d) {
        if ((InputDeviceTable[d].flags & kInputDeviceSelected) == 0) continue;
        ContributeKey(readings, InputDeviceLayerEntry(&InputDeviceTable[d], 0, false), colour);
    }
}

// Writes the readings of one entry or step into a row's slider entries.
void WriteRow(PanelItem& row, const PaletteSlider* sliders, uint8_t count, EffectKey key, bool white, bool anyMark) {
    for (PanelEntry& entry : row.entries) {
        // Headers and spacers in the row are passed over, so the loop needs no knowledge of where
        // the sliders start.
        if (entry.kind != kEntrySlider) continue;
        const uint32_t k = PaletteSliderIndexOfControl(entry.controlId);
        auto* payload = std::get_if<PanelSliderPayload>(&entry.payload);
        // The row may be older than the table, so an index beyond the current slider count is
        // ignored.
        if (payload == nullptr || k >= count) continue;
        payload->value = sliders[k].position;
        payload->setMarker = anyMark ? 1 : 0;
        // Step rows pass white, matching the colour StepRow gave them; entries show the mark
        // colour worked out from the selection.
        const RGBColor mark = white ? MakeRGBColor(255, 255, 255) : sliders[k].markColour;
        payload->colour[0] = RGBColorRed8(mark);
        payload->colour[1] = RGBColorGreen8(mark);
        payload->colour[2] = RGBColorBlue8(mark);
        SliderText(key, k, sliders[k].position, &payload->valueText);
    }
}

void WriteItem(PanelItem& row) {
    // A group row has no readings of its own and only passes the update on to its sounds.
    if (row.type == kPaletteGroupRow) {
        for (PanelItem& child : row.children) WriteItem(child);
        return;
    }
    if (row.type != kPaletteItemRow) return;
    // An item row beneath another item row is a step. Its parent's id is the combo's key, and the
    // step is found there by its own key; a sound in a group has a group row as parent and is
    // handled as an entry.
    if (row.parent != nullptr && row.parent->type == kPaletteItemRow) {
        const PaletteEntry* combo = PaletteEntryFind(row.parent->id);
        if (combo == nullptr) return;
        for (uint16_t s = 0; s < combo->stepCount; ++s) {
            if (combo->steps[s].key == row.id) {
                WriteRow(row, combo->steps[s].sliders, combo->steps[s].sliderCount, row.id, true, true);
                break;
            }
        }
        return;
    }
    const PaletteEntry* entry = PaletteEntryFind(row.id);
    if (entry == nullptr) return;
    WriteRow(row, entry->sliders, entry->sliderCount, entry->key, false, PaletteHasSliderMark(entry));
    // The children of an entry are its step rows, which reach the branch above on this call.
    for (PanelItem& child : row.children) WriteItem(child);
}

void WritePanels() {
    for (GuiPanel& panel : GuiPanels) {
        // GuiPanels holds other panels too, whose rows have a different meaning.
        if (!IsPalettePanelId(panel.id)) continue;
        for (PanelItem& row : panel.rows) WriteItem(row);
    }
}

}  // namespace

void PaletteRefreshReadings(bool force) {
    // Without force nothing is read: the rebuild is marked and the panels are asked to refresh, so
    // repeated calls cost little.
    if (!force) {
        PanelRebuild.soundFamily = 1;
        AskPanelsRefresh();
        return;
    }
    Readings readings;
    readings.sums.resize(PaletteCount);
    DLTrack* record = DLTrackRecord(-1);
    const bool learn = PaletteLearnMode();
    if (learn) {
        // The lock is held only while document data is read. It is released before the table is
        // written and before the panel lock is taken.
        EditLockGuard lock;
        GatherLearnKey(&readings, record);
    } else if (record != nullptr) {
        EditLockGuard lock;
        // With the tools free the sliders show the selection's notes, groups and ranges; otherwise
        // they show the effects set on the selected layers.
        if (PaletteToolsFree()) {
            GatherSelection(&readings, record);
        } else {
            GatherLayers(&readings, record);
        }
    }
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        PaletteEntry& entry = PaletteTable[i];
        for (uint32_t k = 0; k < entry.sliderCount && k < 3; ++k) {
            PaletteSlider& slider = entry.sliders[k];
            const SliderSums& sums = readings.sums[i][k];
            // Two readings of 0.2 and 0.6 show 0.4. An entry that nothing in the selection uses
            // returns to its neutral position, so no stale value remains.
            slider.position = sums.count != 0 ? static_cast<float>(sums.position / sums.count) : slider.neutral;
            // The mean is taken over the coloured readings only, and the test for zero also guards
            // the division. Black stands for no colour.
            slider.markColour = sums.coloured != 0
                                    ? MakeRGBColor(sums.red / sums.coloured, sums.green / sums.coloured,
                                                   sums.blue / sums.coloured)
                                    : RGBColor{0, 0, 0};
        }
    }
    // The table is current by now, but rows may be written only on the main task and when the
    // mutex order allows SidePanelsMutex to be taken. In other cases the rows are left to a later
    // rebuild.
    if (!IsMainTask() || !MutexOrderAllows(&SidePanelsMutex)) {
        PanelRebuild.soundFamily = 1;
        AskPanelsRefresh();
        return;
    }
    SidePanelsLock();
    WritePanels();
    ReleaseMutex(&SidePanelsMutex);
}

// ---- 4. Buttons, icons, queries ----

void PaletteSoundsButton(uint32_t control, uint32_t modifiers) {
    // A click with a modifier key held does nothing, and so does a control number not listed
    // below.
    if (modifiers != 0) return;
    switch (control) {
        case 32: RunFepScriptByName(u"Add Sample", false, -1, false); break;
        case 33: RunFepScriptByName(u"Import Samples", false, -1, false); break;
        case 34: RunFepScriptByName(u"Import VST Instrument", false, -1, false); break;
        default: break;
    }
}

uint32_t PaletteIconTexture(uint32_t iconIndex) {
    static constexpr const char* kNames[26] = {
        "MakeLouder.png",        "StereoPosition.png",    "StereoPass.png",      "LowPass.png",
        "HighPass.png",          "CorrectPitch.png",      "QuantizePitch.png",   "FlattenPitch.png",
        "AddVibrato.png",        "SlideUp.png",           "ShiftPitch.png",      "ShiftFormant.png",
        "AddHarmony.png",        "Reverb.png",            "Delay.png",           "Reverse.png",
        "RepairMinNoteLevel.png", "RepairMinLevel.png",   "RepairMaxLevel.png",  "RepairClicks.png",
        "RepairTones.png",       "RepairPurify.png",      "RepairOvertone.png",  "RepairLowHarmonics.png",
        "RecordMIDI.png",        "RecordAudio.png"};
    // Icon numbers start at 1, so 0 means no icon. Number 14 reads kNames[13], "Reverb.png".
    // Numbers outside 1 to 26 return texture 0.
    if (iconIndex < 1 || iconIndex > 26) return 0;
    // The slot is read at each call and the texture number is not kept here, so a slot that is
    // filled later is picked up by the next row built.
    const uint32_t* slot = SkinTextureSlot(kNames[iconIndex - 1]);
    return slot != nullptr ? *slot : 0;
}
