// Reading an undo step's note-data file back (see undo_note_data_apply.h). Main thread.
#include "storage/undo_note_data_apply.h"

#include <cassert>
#include <new>
#include <unordered_map>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/selection/edit_lock.h"
#include "document/tracks/track_table.h"
#include "platform/buffered_file.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "storage/fep_list_lookup.h"
#include "document/notes/note_data_record.h"

// Puts note bodies from a step's file back into loaded notes. UndoApplyNoteDataFile resolves each
// record to a track and a note, marks the map entry of the body the note still holds, then reads
// the parts and swaps the new body in. The marking has to precede the swap, which destroys the old
// id. A body belongs to the reading loop until the note takes it over, and UndoDeleteNoteBody
// releases both replaced and rejected ones.
void UndoDeleteNoteBody(DLNoteData* body) {
    if (body == nullptr) return;
    DLNoteDataDestroy(body);
    delete body;
}

void UndoApplyNoteDataFile(FILE* file, int32_t restoredTrack, UndoNoteMapEntry* map, uint32_t n) {
    assert(MutexHeldByThisThread(&EditMutex));
    if (file == nullptr) return;
    std::unordered_map<uint32_t, uint32_t> mapOfId;
    if (map != nullptr) {
        for (uint32_t k = 0; k < n; ++k) {
            // When two entries share a data id, emplace keeps the first, so only that one can be
            // marked changed.
            if (map[k].dataId != kUndoNoteNoData) mapOfId.emplace(map[k].dataId, k);
        }
    }
    for (;;) {
        const int32_t marker = ReadFileByte(file);
        if (marker <= 0 || IsEndOfFile(file)) return;
        const uint32_t fepId = static_cast<uint32_t>(ReadInt32(file));
        const int32_t track = TrackOfFepId(fepId, false);
        DLTrack* record = DLTrackRecord(track);
        if (track < 0 || record == nullptr) return;
        const uint32_t index = static_cast<uint32_t>(ReadInt32(file));
        const uint32_t parts = static_cast<uint32_t>(ReadFileByte(file));
        // A null note does not skip the record: its parts must still be read so that the next
        // marker is found at the right place.
        DLNote* note = index < record->noteLists[0].count ? &record->noteLists[0].notes[index] : nullptr;
        if (note != nullptr && track == restoredTrack && n > 0 && note->part.body != nullptr) {
            const auto found = mapOfId.find(note->part.body->id);
            if (found != mapOfId.end()) map[found->second].changed = 1;
        }
        for (uint32_t p = 0; p < parts; ++p) {
            DLNoteData* body = new (std::nothrow) DLNoteData{};
            if (body == nullptr) return;
            // Stopping here keeps the records already applied; there is no rollback.
            if (ReadNoteData(file, body, kNoteRecordVersion, kNoteDataFlagsWord, 1, track) == 0) {
                // The rest of the file cannot be trusted once a record does not read.
                UndoDeleteNoteBody(body);
                return;
            }
            // A first frame of -1 stands for a part without data, so the null body is what the
            // note receives below.
            if (body->firstFrame == -1) {
                UndoDeleteNoteBody(body);
                body = nullptr;
            }
            // Only the note's one part record can take data; further parts are read past.
            if (note == nullptr || p > 0) {
                UndoDeleteNoteBody(body);
                continue;
            }
            UndoDeleteNoteBody(note->part.body);
            note->part.body = body;
            // UndoWriteNoteRecord and UndoHighestNoteDataId go by the count and would pass over
            // the new body if it stayed 0.
            if (note->partCount == 0) note->partCount = 1;
        }
    }
}
