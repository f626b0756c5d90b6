// The note map an undo or redo restore builds for the track it reads back: one entry per note the track
// held before, by old index, saying where the note went and whether its data was replaced. The scripts'
// live Note objects follow it (document/document_changes.h: FepNotesRestored).
#pragma once

#include <cstdint>

// Its newIndex for a note whose data is gone, and its dataId for a note that had none.
constexpr uint32_t kUndoNoteNoData = 0x7FFFFFFF;

// One note of the track before a restore, by its old index.
struct UndoNoteMapEntry {
    uint32_t newIndex;   // its index after the restore; kUndoNoteNoData when its note data is gone
    uint32_t dataId;     // the id of its note data; kUndoNoteNoData when it had none
    uint8_t changed;     // its note data was replaced from the step's note-data file
};
