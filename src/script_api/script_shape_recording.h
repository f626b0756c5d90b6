// Recording the shape of a note body before a script's setter changes it (harmonic count, layer
// counts or frame count), so that the tidy at the end of the script call never shrinks the body below
// it. Appends to the document model's NoteShapeRecords (document/notes/note_shape_records.h).
// Main thread, inside a script call's edit bracket.
#pragma once

#include <cstdint>

struct DLNote;

// Records, once per body id and kind, the body's harmonic count (kind 1), layer counts (kind 2) or
// frame count (kind 4) of the note's body, making the body's record on its first call (Fep id as
// given); merge sets the record's merge flag. Kinds may be combined. Nothing for a note without a body
// or when memory fails.
void DLNoteShapeRecord(uint32_t fepId, const DLNote* note, uint8_t kind, bool merge);
