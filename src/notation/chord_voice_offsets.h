// The voices of a Chord effect: semitone offsets of the chord of the scale in force at a note.
// Relies on document/note_record.h and document/note_data.h. Main thread or a render task, reading
// the track under the caller's lock.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// Picks a chord of the key and scale in force for the note's layer at the note's start (track -1 =
// current) from the note's pitch; size chooses among the chord's variants (the largest when size
// exceeds them). Writes up to 4, and at most max, offsets in semitones to out, measured from +12
// (from -12 when below is set), ascending. Returns the number written: 0 when the track index is
// outside the table or no chord applies.
uint16_t ChordVoiceOffsets(const DLNote* note, const DLNoteData* body, uint32_t size, bool below, float* out,
                           uint32_t max, int32_t track, uint32_t flag);
