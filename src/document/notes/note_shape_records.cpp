// Shape records of script-reshaped bodies and their end-of-call tidy (see note_shape_records.h).
// Main thread.
#include "document/notes/note_shape_records.h"

#include "document/document_changes.h"
#include "document/feps/fep_list_queries.h"
#include "document/notes/note_body_tidy.h"
#include "document/notes/note_record.h"
#include "document/selection/script_note_edits.h"
#include "document/tracks/track_table.h"

NoteShapeRecord* NoteShapeRecords = nullptr;

namespace {

constexpr uint32_t kAllFeps = 0xFFFFFFFF;

// With kAllFeps the note is not looked at. Otherwise a given note narrows the match to the record
// of its own body, and a note without a body matches no record.
bool Matches(const NoteShapeRecord& record, uint32_t fepId, const DLNote* note) {
    if (fepId == kAllFeps) return true;
    if (record.fepId != fepId) return false;
    if (note == nullptr) return true;
    return note->part.body != nullptr && note->part.body->id == record.bodyId;
}

// Index in list 0 of the track of the note whose body has the id, or -1.
int32_t NoteIndexWithBodyId(int32_t track, uint32_t id) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return -1;
    const DLNoteList& list = record->noteLists[0];
    // The search goes by body id, not by stored position, so a record still finds its note after
    // the list was reordered.
    for (uint32_t i = 0; i < list.count; ++i) {
        if (list.notes[i].part.body != nullptr && list.notes[i].part.body->id == id) return static_cast<int32_t>(i);
    }
    return -1;
}

// Tidies the record's note; false when the record must stay for a later call.
bool Apply(const NoteShapeRecord& record) {
    // A Fep with no loaded track is handled like a vanished note: the index becomes -1 and the
    // record is dropped.
    const int32_t track = TrackOfLoadedFep(record.fepId);
    const int32_t index = track >= 0 ? NoteIndexWithBodyId(track, record.bodyId) : -1;
    if (index < 0) return true;
    DLNote* note = &DLTracks[track].noteLists[0].notes[index];
    // The refresh comes before the multi-edit test, so the note's summary is brought up to date
    // even when the record stays.
    NoteRefreshPartSummary(note, 0, track);
    const DLNoteData* working = NoteMultiEdit.workingCopy;
    if (working != nullptr && working->id == record.bodyId) return false;
    // Only a nonzero result is announced.
    if (NoteBodyTidy(note->part.body, record.kinds, (record.mergeFlag & 1) != 0, &record, note, track) != 0) {
        AnnounceDocumentChange({DocumentChange::NoteBodyReplaced, track, static_cast<int32_t>(record.fepId), index});
    }
    return true;
}

}  // namespace

NoteShapeRecord* NoteShapeRecordFind(uint32_t bodyId) {
    for (NoteShapeRecord* record = NoteShapeRecords; record != nullptr; record = record->next) {
        if (record->bodyId == bodyId) return record;
    }
    return nullptr;
}

void NoteShapeRecordsApply(uint32_t fepId, const DLNote* note) {
    // `link` points at whichever pointer leads to the current record, the list head or a `next`
    // field, so removing the first record needs no special case.
    NoteShapeRecord** link = &NoteShapeRecords;
    while (*link != nullptr) {
        NoteShapeRecord* record = *link;
        // Matching is tested first, so Apply never touches the note of a record that was not asked
        // for. The list is relinked before the delete, since the record's `next` is needed for
        // that.
        if (!Matches(*record, fepId, note) || !Apply(*record)) {
            link = &record->next;
            continue;
        }
        *link = record->next;
        delete record;
    }
}
