// Walking to visible notes (see visible_note_walk.h).
#include "document/notes/visible_note_walk.h"

#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"

// Walks note list 0 of a resolved track one index at a time, forwards or backwards, until
// DLNoteIsVisible accepts a note. The two directions report a miss differently, the note count
// going forwards and -1 going backwards, so a caller has to test for the one that fits.
uint32_t NextVisibleNote(int32_t track, uint32_t from) {
    const int32_t index = DLResolveTrack(track);
    if (index < 0) return 0;
    const DLNoteList& list = DLTracks[index].noteLists[0];
    for (uint32_t i = from; i < list.count; ++i) {
        if (DLNoteIsVisible(&list.notes[i], index, false, false)) return i;
    }
    return list.count;
}

uint32_t NextVisibleNoteCurrent(uint32_t from) { return NextVisibleNote(-1, from); }

int32_t PrevVisibleNote(int32_t track, int32_t from) {
    const int32_t index = DLResolveTrack(track);
    if (index < 0 || from < 0) return -1;
    const DLNoteList& list = DLTracks[index].noteLists[0];
    if (list.count == 0) return -1;
    // Negative and empty cases have already returned, so the cast and count - 1 are both valid
    // here: with 5 notes, from 9 starts at 4.
    if (static_cast<uint32_t>(from) >= list.count) from = static_cast<int32_t>(list.count) - 1;
    // The index is signed so that the loop can step from 0 to -1 and end.
    for (int32_t i = from; i >= 0; --i) {
        if (DLNoteIsVisible(&list.notes[i], index, false, false)) return i;
    }
    return -1;
}

int32_t PrevVisibleNoteCurrent(int32_t from) { return PrevVisibleNote(-1, from); }
