// The Layers panel's clicks and slider handling (see layers_panel_clicks.h). Main thread.
#include "gui/layers_panel_clicks.h"

#include <algorithm>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "document/feps/fep_loading.h"
#include "document/selection/edit_lock.h"
#include "document/timing/time_text.h"
#include "document/tracks/track_table.h"
#include "editor/view/view_pitch_span.h"
#include "editor/effects/effect_box_commands.h"
#include "editor/hover_status_texts.h"
#include "document/analysis/input_layer_recording.h"
#include "gui/layers_panel_build.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/notes/note_image_cache.h"
#include "editor/side_panels.h"
#include "editor/effects/temporal_effect_hover.h"
#include "gui/gui_panels.h"
#include "gui/popup_menu.h"
#include "gui/toolkit/popup_menu_tables.h"
#include "gui/side_panel_pointer.h"
#include "platform/key_state.h"
#include "platform/mouse_tracking.h"
#include "recognition/instrument_definitions.h"
#include "editor/notes/layer_assignment.h"
#include "recognition/layer_mute_solo.h"
#include "document/tracks/layer_operations.h"
#include "editor/layer_naming.h"
#include "editor/layer_selection.h"
#include "document/metronome_layer.h"
#include "render/layer_mix_levels.h"
#include "platform/mutex.h"
#include "document/tracks/track_change_mark.h"
#include "sounds/instrument_entries.h"
#include "sounds/palette_targets.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"
#include "storage/undo_change_set.h"

namespace {

constexpr uint32_t kControlRecord = 16;
constexpr uint32_t kControlMute = 17;
constexpr uint32_t kControlSolo = 18;
constexpr uint32_t kControlTransfer = 20;
constexpr uint32_t kControlLevel = 23;
constexpr uint32_t kControlBand = 26;
constexpr uint32_t kControlAddType = 27;
constexpr uint32_t kControlAddButton = 31;
constexpr uint32_t kControlIcon = 40;
constexpr uint32_t kLayerExpanded = 128;
// A context press on a row with id 0 or an id above this limit is ignored: no selection, no menu.
constexpr uint16_t kHighestLayerId = 65532;
constexpr int32_t kKeyControl = 59;

// The panel drag of a slider: the row, the entry's geometry and the last pointer x.
struct SliderDrag {
    // The drag keeps ids and slider edges by value, never a row pointer, because SetValue asks for
    // a panel rebuild on every step and the drag must go on without the row it started from.
    bool active = false;
    uint64_t rowId = 0;
    // Always the layer's id: the parent's for a band row, the row's own for a layer row.
    // LayerSliderDrag can therefore pass it on without looking at the kind of row.
    uint64_t parentId = 0;
    bool bandRow = false;
    uint32_t controlId = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t lastX = 0;
};
SliderDrag sliderDrag;

// Works for both row levels: a band row answers with its parent's id, a top row with its own. A
// null row gives 0, and the 64-bit row id is cut to its low 16 bits.
uint16_t LayerIdOf(const PanelItem* row) {
    if (row == nullptr) return 0;
    const PanelItem* owner = row->parent != nullptr ? row->parent : row;
    return static_cast<uint16_t>(owner->id);
}

// Creates an empty Fep when there is no current track or Fep; false when that fails.
bool EnsureDocument() {
    // The track is looked up again after the creation, so true means that callers have a current
    // track to work on.
    if (DLTrackRecord(-1) != nullptr && CurrentFep >= 0) return true;
    return FepCreate(nullptr, 1, 0, 0) >= 0 && DLTrackRecord(-1) != nullptr;
}

// The row's icon has opened or closed a layer, metronome or Master row; the layer (the track for the
// Master) keeps that state.
void KeepExpanded(const PanelItem* row) {
    const bool open = (row->flags & kRowCollapsed) == 0;
    DLLayer* layer = nullptr;
    if (row->id == kLayersMasterRowId) {
        DLTrack* track = DLTrackRecord(-1);
        if (track == nullptr) return;
        track->flagsWord = static_cast<uint16_t>(open ? (track->flagsWord | kTrackFlagMasterOpen)
                                                       : (track->flagsWord & ~kTrackFlagMasterOpen));
        return;
    }
    // The metronome's layer is a member of the track record itself, so it is taken from there and
    // not looked up by id.
    if (row->id == kLayersMetronomeRowId) {
        DLTrack* track = DLTrackRecord(-1);
        layer = track != nullptr ? &track->metronomeLayer : nullptr;
    } else {
        layer = DLLayerById(LayerIdOf(row), -1);
    }
    if (layer == nullptr) return;
    layer->flags = open ? (layer->flags | kLayerExpanded) : (layer->flags & ~kLayerExpanded);
}

// Does nothing for other layers, so callers can call it after each change without testing the id
// first.
void TakeOverMetronome(uint16_t id) {
    if (id == kMetronomeLayerId) DLApplyMetronomeLayer();
}

// Maps a 0..1 slider position onto the range of its control: a level of 0.75 gives 0.75 x 60 - 30
// = 15 dB, a pan of 0.25 gives 0.25 x 200 - 100 = -50. Values outside 0..1 end at the range's
// limits. The main level ignores band, and a band above 3 changes nothing, though the panels are
// still rebuilt.
void SetValue(uint16_t layerId, uint32_t control, uint64_t band, float value) {
    if (control == kControlLevel) {
        LayerSetLevel(layerId, -1, std::clamp(value * 60.0f - 30.0f, -30.0f, 30.0f));
    } else if (control == kControlBand && band == 0) {
        LayerSetPan(layerId, std::clamp(value * 200.0f - 100.0f, -100.0f, 100.0f));
    } else if (control == kControlBand && band <= 3) {
        LayerSetLevel(layerId, static_cast<int32_t>(band), std::clamp(value * 60.0f - 30.0f, -30.0f, 30.0f));
    }
    TakeOverMetronome(layerId);
    SidePanelsRebuild();
}

void AddFromList(uint16_t type, bool record) {
    if (record && IsMidiLearnActive()) return;
    // The device is looked up before the new layer exists: it counts only while no layer is
    // selected, and the selection further down would defeat that test.
    const InputDevice* device = record && DLFirstSelectedLayer(-1) == nullptr ? FindSelectedInputDevice() : nullptr;
    if (!EnsureDocument()) return;
    const char16_t* name = InstrumentDefinitionName(type);
    const int32_t id = LayerCreateNamed(name, true);
    if (id >= 1) {
        if (DLLayer* layer = DLLayerById(static_cast<uint16_t>(id), -1); layer != nullptr && device != nullptr) {
            // The device id has to be in the layer before the sync call, which is given just the
            // layer's id and reads the rest from there.
            layer->settingWord = device->source.deviceId;
            InstrumentDefSyncFromLayer(static_cast<uint16_t>(id));
        }
        // DLRecordInputLayers takes no layer id, so the new layer is selected before it. If input
        // layers are already recording, the call is left out and that recording simply goes on.
        DLSelectLayer(static_cast<uint16_t>(id), true, true);
        if (record && !InputLayerRecordingActive(false, false)) DLRecordInputLayers();
    }
    SidePanelsRebuild();
}

// While any layer is solo, the mute button acts on the solo state: a layer that is not solo
// becomes solo, and a solo layer loses its solo and ends up muted. Only with no solo layer in the
// track is it a plain mute toggle.
void MuteClick(uint16_t id) {
    if (DLAnyLayerSolo(-1)) {
        if (!DLLayerIsSolo(id, -1)) {
            DLSoloLayer(id);
        } else {
            DLUnsoloLayer(id);
            if (!DLLayerIsMuted(id, -1)) DLMuteLayer(id);
        }
    } else if (DLLayerIsMuted(id, -1)) {
        DLUnmuteLayer(id);
    } else {
        DLMuteLayer(id);
    }
}

// Turning solo off leaves the selection alone; turning it on first selects the layer if it was not
// selected yet.
void SoloClick(uint16_t id) {
    if (DLLayerIsSolo(id, -1)) {
        DLUnsoloLayer(id);
        return;
    }
    if (!DLLayerIsSelected(id, -1)) DLSelectLayer(id, false, true);
    DLSoloLayer(id);
}

// While a recording runs, clicking an unselected layer only changes the selection and the
// recording is left alone. With the key held, the same holds as long as some layer is still
// selected afterwards. In the other cases, such as a plain click on a layer already selected, the
// click reaches DLRecordInputLayers.
void RecordClick(uint16_t id) {
    if (IsKeyDown(kKeyControl, true) != 0) {
        DLSelectLayer(id, true, true);
        if (InputLayerRecordingActive(false, false) && DLFirstSelectedLayer(-1) != nullptr) return;
    } else if (!DLLayerIsSelected(id, -1)) {
        DLSelectLayer(id, true, true);
        if (InputLayerRecordingActive(false, false)) return;
    }
    DLRecordInputLayers();
}

// A single click's release on a slider row: the row's layer becomes the selection.
void SelectRow(const PanelItem* row) {
    const uint16_t id = LayerIdOf(row);
    if (id == kLayersMasterRowId) {
        DLTrack* track = DLTrackRecord(-1);
        if (track == nullptr || track->tables == nullptr) return;
        // Clicking the Master deselects all layers, and the remembered bit then marks exactly
        // those that were selected. With A selected and B remembered, A becomes remembered and B
        // loses its mark; a second click, with nothing selected, clears A's mark too.
        for (uint16_t i = 0; i < track->layerCount; ++i) {
            uint32_t& flags = track->tables->layers[i].flags;
            flags = (flags & kLayerSelected) != 0 ? ((flags & ~kLayerSelected) | kLayerRemembered) : (flags & ~kLayerRemembered);
        }
        SidePanelsRebuild();
        return;
    }
    if (id == kLayersMetronomeRowId) {
        // The metronome can be selected only while the sound target is a layer; otherwise the
        // click has no effect.
        if (SoundTargetIsLayer(true)) DLSelectLayer(id, true, true);
        return;
    }
    DLSelectLayer(id, true, true);
}

void ResetSlider(const PanelItem* row, const PanelEntry* entry) {
    const uint16_t id = LayerIdOf(row);
    DLStoreUndoStep(nullptr, 0, -1, 0, 0);
    if (entry->controlId == kControlBand && row->parent != nullptr && row->id == 0) {
        LayerSetPan(id, 0.0f);
    } else {
        // Slot -1 is the main level. Band row 0, the pan, was handled above, so band rows arrive
        // here with their own level slot.
        const int32_t slot = entry->controlId == kControlBand && row->parent != nullptr ? static_cast<int32_t>(row->id) : -1;
        LayerSetLevel(id, slot, 0.0f);
    }
    TakeOverMetronome(id);
    DLTrackMarkChanged(0, -1);
}

}  // namespace

InputDevice* FindSelectedInputDevice() {
    // The scan stops at the table's capacity even if the count is larger. The result points into
    // the table itself, so the caller does not own it.
    for (uint32_t i = 0; i < InputDeviceCount && i < kInputDeviceCapacity; ++i) {
        if ((InputDeviceTable[i].flags & kInputDeviceSelected) != 0) return &InputDeviceTable[i];
    }
    return nullptr;
}

int32_t InstrumentsPanelOnClick(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release,
                                uint64_t panelSerial, uint64_t rowId, uint64_t childId, const PanelEntry* entry) {
    const PanelItem* row = entry != nullptr ? entry->row : nullptr;
    // A null entry also ends here, so the code below can use entry without testing it again.
    if (row == nullptr) return 1;
    const uint16_t layerId = LayerIdOf(row);
    if (contextPress) {
        if (layerId == 0 || layerId > kHighestLayerId) return 1;
        // A press on a layer that is already selected keeps the whole selection, so the menu can
        // apply to several layers. The count that picks the menu is taken after this step.
        if (!DLLayerIsSelected(layerId, -1)) DLSelectLayer(layerId, true, true);
        const uint32_t menu = DLCountSelectedLayers(-1) >= 2 ? PopupLayerSelection : PopupLayer;
        OpenPopupMenu(menu, -1, -1, layerId, 0);
        // The press that opened the menu never becomes a drag.
        ResetMouseTracking();
        return 1;
    }
    if (row->type == kLayersTypeRowType) {
        if (release) return 1;
        if (entry->controlId == kControlAddType) AddFromList(static_cast<uint16_t>(row->id), false);
        if (entry->controlId == kControlRecord) AddFromList(static_cast<uint16_t>(row->id), true);
        return 1;
    }
    if (row->type != kLayersLayerRowType) return 1;
    // Record, mute, solo and transfer act on the press and are off during MIDI learn. The icon and
    // the sliders do not depend on this flag.
    const bool buttonClick = !IsMidiLearnActive() && !release;
    switch (entry->controlId) {
        case kControlIcon:
            if (!release && row->parent == nullptr) KeepExpanded(row);
            break;
        case kControlRecord:
            if (buttonClick) RecordClick(layerId);
            break;
        case kControlMute:
        case kControlSolo:
            if (!buttonClick || DLLayerById(layerId, -1) == nullptr) break;
            if (entry->controlId == kControlMute) {
                MuteClick(layerId);
            } else {
                SoloClick(layerId);
            }
            TakeOverMetronome(layerId);
            // Mute and solo changes drop the cached note images, so none from before the change
            // stays in use.
            NoteImageCacheClear(-1, false);
            break;
        case kControlTransfer:
            if (buttonClick && DLLayerById(layerId, -1) != nullptr) {
                DLAssignSelectedNotesToLayer(layerId, -1);
                ResetMouseTracking();
            }
            break;
        case kControlLevel:
        case kControlBand:
            // A double click resets on its press; its release does nothing, so it does not select
            // the row as a single click's release does.
            if (doubleClick) {
                if (!release) ResetSlider(row, entry);
            } else if (release) {
                SelectRow(row);
                ResetMouseTracking();
            } else if (entry->controlId == kControlLevel && row->parent == nullptr && row->id != kLayersMasterRowId &&
                       row->id != kLayersMetronomeRowId) {
                // A press on a layer row's own slider away from its knob starts a drag that reorders the rows.
                SidePanelsLock();
                BeginPanelDrag(kPanelDragRow, x, y, 0.0f, panelSerial, rowId, childId, entry, row->type);
                ReleaseMutex(&SidePanelsMutex);
            }
            break;
        default:
            break;
    }
    return 1;
}

int32_t LayersPanelAddButton(int32_t, int32_t, bool, bool contextPress, bool release, const PanelEntry* entry) {
    if (contextPress || release || entry == nullptr || entry->controlId != kControlAddButton) return 1;
    // An empty Fep made here stays even if no layer is created afterwards.
    if (!EnsureDocument()) return 1;
    const int32_t id = LayerCreateNamed(nullptr, true);
    if (id >= 1) {
        DLSelectLayer(static_cast<uint16_t>(id), true, true);
        SidePanelsRebuild();
    }
    return 1;
}

void SetLayerSliderValue(const PanelItem* row, const PanelEntry* entry, float value) {
    if (row == nullptr || entry == nullptr) return;
    const uint64_t band = row->parent != nullptr ? row->id : 0;
    SetValue(LayerIdOf(row), entry->controlId, band, value);
}

// With left 100, right 211 and a knob 11 wide, the free length is 100 and the centre 100 + 5 + 50
// = 155. An x of 154 to 156 gives 0.5, 130 gives 25 / 100 = 0.25, and 105 or less gives 0. With an
// odd length no whole x divides to exactly 0.5, so only the snap reaches the middle.
float LayerSliderDragValue(int32_t left, int32_t right, int32_t x, int32_t* snappedX) {
    const int32_t k = SliderKnobWidth(Rect32{0, left, 0, right});
    const int32_t length = right - left - k;
    const int32_t centre = left + k / 2 + length / 2 + length % 2;
    if (x >= centre - 1 && x <= centre + 1) {
        if (snappedX != nullptr) *snappedX = centre;
        return 0.5f;
    }
    if (snappedX != nullptr) *snappedX = x;
    // A slider no wider than its knob has no travel; answering the middle also avoids a division
    // by zero.
    if (length <= 0) return 0.5f;
    return static_cast<float>(std::min(length, std::max(0, x - (left + k / 2)))) / static_cast<float>(length);
}

void LayerSliderPress(const PanelItem* row, const PanelEntry* entry, int32_t x) {
    if (row == nullptr || entry == nullptr) return;
    sliderDrag.active = true;
    sliderDrag.bandRow = row->parent != nullptr;
    sliderDrag.rowId = row->id;
    sliderDrag.parentId = row->parent != nullptr ? row->parent->id : row->id;
    sliderDrag.controlId = entry->controlId;
    sliderDrag.left = entry->rect.left;
    sliderDrag.right = entry->rect.right;
    // Starting from the press position means that a press without movement sets no value.
    sliderDrag.lastX = x;
}

void LayerSliderDrag(int32_t x) {
    if (!sliderDrag.active || x == sliderDrag.lastX) return;
    int32_t snapped = x;
    const float value = LayerSliderDragValue(sliderDrag.left, sliderDrag.right, x, &snapped);
    SetValue(static_cast<uint16_t>(sliderDrag.parentId), sliderDrag.controlId, sliderDrag.bandRow ? sliderDrag.rowId : 0,
             value);
    // The snapped x is kept, not the pointer's. After a snap from 156 to 155, a move to 155 is
    // skipped because the value is already 0.5.
    sliderDrag.lastX = snapped;
}

void LayerSliderRelease(const PanelEntry*) {
    // Clearing the flag makes a second release do nothing, so a whole drag stores one undo step
    // however many values it set.
    if (!sliderDrag.active) return;
    sliderDrag.active = false;
    DLStoreUndoStep(nullptr, 0, -1, 0, 0);
    DLTrackMarkChanged(0, -1);
}

void LayersPanelDropRow(uint16_t draggedId, bool overNoPanel, bool targetInPanel, uint64_t targetId, uint32_t position) {
    if (overNoPanel) {
        AddEffectSourceLayer(draggedId);
        return;
    }
    // Ids above 0xFFFF are refused further down, before the cast to 16 bits could turn them into
    // another layer's id.
    if (!targetInPanel || position == kDropOnto || targetId == draggedId) return;
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->tables == nullptr || targetId > 0xFFFF) return;
    const uint16_t s = DLLayerIndexById(draggedId, -1);
    const uint16_t t = DLLayerIndexById(static_cast<uint16_t>(targetId), -1);
    if (s == kNoLayerIndex || t == kNoLayerIndex || (position != kDropBefore && position != kDropAfter)) return;
    uint32_t to = 0;
    // Taking the dragged record out moves the later ones down by one, so the final index depends
    // on the direction. In A B C D, A dropped before D goes to 3 - 1 = 2, giving B C A D; D
    // dropped after A goes to 0 + 1 = 1, giving A D B C.
    if (t >= s) {
        to = position == kDropBefore ? t - 1u : t;
    } else {
        to = position == kDropAfter ? t + 1u : t;
    }
    WaitForMutex(&DocumentsMutex, 0x7fffffff);
    DLLayer* layers = track->tables->layers;
    // The copy is needed because the shift overwrites the dragged record's place first. If to
    // equals s, as when A is dropped just before its next neighbour, neither loop runs and the
    // record is written back where it was.
    const DLLayer moved = layers[s];
    if (to > s) {
        for (uint32_t i = s; i < to; ++i) layers[i] = layers[i + 1];
    } else {
        for (uint32_t i = s; i > to; --i) layers[i] = layers[i - 1];
    }
    layers[to] = moved;
    ReleaseMutex(&DocumentsMutex);
    NoteImageCacheClear(-1, false);
    SidePanelsRebuild();
}

bool LayerDragOverEditor(int32_t x, int32_t y) {
    float time = 0.0f;
    float pitch = 0.0f;
    ViewPitchSpan(static_cast<float>(x), static_cast<float>(y), &time, &pitch);
    bool hit = false;
    {
        // The edit lock covers only the hover test and is released before the status readout is
        // written.
        EditLockGuard lock;
        hit = TemporalEffectHover(x, y, time, pitch);
    }
    if (!hit) return false;
    FormatTimeText(HoverReadout.firstValue, 2, false, time);
    PublishStatusReadout();
    return true;
}
