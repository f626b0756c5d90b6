// Later logging of notes into the open undo step (see undo_note_log.h). Caller holds the edit lock.
#include "storage/undo_note_log.h"

#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "storage/fep_list_lookup.h"
#include "storage/undo_step_files.h"
#include "storage/undo_store.h"

namespace {

// Saves a note's state into its Fep's open step at most once per arming: the Fep and track are
// settled first, then UndoWriteNoteRecord writes the record and sets the mark that stops a second
// call.
constexpr uint32_t kFepOfTrackBits = 0x7FFFFFFF;

}  // namespace

void UndoLogNoteChange(uint32_t fepId, int32_t track, uint32_t noteIndex) {
    if ((fepId & kFepOfTrackBits) == kFepOfTrackBits) {
        fepId = FepIdOfTrack(track < 0 ? -1 : track);
    } else if (track < 0) {
        track = TrackOfFepId(fepId, false);
    }
    UndoOwner owner{};
    if (!UndoOwnerOfFep(fepId, &owner) || owner.noteFiles[0] == nullptr || owner.noteFiles[1] == nullptr) return;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || noteIndex >= record->noteLists[0].count) return;
    DLNote* note = &record->noteLists[0].notes[noteIndex];
    if ((note->flags & (kNoteUndoMark | kNoteUndoLogged)) != kNoteUndoMark) return;
    // Uses the index saved when the note was armed, since noteIndex may have shifted through
    // insertions or deletions since then.
    UndoWriteNoteRecord(owner.noteFiles, fepId, note, note->undoKey);
}
