// The higher services of the range edits (see range_edit_hooks.h): each call goes to the installed
// service; a call without one stops the program. Main thread.
#include "document/selection/range_edit_hooks.h"

#include "document/feps/fep_list_queries.h"
#include "platform/required_hook.h"

namespace {

// Keeps a single table of function pointers, and the functions below read it at the moment of a
// call, so a newly installed table takes effect with the next one. The table starts out zeroed, so
// RequiredHook finds a null pointer until SetRangeEditHooks has run; installing therefore has to
// come before the first edit. The functions add little themselves: one looks up the Fep id, one
// filters a null note and fills in fixed arguments, the others pass their arguments straight on.
RangeEditHooks installed = {};

}  // namespace

RangeEditHooks SetRangeEditHooks(RangeEditHooks hooks) {
    const RangeEditHooks previous = installed;
    // The table is replaced whole, not merged: a member left null in hooks also clears the service
    // that stood there.
    installed = hooks;
    return previous;
}

void RangeEditLogNote(int32_t track, uint32_t noteIndex) {
    RangeEditLogNoteOfFep(FepIdOfTrack(track), track, noteIndex);
}

void RangeEditLogNoteOfFep(uint32_t fepId, int32_t track, uint32_t noteIndex) {
    RequiredHook(installed.logNoteChange, "RangeEditHooks.logNoteChange")(fepId, track, noteIndex);
}

void RangeEditAddToChangeSet(UndoChangeSet* changeSet, int32_t track, uint32_t noteIndex) {
    RequiredHook(installed.addToChangeSet, "RangeEditHooks.addToChangeSet")(changeSet, track, noteIndex);
}

void RangeEditStoreSetUndo(NoteSet* set) {
    RequiredHook(installed.storeSetUndoStep, "RangeEditHooks.storeSetUndoStep")(set);
}

void RangeEditApplyTimeEffects(DLNote* note, int32_t track) {
    // A null note returns before the hook is looked up, so that case does not stop the program
    // even with nothing installed.
    if (note == nullptr) return;
    RequiredHook(installed.applyTimeEffects, "RangeEditHooks.applyTimeEffects")(note, track, nullptr, 0);
}

bool RangeEditEffectListHasType(const DLNoteData* body, uint32_t type) {
    return RequiredHook(installed.effectListHasType, "RangeEditHooks.effectListHasType")(body, type);
}

int32_t RangeEditResizeSoundFrames(DLNote* note, int32_t track, float timeStep) {
    return RequiredHook(installed.soundNoteResizeFrames, "RangeEditHooks.soundNoteResizeFrames")(note, track, timeStep);
}

void RangeEditAddCopiedLayer(uint16_t layerId, int32_t destinationTrack, int32_t sourceTrack, bool unmuteExisting,
                             bool markSelected) {
    RequiredHook(installed.addCopiedLayer, "RangeEditHooks.addCopiedLayer")(layerId, destinationTrack, sourceTrack,
                                                                            unmuteExisting, markSelected);
}

void RangeEditTransposeNote(int32_t track, uint32_t noteIndex, float semitones) {
    RequiredHook(installed.transposeNote, "RangeEditHooks.transposeNote")(track, noteIndex, semitones);
}
