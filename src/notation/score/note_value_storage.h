// Inserting written values into a note record's notation list in bar order: before the first stored
// entry whose bar is greater than the bar of the first new value, the later entries moving up. Entries
// that would pass the list's capacity are dropped. Caller is on the main thread.
#pragma once

#include <cstdint>

#include "document/notes/note_value.h"

// Inserts values[0 .. n-1] into entries (count *count, room for capacity); returns the insertion
// position and sets *count to min(old count + n, capacity).
uint32_t InsertValuesInBarOrder(NoteValue* entries, uint32_t* count, uint32_t capacity, const NoteValue* values,
                                uint32_t n);
// Inserts at a given position, with the same capacity rule.
void InsertValuesAt(NoteValue* entries, uint32_t* count, uint32_t capacity, uint32_t at, const NoteValue* values,
                    uint32_t n);
