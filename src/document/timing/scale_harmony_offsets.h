// Harmony offsets within the key: the other tones of a chord of the scale in force that contains a
// note, as semitone offsets from the note, for the Chord effect's voices. Relies on
// document/timing/scale_segments_in_force.h for the scale in force and document/notes/note_data.h for the
// note's layer.
// Main thread or a render task, reading the track under the caller's lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// Looks up the scale in force for the body's layer at time (seconds) on the track (-1 = current; C
// chromatic when none is), takes the note's pitch class above the tonic (minor scales use the minor
// chord table) and the chord of that row chosen by choice (the row's last chord when choice is past
// it). Writes up to 4, and at most capacity, offsets to out: each chord tone's pitch class - the
// note's + 12 (1 to 23 semitones above), or - 12 with below (1 to 23 below), sorted by size. Returns
// the number written: 0 for a bad track, a null body, a row without chords or capacity 0.
// meanPitch is the note's stored mean pitch (fractional MIDI number), taken to the nearest integer.
uint16_t ScaleHarmonyOffsets(float time, const DLNoteData* body, float meanPitch, int32_t choice, bool below,
                             float* out, uint16_t capacity, int32_t track);
