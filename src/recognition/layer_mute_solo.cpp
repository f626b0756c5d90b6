// Muting and soloing layers (see layer_mute_solo.h). Main thread.
#include "recognition/layer_mute_solo.h"

#include "document/document_changes.h"
#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_table.h"
#include "recognition/layer_note_selection.h"
#include "document/tracks/layer_operations.h"

namespace {

// Whether a layer other than this one holds the solo, so this one is silent whatever its own flags.
bool SilencedByOtherSolo(const DLLayer* layer) {
    // A layer that is solo itself is not silenced, even when others are solo too.
    return DLAnyLayerSolo(-1) && (layer->flags & kLayerSolo) == 0;
}

// What every change of audibility ends with.
void FinishAudibilityChange() {
    // The metronome branches of mute and unmute return before reaching this, so they neither mark
    // the track changed nor recompute the solo state.
    DLTrackMarkChanged(0, -1);
    AnnounceDocumentChange({DocumentChange::SidePanelsRebuild});
    DLUpdateLayerSoloState();
}

}  // namespace

void DLMuteLayer(uint16_t id) {
    // Done before the lookup and the solo test, so the notes leave the selection even when the
    // mute flag ends up unchanged.
    DeselectNotesOfLayer(id);
    DLLayer* layer = DLLayerById(id, -1);
    if (layer == nullptr) {
        DLUpdateLayerSoloState();
        return;
    }
    if (layer->id == kMetronomeLayerId) {
        layer->flags |= kLayerHidden;
        AnnounceDocumentChange({DocumentChange::SidePanelsRebuild});
        return;
    }
    if (SilencedByOtherSolo(layer)) return;
    // Both flags change together, so a layer muted here is not left solo and muted at once.
    layer->flags = (layer->flags | kLayerHidden) & ~kLayerSolo;
    FinishAudibilityChange();
}

void DLUnmuteLayer(uint16_t id) {
    DLLayer* layer = DLLayerById(id, -1);
    if (layer == nullptr) {
        DLUpdateLayerSoloState();
        return;
    }
    if (layer->id == kMetronomeLayerId) {
        layer->flags &= ~kLayerHidden;
        AnnounceDocumentChange({DocumentChange::SidePanelsRebuild});
        return;
    }
    // While another layer holds the solo the mute flag stays as it is, and unmuting has to be
    // asked for again once the solo ends.
    if (SilencedByOtherSolo(layer)) return;
    layer->flags &= ~kLayerHidden;
    FinishAudibilityChange();
}

void DLSoloLayer(uint16_t id) {
    DLLayer* layer = DLLayerById(id, -1);
    if (layer == nullptr) {
        DLUpdateLayerSoloState();
        return;
    }
    // Must come before the loop: the layer then carries the solo flag itself and its own notes
    // stay selected.
    layer->flags = (layer->flags | kLayerSolo) & ~kLayerHidden;
    const DLTrack* record = DLTrackRecord(-1);
    for (uint32_t i = 0; record->tables != nullptr && i < record->layerCount && i < kMaxTrackLayers; ++i) {
        const DLLayer& other = record->tables->layers[i];
        // Layers that were solo already keep both their flag and their selected notes, so several
        // can be solo together.
        if ((other.flags & kLayerSolo) == 0) DeselectNotesOfLayer(other.id);
    }
    FinishAudibilityChange();
}

void DLUnsoloLayer(uint16_t id) {
    DLLayer* layer = DLLayerById(id, -1);
    if (layer == nullptr) {
        DLUpdateLayerSoloState();
        return;
    }
    layer->flags &= ~kLayerSolo;
    // The layer's own flag is already gone, so a solo found here belongs to another layer and this
    // one has just fallen silent. If none is left, its notes stay selected.
    if (DLAnyLayerSolo(-1)) DeselectNotesOfLayer(layer->id);
    FinishAudibilityChange();
}

// Clears both flags directly instead of calling DLUnmuteLayer for each layer, which would do
// nothing for a layer silenced by another's solo. The note selection is left alone, since no layer
// loses audibility here.
void DLClearLayerMuteSolo() {
    DLTrack* record = DLTrackRecord(-1);
    if (record != nullptr && record->tables != nullptr) {
        for (uint32_t i = 0; i < record->layerCount && i < kMaxTrackLayers; ++i) {
            record->tables->layers[i].flags &= ~(kLayerHidden | kLayerSolo);
        }
    }
    AnnounceDocumentChange({DocumentChange::NoteImagesStale, -1, -1, kNoteImagesDropNow});
    FinishAudibilityChange();
}
