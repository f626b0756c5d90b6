// Reaching the current track's notes for the notation elements (see score_notes.h). Reads the track
// table without a lock of its own: the notation code runs on the main thread inside the score
// layout's rebuild.
#include "notation/score/score_notes.h"

#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"

uint32_t ScoreNoteCount() {
    const DLTrack* record = DLTrackRecord(-1);
    return record != nullptr ? record->noteLists[0].count : 0;
}

DLNote* ScoreNoteAt(uint32_t index) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || index >= record->noteLists[0].count) return nullptr;
    return &record->noteLists[0].notes[index];
}
