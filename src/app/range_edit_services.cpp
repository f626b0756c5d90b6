// The range edits' services (see range_edit_services.h) and the small adapters from the hook
// arguments to each service's own call. Relies on storage/fep_list_lookup.h, storage/undo_note_log.h,
// storage/undo_change_set.h, storage/undo_change_set_builders.h, render/effects/note_time_effects.h,
// document/effects/effect_envelope.h, sounds/effect_list_types.h, sounds/sound_note_frames.h,
// recognition/layer_changes.h, document/tracks/layer_operations.h, editor/notes/note_transpose.h and
// document/view_ranges.h. Main thread.
#include "app/range_edit_services.h"

#include "document/tracks/layer_record.h"
#include "document/notes/note_data.h"
#include "document/selection/range_edit_hooks.h"
#include "editor/notes/note_transpose.h"
#include "recognition/layer_changes.h"
#include "document/effects/effect_envelope.h"
#include "document/tracks/layer_operations.h"
#include "render/effects/note_time_effects.h"
#include "sounds/effect_list_types.h"
#include "sounds/sound_note_frames.h"
#include "storage/fep_list_lookup.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"
#include "storage/undo_note_log.h"

namespace {

// One undo step that holds the notes of the set as they are now.
void StoreSetUndoStep(NoteSet* set) {
    UndoChangeSet changes = {};
    UndoChangeSetFromSelection(&changes, false, set, 0);
    DLStoreUndoStep(&changes, 0, -1, 0, 0);
}

// The note joins the change set under the Fep that owns its track.
void AddToChangeSet(UndoChangeSet* changeSet, int32_t track, uint32_t noteIndex) {
    UndoChangeSetAdd(changeSet, track, noteIndex, FepIdOfTrack(track), -1);
}

bool BodyHasEffectType(const DLNoteData* body, uint32_t type) {
    return body != nullptr && DLEffectListHasType(body->effects, body->effectCount, type);
}

// The copied note's layer joins the destination track; with markSelected it is selected there when the
// track has selected layers, so a paste into a selected layer view shows it.
void AddCopiedLayer(uint16_t layerId, int32_t destinationTrack, int32_t sourceTrack, bool unmuteExisting,
                    bool markSelected) {
    DLAddLayer(layerId, false, destinationTrack, sourceTrack, unmuteExisting);
    if (!markSelected || DLCountSelectedLayers(destinationTrack) == 0) return;
    DLLayer* layer = DLLayerById(layerId, destinationTrack);
    if (layer != nullptr) layer->flags |= kLayerSelected;
}

// A whole-note transposition that re-renders and leaves the formants where they are.
void TransposeWholeNote(int32_t track, uint32_t noteIndex, float semitones) {
    TransposeNote(track, noteIndex, 0, 0, 0, 0, 1, 0, -1, -1, true, false, semitones);
}

}  // namespace

void InstallRangeEditServices() {
    RangeEditHooks hooks = {};
    hooks.logNoteChange = UndoLogNoteChange;
    hooks.addToChangeSet = AddToChangeSet;
    hooks.storeSetUndoStep = StoreSetUndoStep;
    hooks.applyTimeEffects = DLNoteApplyTimeEffects;
    hooks.effectListHasType = BodyHasEffectType;
    hooks.soundNoteResizeFrames = DLResizeSoundNote;
    hooks.addCopiedLayer = AddCopiedLayer;
    hooks.transposeNote = TransposeWholeNote;
    SetRangeEditHooks(hooks);
}
