// The higher services of the range edits (see range_edit_hooks.h): each call goes to the installed
// service, or does its default. Main thread.
#include "document/range_edit_hooks.h"

#include "document/note_record.h"

namespace {

// Routes the services that range edits need through one shared table of function pointers, each
// tested on its own before the call. The table starts with every pointer null, so until
// SetRangeEditHooks fills it, each call takes its default: nothing happens, or a neutral answer
// comes back. A table may be filled in part, since one null pointer does not affect the other
// services.
RangeEditHooks installed = {};

// The Fep id that stands for "the track's own" in the undo log.
constexpr uint32_t kNoFepId = 0x7FFFFFFF;

}  // namespace

RangeEditHooks SetRangeEditHooks(RangeEditHooks hooks) {
    // The whole table is swapped, not merged: a member left null in the new one goes back to its
    // default. Passing the returned copy in again restores the earlier state.
    const RangeEditHooks previous = installed;
    installed = hooks;
    return previous;
}

uint32_t RangeEditFepId(int32_t track) {
    return installed.fepIdOfTrack != nullptr ? installed.fepIdOfTrack(track) : kNoFepId;
}

void RangeEditLogNote(int32_t track, uint32_t noteIndex) {
    // The id comes from its own hook, so a logger installed without fepIdOfTrack receives
    // kNoFepId.
    if (installed.logNoteChange != nullptr) installed.logNoteChange(RangeEditFepId(track), track, noteIndex);
}

void RangeEditAddToChangeSet(UndoChangeSet* changeSet, int32_t track, uint32_t noteIndex) {
    if (installed.addToChangeSet != nullptr) installed.addToChangeSet(changeSet, track, noteIndex);
}

void RangeEditStoreSetUndo(NoteSet* set) {
    if (installed.storeSetUndoStep != nullptr) installed.storeSetUndoStep(set);
}

void RangeEditApplyTimeEffects(DLNote* note, int32_t track) {
    if (note == nullptr) return;
    if (installed.applyTimeEffects != nullptr) {
        installed.applyTimeEffects(note, track, nullptr, 0);
        return;
    }
    // Without the service no effect shifts the note, so its placement is simply its own start and
    // end.
    note->placementStart = note->start;
    note->placementEnd = note->end;
}

void RangeEditScaleEffectTimes(DLNoteData* body, float ratio) {
    if (installed.scaleEffectTimes != nullptr) installed.scaleEffectTimes(body, ratio);
}

bool RangeEditEffectListHasType(const DLNoteData* body, uint32_t type) {
    // The null test comes first and short-circuits, so without the service the answer is false for
    // every type.
    return installed.effectListHasType != nullptr && installed.effectListHasType(body, type);
}

int32_t RangeEditResizeSoundFrames(DLNote* note, int32_t track, float timeStep) {
    // Without the service the result is 1, whatever the note or time step.
    return installed.soundNoteResizeFrames != nullptr ? installed.soundNoteResizeFrames(note, track, timeStep) : 1;
}

void RangeEditAddCopiedLayer(uint16_t layerId, int32_t destinationTrack, int32_t sourceTrack, bool unmuteExisting,
                             bool markSelected) {
    if (installed.addCopiedLayer != nullptr) {
        installed.addCopiedLayer(layerId, destinationTrack, sourceTrack, unmuteExisting, markSelected);
    }
}

void RangeEditTransposeNote(int32_t track, uint32_t noteIndex, float semitones) {
    if (installed.transposeNote != nullptr) installed.transposeNote(track, noteIndex, semitones);
}

void RangeEditFullPitchRange(float* lowest, float* highest) {
    if (installed.fullPitchRange != nullptr) {
        // The service has to write both bounds itself, because the return skips the 0 to 127
        // defaults.
        installed.fullPitchRange(lowest, highest);
        return;
    }
    *lowest = 0.0f;
    *highest = 127.0f;
}
