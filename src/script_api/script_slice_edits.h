// The scripting API's slice edits of a note: frames inserted into or removed from its body
// (document/notes/slice_editing.h) with the note's live script slice objects told of the move
// (script_api/script_slice_notices.h), so that they keep naming the same frames. Main thread; the caller
// holds the edit lock.
#pragma once

#include <cstdint>

struct DLNote;

// NoteInsertFrames of `count` slices at slice `first` (pitch 0). With a script key (Fep id) other than
// -1 the note's live script slice objects are told afterwards (+count at first).
int32_t NoteInsertSlices(DLNote* note, int32_t first, int32_t count, bool atStart, int32_t track,
                         int32_t scriptKey, uint32_t scriptNoteIndex);

// NoteRemoveFrames of `count` slices from slice `first` (or from the end with atEnd). With a script key
// other than -1 the note's live script slice objects are told first (-count at first).
int32_t SliceDeleteRange(DLNote* note, int32_t first, int32_t count, bool atEnd, int32_t track,
                         int32_t scriptKey, uint32_t scriptNoteIndex);
