// Deleting a note (see note_deletion.h): undo logging, script release, index shift and body release
// come before the record moves, so every stored index is already shifted when the list shrinks.
// The caller holds the edit lock.
#include "document/notes/note_deletion.h"

#include <cassert>
#include <cstring>

#include "document/selection/edit_lock.h"
#include "document/notes/note_index_upkeep.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/selection/range_edit_hooks.h"
#include "document/tracks/track_table.h"

void DLDeleteNote(uint32_t noteIndex, int32_t track, uint32_t fepId, uint32_t mode, bool removeRecord) {
    assert(MutexHeldByThisThread(&EditMutex));
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    DLTrack& record = DLTracks[resolved];
    if (noteIndex >= record.noteLists[0].count) return;

    const bool moveOnly = (mode & kDeleteNoteMoveOnly) != 0;
    if (!moveOnly) {
        RangeEditLogNoteOfFep(fepId, resolved, noteIndex);
        DLReleaseNoteScriptObject(record.noteLists, 0, noteIndex);
        NoteIndexesShift(resolved, noteIndex + 1, -1);
        DLFreeNoteData(&record.noteLists[0].notes[noteIndex], -1);
    }
    if (!removeRecord) return;

    DLNoteList& list = record.noteLists[0];
    // A moved note's notation lists now belong to its copy; a deleted one's go with it.
    if (!moveOnly) DLNoteFreeNotation(&list.notes[noteIndex]);
    const uint32_t later = list.count - noteIndex - 1;
    if (later > 0) {
        std::memmove(static_cast<void*>(list.notes + noteIndex), list.notes + noteIndex + 1, sizeof(DLNote) * later);
    }
    DLRemoveNote(static_cast<uint32_t>(resolved), 0);
}
