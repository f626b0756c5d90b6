// The layer selection of the layers panel (see layer_selection.h). Main thread.
#include "editor/layer_selection.h"

#include <algorithm>

#include "audio_io/input_device_layers.h"
#include "document/document_changes.h"
#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_table.h"
#include "editor/side_panels.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"
#include "recognition/layer_note_selection.h"
#include "document/tracks/layer_operations.h"
#include "sounds/sounds_panel.h"

int32_t LayerRangeAnchor = -1;

namespace {

// The track's layers in use and their count; null and 0 without tables.
DLLayer* TrackLayers(DLTrack* record, uint32_t* count) {
    *count = 0;
    if (record == nullptr || record->tables == nullptr) return nullptr;
    *count = std::min<uint32_t>(record->layerCount, kMaxTrackLayers);
    return record->tables->layers;
}

// Clears the selected flag of every layer and of the metronome layer; returns how many had it.
uint32_t ClearLayerSelection(DLTrack* record) {
    if (record == nullptr) return 0;
    uint32_t count = 0;
    DLLayer* layers = TrackLayers(record, &count);
    uint32_t cleared = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if ((layers[i].flags & kLayerSelected) != 0) ++cleared;
        layers[i].flags &= ~kLayerSelected;
    }
    if ((record->metronomeLayer.flags & kLayerSelected) != 0) ++cleared;
    record->metronomeLayer.flags &= ~kLayerSelected;
    return cleared;
}

// What the other parts of the application do after the layer selection changed.
void FollowLayerSelection(int32_t track, bool soundRefresh) {
    DLSyncInputDeviceLayers();
    DLResetControllerPositions(255, false);
    SidePanelsRebuild();
    DLInvalidateSoundsPanel();
    if (soundRefresh) SidePanelSoundRefresh = true;
    DLTrackMarkChanged(0, track);
}

// Moves one flag of every layer and the metronome layer into another, clearing the first.
void MoveLayerFlag(int32_t track, uint32_t from, uint32_t to) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    uint32_t count = 0;
    DLLayer* layers = TrackLayers(record, &count);
    auto move = [from, to](DLLayer& layer) {
        const bool had = (layer.flags & from) != 0;
        layer.flags &= ~(from | to);
        if (had) layer.flags |= to;
    };
    for (uint32_t i = 0; i < count; ++i) move(layers[i]);
    move(record->metronomeLayer);
}

}  // namespace

void DLSelectLayer(uint16_t id, bool fromList, bool modifierSwitch) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    const bool command = IsKeyDown(kVirtualKeyCommand, false) != 0;
    const bool shift = IsKeyDown(kVirtualKeyShift, false) != 0;
    DLLayer* layer = DLLayerById(id, -1);
    const bool wasUnselected = layer == nullptr || (layer->flags & kLayerSelected) == 0;

    const bool clear = modifierSwitch ? !(command || shift) : command;
    const uint32_t selectedBefore = clear ? ClearLayerSelection(record) : 0;
    if (layer == nullptr) return;

    const uint16_t index = DLLayerIndexById(layer->id, -1);
    if (fromList && index != kNoLayerIndex) {
        if (!command && !shift) {
            LayerRangeAnchor = index;
        } else if (LayerRangeAnchor < 0 || record->layerCount == 0 || DLFirstSelectedLayerIndex(-1) < 0) {
            LayerRangeAnchor = index;
        }
        if (shift) {
            uint32_t count = 0;
            DLLayer* layers = TrackLayers(record, &count);
            const int32_t low = std::min<int32_t>(LayerRangeAnchor, index);
            const int32_t high = std::max<int32_t>(LayerRangeAnchor, index);
            for (int32_t i = std::max(low, 0); i <= high && i < static_cast<int32_t>(count); ++i) {
                layers[i].flags |= kLayerSelected;
            }
        }
    }

    if (!wasUnselected && fromList) {
        // A plain click on one of several selected layers keeps it as the one selected layer; a
        // Command-click, or a click on the only selected layer, takes it out of the selection.
        if (selectedBefore >= 2 && !command) {
            layer->flags |= kLayerSelected;
        } else {
            layer->flags &= ~kLayerSelected;
        }
    } else {
        layer->flags |= kLayerSelected;
    }

    DeselectNotesOfUnselectedLayers();
    DLSyncInputDeviceLayers();
    DLResetControllerPositions(255, false);
    if (layer->settingWord != 0) {
        DocumentChangeRecord shown;
        shown.change = DocumentChange::InputDeviceShownInPanel;
        shown.value = static_cast<int32_t>(layer->settingWord);
        AnnounceDocumentChange(shown);
    }
    SidePanelsRebuild();
    DLInvalidateSoundsPanel();
    SidePanelSoundRefresh = true;
    DLTrackMarkChanged(0, -1);
}

void DLStashLayerSelection(int32_t track) {
    MoveLayerFlag(track, kLayerSelected, kLayerRemembered);
    FollowLayerSelection(track, true);
}

void DLRestoreLayerSelection(int32_t track) {
    MoveLayerFlag(track, kLayerRemembered, kLayerSelected);
    FollowLayerSelection(track, false);
}

void DLSelectAllLayers(int32_t track) {
    uint32_t count = 0;
    DLLayer* layers = TrackLayers(DLTrackRecord(track), &count);
    for (uint32_t i = 0; i < count; ++i) layers[i].flags |= kLayerSelected;
    FollowLayerSelection(track, true);
}
