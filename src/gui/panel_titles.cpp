// The side panels' title texts and the reveal of a Fep (see panel_titles.h). Main task.
#include "gui/panel_titles.h"

#include <algorithm>
#include <cwctype>

#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/feps/fep_cuts.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/selection/selection_view_state.h"
#include "document/tracks/track_table.h"
#include "document/analysis/midi_learn_state.h"
#include "document/tracks/layer_record.h"
#include "editor/side_panels.h"
#include "gui/fep_list_panel.h"
#include "gui/toolkit/panel_lookups.h"
#include "gui/side_panel_pointer.h"
#include "gui/side_panel_refresh.h"
#include "platform/mutex.h"
#include "document/tracks/layer_operations.h"
#include "gui/palette_row_events.h"
#include "sounds/palette_targets.h"
#include "sounds/panel_row_types.h"
#include "document/tracks/track_content_hash.h"
#include "document/feps/fep_name_kinds.h"
#include "storage/fep_list.h"

namespace {

// Builds the title text of a side panel's header and brings the row of a Fep into view.
// PanelTitleText picks the wording from the panel's row type, asks the layer selection, the note
// selection or the MIDI-learn state what the controls would act on, and passes the result to
// SetPanelTitleText. RevealFepInPanel is separate: it finds the row under the side-panel mutex,
// lets the mutex go while rows are opened and refreshed, then takes it again to scroll. Across
// that gap it carries ids, not pointers.
constexpr size_t kTitleUnits = 127;
constexpr uint32_t kTitleControl = 13;
// Row types as DLPanelTypeOfGroupKind answers them. The two constants after them are panel ids, a
// different numbering, so the 7 of kLayerRows and the 7 of kSoundsPanel are unrelated.
constexpr uint32_t kFepsRows = 2;
constexpr uint32_t kLayerRows = 7;
constexpr uint32_t kInputRows = 13;
constexpr uint32_t kSoundRows = 5;
constexpr uint32_t kSoundsPanel = 7;
constexpr uint32_t kLoopsPanel = 8;

// The FepList file's name without its folder and extension.
std::u16string FepListFileName() {
    std::u16string path(FepListPath);
    const size_t slash = path.find_last_of(u'/');
    if (slash != std::u16string::npos) path.erase(0, slash + 1);
    // The folder is already cut off, so a dot in a folder's name is not taken for the extension:
    // "/a.b/Live.x" becomes "Live.x" and then "Live".
    const size_t dot = path.find_last_of(u'.');
    // A dot at position 0 is kept, so a name such as ".x" stays whole instead of becoming empty.
    if (dot != std::u16string::npos && dot > 0) path.erase(dot);
    return path;
}

bool EqualsIgnoringCase(const std::u16string& a, const std::u16string& b) {
    // The sizes are compared first because std::equal reads as many units from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

// "n - name" for one selected layer of the current track, else what none and more give.
std::u16string ByLayers(const std::u16string& n, const std::u16string& none, const std::u16string& more) {
    const uint32_t count = DLCountSelectedLayers(-1);
    if (count == 0) return none;
    if (count > 1) return more;
    const DLLayer* layer = DLFirstSelectedLayer(-1);
    // A count of 1 without a layer record gives the same text as no selection.
    return layer != nullptr ? n + u" - " + layer->name : none;
}

// The first input device selected as an input, or null.
const InputDevice* SelectedInputDevice() {
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        const InputDevice* device = InputDeviceAt(k);
        if (device != nullptr && (device->flags & kInputDeviceSelected) != 0) return device;
    }
    return nullptr;
}

// A Sound family panel's title during MIDI-learn mode.
std::u16string SoundTitleLearning(const GuiPanel& panel, const std::u16string& n) {
    if (panel.id == kLoopsPanel) return n + u" - Not Assignable";
    // The pitch is tested before the controller and wins if both are set. A negative value means
    // that kind is not being learnt, and with neither the title falls back to the layer or the
    // input device.
    if (MidiLearnMode == 2 && MidiLearnPitch >= 0) {
        return n + u" - Key " + DeviceKeyName(static_cast<uint32_t>(MidiLearnPitch)) + LayerSuffixText();
    }
    if (MidiLearnMode == 2 && MidiLearnController >= 0) {
        return n + u" - " + DeviceControllerName(static_cast<uint32_t>(MidiLearnController)) + LayerSuffixText();
    }
    const InputDevice* device = SelectedInputDevice();
    const std::u16string none = device != nullptr ? n + u" - " + device->name : n + u" - Select Input";
    return ByLayers(n, none, n + u" - Multiple Layers");
}

// A Sound family panel's title: what its sounds and effects would act on. The whole range counts as no
// time selection, and so does an empty one while the palette's zero-length flag is set.
std::u16string SoundTitle(const GuiPanel& panel, const std::u16string& n) {
    if (IsMidiLearnActive()) return SoundTitleLearning(panel, n);
    if (DLTrackRecord(-1) == nullptr) return n;
    // When sounds go to layers and none is selected the title is the bare n; the similar call
    // further down says Master instead.
    if (SoundTargetIsLayer(false)) return ByLayers(n, n, n + u" - Selected Layers");
    const NoteSet* selection = NoteSelectionSet;
    const uint32_t notes = selection != nullptr ? selection->count : 0;
    if (notes == 1) return n + u" - Selected Note";
    if (notes > 1) return n + u" - Selected Notes";
    // Without a selection set the range defaults to the whole range, which the next test reads as
    // no time selection.
    const float start = selection != nullptr ? selection->start : 0.0f;
    const float end = selection != nullptr ? selection->end : kWholeRangeEnd;
    const bool none = (start == 0.0f && end == kWholeRangeEnd) || (start == end && PaletteSelectionTargetFlag);
    if (none) return ByLayers(n, n + u" - Master", n + u" - Selected Layers");
    // Catches an empty or reversed range that got past the test above. Start 4 and end 4 with the
    // flag clear stop here, and so does start -2 with end 0, because the lower bound is raised to
    // 0.
    if (end <= std::max(0.0f, start)) return n + u" - Select Audio / Layer";
    if (DLCountSelectedLayers(-1) == 1) {
        const DLLayer* layer = DLFirstSelectedLayer(-1);
        if (layer != nullptr) return n + u" - Selected " + layer->name;
    }
    return n + u" - Selected Time";
}

}  // namespace

void SetPanelTitleText(GuiPanel* panel, const char16_t* text) {
    if (panel == nullptr || text == nullptr) return;
    PanelEntry* title = PanelEntryByControlId(&panel->header, kTitleControl);
    if (title == nullptr) return;
    auto* payload = std::get_if<PanelTextPayload>(&title->payload);
    // An entry holding another kind of payload is switched to an empty text payload first, so
    // payload is not null when the text is assigned.
    if (payload == nullptr) {
        title->payload = PanelTextPayload{};
        payload = std::get_if<PanelTextPayload>(&title->payload);
    }
    payload->text.assign(text, std::min(std::char_traits<char16_t>::length(text), kTitleUnits));
    // Reset together with the text, so no width from the previous text stays with the new one.
    payload->fittedWidth = 0;
}

std::u16string LayerSuffixText() {
    const uint32_t count = DLCountSelectedLayers(-1);
    if (count == 0) return u" - Master";
    if (count > 1) return u" - Multiple Layers";
    const DLLayer* layer = DLFirstSelectedLayer(-1);
    return layer != nullptr ? u" - " + std::u16string(layer->name) : u" - Master";
}

void PanelTitleText(GuiPanel* panel) {
    if (panel == nullptr) return;
    // Building a string from a null pointer is undefined, so a kind without a short name uses an
    // empty text.
    const std::u16string n = PanelKind(panel->id).shortName != nullptr ? PanelKind(panel->id).shortName : u"";
    std::u16string title;
    switch (DLPanelTypeOfGroupKind(panel->id)) {
        case kFepsRows: {
            const std::u16string name = FepListFileName();
            title = name.empty() || EqualsIgnoringCase(name, u"FepList") ? n : n + u" - " + name;
            break;
        }
        case kLayerRows:
            title = n;
            break;
        case kInputRows: {
            const uint32_t count = DLCountSelectedLayers(-1);
            const DLLayer* layer = count == 1 ? DLFirstSelectedLayer(-1) : nullptr;
            // The null test lets the next branch read layer->name. With n "Input", no layer gives
            // "Inputs", one layer named Bass gives "Bass Input", and several give "Layer Inputs".
            if (count == 0 || (count == 1 && (layer == nullptr || layer->id == kMetronomeLayerId))) {
                title = n + u"s";
            } else if (count == 1) {
                title = std::u16string(layer->name) + u" " + n;
            } else {
                title = u"Layer " + n + u"s";
            }
            break;
        }
        case kSoundRows:
            title = SoundTitle(*panel, n);
            break;
        default:
            // Returns instead of breaking, since a break would write the still empty title over
            // the header's text.
            return;
    }
    SetPanelTitleText(panel, title.c_str());
}

void RevealFepInPanel(int32_t index, int32_t cut) {
    if (index < 0 || !MutexOrderAllows(&SidePanelsMutex)) return;
    // Refreshed before the row is looked up, and before the mutex is taken below.
    RefreshPanels(1);
    const FepListEntry* entry = FepListEntryAt(index);
    if (entry == nullptr) return;
    const uint64_t fepId = entry->fepId;
    // A built-in palette Fep is a sound group of the Sounds or Loops panel, its FepCuts the group's sounds.
    const bool palette = FepListIsBuiltInPalette(index, nullptr, true);
    const FepCutEntry* cutRecord = cut >= 0 ? FepListCutAt(index, cut) : nullptr;
    // UINT64_MAX means no child row is asked for. A palette FepCut is keyed by its fingerprint,
    // and one with fingerprint 0 keeps this value, so just the group is revealed.
    uint64_t childId = UINT64_MAX;
    if (cutRecord != nullptr && !palette) childId = cutRecord->fepId;
    if (cutRecord != nullptr && palette && cutRecord->fingerprint != 0) {
        childId = SoundKeyFromFingerprint(static_cast<uint64_t>(cutRecord->fingerprint));
    }
    SidePanelsLock();
    GuiPanel* panel = nullptr;
    PanelItem* row = nullptr;
    // A palette Fep is searched for in Sounds and then in Loops. Any other has one candidate, and
    // the 0 in second place is skipped.
    const uint32_t panelIds[2] = {palette ? kSoundsPanel : kFepsPanelIdentity, palette ? kLoopsPanel : 0};
    for (const uint32_t id : panelIds) {
        panel = id != 0 ? GetPanelById(id) : nullptr;
        row = panel != nullptr ? PanelFindEntry(panel, fepId, UINT64_MAX) : nullptr;
        if (row != nullptr) break;
    }
    if (row == nullptr) {
        ReleaseMutex(&SidePanelsMutex);
        return;
    }
    // Comes before expand is worked out, because that reads the panel's state after the toggle.
    if (panel->state == kPanelCollapsed) TogglePanelCollapsed(panel);
    const bool expand = panel->state == kPanelOpen && childId != UINT64_MAX && (row->flags & kRowCollapsed) != 0;
    const uint32_t panelId = panel->id;
    // From here on panel and row are not used; the ids find the row again once the refresh is
    // done.
    ReleaseMutex(&SidePanelsMutex);
    if (expand) {
        if (palette) {
            SoundGroupSetExpanded(panelId, fepId, true);
        } else {
            FepShowCuts(index, -1);
            SidePanelsRebuild();
        }
        RefreshPanels(1);
    }
    SidePanelsLock();
    ScrollRowIntoView(panelId, fepId, childId, true);
    ReleaseMutex(&SidePanelsMutex);
}
