// The scripting API's slice edits (see script_slice_edits.h).
#include "script_api/script_slice_edits.h"

#include <cassert>

#include "document/notes/note_access.h"
#include "document/notes/note_record.h"
#include "document/notes/slice_editing.h"
#include "document/selection/edit_lock.h"
#include "script_api/script_slice_notices.h"

// Script objects are told after the frames exist; SliceDeleteRange tells them before the frames
// go. The edit lock must be held even for a null note.
int32_t NoteInsertSlices(DLNote* note, int32_t first, int32_t count, bool atStart, int32_t track,
                         int32_t scriptKey, uint32_t scriptNoteIndex) {
    assert(MutexHeldByThisThread(&EditMutex));
    if (note == nullptr) return 0;
    const float step = DLNoteTimeStep(note, track);
    // Slice numbers are scaled by the note's step: with a step of 0.5, first 4 and count 2 become
    // 2.0 and 1.0.
    const int32_t result = NoteInsertFrames(note, atStart, track, static_cast<float>(first) * step,
                                            static_cast<float>(count) * step, 0.0f);
    if (scriptKey != -1) NoteShiftFrames(static_cast<uint32_t>(scriptKey), scriptNoteIndex, first, count);
    return result;
}

int32_t SliceDeleteRange(DLNote* note, int32_t first, int32_t count, bool atEnd, int32_t track,
                         int32_t scriptKey, uint32_t scriptNoteIndex) {
    assert(MutexHeldByThisThread(&EditMutex));
    if (note == nullptr) return 0;
    // The negative count marks a removal, and the notice names first even with atEnd. A key of -1
    // skips it.
    if (scriptKey != -1) NoteShiftFrames(static_cast<uint32_t>(scriptKey), scriptNoteIndex, first, -count);
    const float step = DLNoteTimeStep(note, track);
    return NoteRemoveFrames(note, atEnd, track, static_cast<float>(first) * step, static_cast<float>(count) * step);
}
