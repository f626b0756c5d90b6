// Notices to the live script objects about moved note and bar indexes (see script_index_notices.h):
// each announces its change record on the main thread and drops the notice anywhere else. Any thread.
#include "document/script_index_notices.h"

#include "document/document_changes.h"
#include "platform/task.h"

namespace {

// The script objects live on the main thread, and their answers never acted on a notice from elsewhere.
void AnnounceIndexes(DocumentChange change, uint32_t fepId, uint32_t value, int32_t count, uint32_t to,
                     const uint32_t* indexMap) {
    if (!IsMainTask()) return;
    DocumentChangeRecord record{change, -1, static_cast<int32_t>(fepId), static_cast<int32_t>(value)};
    record.count = count;
    record.to = static_cast<int32_t>(to);
    record.indexMap = indexMap;
    AnnounceDocumentChange(record);
}

}  // namespace

void ScriptShiftBarIndices(uint32_t fepId, uint32_t position, int32_t count) {
    AnnounceIndexes(DocumentChange::BarIndexesShifted, fepId, position, count, 0, nullptr);
}

void ScriptFepBarsMoved(uint32_t fepId, uint32_t from, uint32_t to, uint32_t count) {
    AnnounceIndexes(DocumentChange::BarIndexesMoved, fepId, from, static_cast<int32_t>(count), to, nullptr);
}

void ScriptFepNotesShifted(uint32_t fepId, uint32_t position, int32_t count) {
    AnnounceIndexes(DocumentChange::NoteIndexesShifted, fepId, position, count, 0, nullptr);
}

void ScriptFepNotesReordered(uint32_t fepId, const uint32_t* oldToNew, uint32_t count) {
    AnnounceIndexes(DocumentChange::NoteIndexesReordered, fepId, 0, static_cast<int32_t>(count), 0, oldToNew);
}

void ScriptFepNotesSwapped(uint32_t fepId, uint32_t a, uint32_t b) {
    AnnounceIndexes(DocumentChange::NoteIndexesSwapped, fepId, a, 0, b, nullptr);
}
