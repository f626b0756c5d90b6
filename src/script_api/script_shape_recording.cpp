// Shape recording before script edits (see script_shape_recording.h). Main thread.
#include "script_api/script_shape_recording.h"

#include <cstring>
#include <new>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_shape_records.h"

// The walk follows the link slots rather than the records, so it ends either at the body's record
// or at the empty tail slot, where a new one is hung even if the list was empty.
void DLNoteShapeRecord(uint32_t fepId, const DLNote* note, uint8_t kind, bool merge) {
    if (note == nullptr || note->part.body == nullptr) return;
    const DLNoteData* body = note->part.body;
    NoteShapeRecord** link = &NoteShapeRecords;
    while (*link != nullptr && (*link)->bodyId != body->id) link = &(*link)->next;
    if (*link == nullptr) {
        *link = new (std::nothrow) NoteShapeRecord{};
        if (*link == nullptr) return;
        (*link)->bodyId = body->id;
        (*link)->fepId = fepId;
    }
    NoteShapeRecord& record = **link;
    // Only kinds not yet recorded remain, so the first values survive later edits: with kind 1
    // stored, a request for 3 leaves 2.
    const uint8_t fresh = static_cast<uint8_t>(kind & ~record.kinds);
    if ((fresh & kShapeHarmonicCount) != 0) record.harmonicCount = body->harmonicCount;
    if ((fresh & kShapeLayerCounts) != 0) std::memcpy(record.layerCounts, body->layerCounts, kMaxHarmonics);
    if ((fresh & kShapeFrameCount) != 0) record.frameCount = static_cast<uint32_t>(NoteDataFrameCount(body));
    record.kinds |= fresh;
    // Set even when no kind was fresh.
    if (merge) record.mergeFlag |= 1;
}
