// The layers' panel marks (see layer_panel_marks.h). Main thread.
#include "document/tracks/layer_panel_marks.h"

#include "document/tracks/layer_record.h"
#include "document/tracks/track_table.h"
#include "platform/main_window_slots.h"
#include "platform/window_calls.h"

// Keeps the recent-layer list and sets, clears and reads the picked bit in the layer records.
// Access by index goes through LayerAt, whose null result covers a bad track, absent tables and an
// index past the end, and so also ends the loops.
RecentLayerList RecentLayers = {};

namespace {

// Layer k of a track's record, or none.
DLLayer* LayerAt(DLTrack* record, uint32_t k) {
    return record != nullptr && record->tables != nullptr && k < record->layerCount ? &record->tables->layers[k] : nullptr;
}

}  // namespace

void LayerTogglePicked(int32_t track, uint32_t k, bool allowClear) {
    DLLayer* layer = LayerAt(DLTrackRecord(track), k);
    if (layer == nullptr) return;
    // Without allowClear the call can only set the mark, so repeating it leaves the layer picked.
    if ((layer->flags & kLayerPicked) != 0 && allowClear) {
        layer->flags &= ~kLayerPicked;
    } else {
        layer->flags |= kLayerPicked;
    }
    UpdateWindow(MainWindowSlots[kMainWindowSlot]);
}

void LayersClearPicked(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    for (uint32_t k = 0; LayerAt(record, k) != nullptr; ++k) LayerAt(record, k)->flags &= ~kLayerPicked;
    UpdateWindow(MainWindowSlots[kMainWindowSlot]);
}

// Unlike the single-track version, this leaves updating the main window to the caller.
void AllLayersClearPicked() {
    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        DLTrack* record = &DLTracks[t];
        for (uint32_t k = 0; LayerAt(record, k) != nullptr; ++k) LayerAt(record, k)->flags &= ~kLayerPicked;
    }
}

bool LayerIsPicked(int32_t track, uint32_t k) {
    const DLLayer* layer = LayerAt(DLTrackRecord(track), k);
    return layer != nullptr && (layer->flags & kLayerPicked) != 0;
}

bool LayersAnyPicked(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    for (uint32_t k = 0; LayerAt(record, k) != nullptr; ++k) {
        if ((LayerAt(record, k)->flags & kLayerPicked) != 0) return true;
    }
    return false;
}

// With layers 1 and 4 picked, k = 4 writes {1, 4} and returns 2, while k = 2 writes {2} and
// returns 1. The buffer needs room for every layer of the track.
uint32_t LayerPickedList(int32_t track, uint16_t* out, uint32_t k) {
    DLTrack* record = DLTrackRecord(track);
    if (!LayerIsPicked(track, k)) {
        out[0] = static_cast<uint16_t>(k);
        return 1;
    }
    uint32_t count = 0;
    for (uint32_t i = 0; LayerAt(record, i) != nullptr; ++i) {
        if ((LayerAt(record, i)->flags & kLayerPicked) != 0) out[count++] = static_cast<uint16_t>(i);
    }
    return count;
}
