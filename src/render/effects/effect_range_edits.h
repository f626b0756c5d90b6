// Effect edits over a time range: inserting effect entries into a note body's own list and copying
// one body's entries into another. Relies on document/notes/note_data.h and render/effects/effect_list_merge.h.
// Expects the edit lock held when the body changed belongs to a track's note; a body being made (a
// note copy, a render body the mixer fills under the render-cache lock or an export task fills on its
// own) needs none.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;

// DLEffectListMerge of count source entries into the body's own list (no companions): mode and
// soundsOnly as there, start and end (seconds; -1 keeps each copy's own). Returns true; false when the
// body's list cannot take the copies (see DLEffectListMerge) or body is null.
bool DLNoteDataInsertEffects(const EffectEntry* source, uint16_t count, DLNoteData* body, int32_t mode,
                             bool soundsOnly, float start, float end);

// DLNoteDataInsertEffects of the source body's own list into the destination body: deep copies, so
// that each body releases only its own entries. mode and soundsOnly as for DLEffectListMerge (the
// copies of the document model pass 1 and 0); start and end as above (-1, -1 = the entries' own times).
// Returns 1, or 0 when the destination's list cannot take the copies.
int DLNoteDataCopyEffects(const DLNoteData* source, DLNoteData* destination, int mode, int soundsOnly,
                          float start, float end);
