// Effect edits over a time range: copying and merging the effect entries of one note body into
// another. Relies on document/note_data.h and render/effects/effect_entry.h. Expects the edit lock held.
#pragma once

struct DLNoteData;

// Merges the source body's effect entries into the destination body's list over the time window
// (start, end in seconds; -1, -1 = all), growing the destination's list. mode and soundsOnly choose
// which entries take part (the copies of the document model pass 1 and 0).
// Returns 1, or 0 when the destination's list cannot grow (it is then as it was).
int DLNoteDataCopyEffects(const DLNoteData* source, DLNoteData* destination, int mode, int soundsOnly,
                          float start, float end);
