// Chord detection for one time slice of a track: a pitch profile of the pitched notes sounding in the
// slice, matched against the 41 chord types on 12 roots, and a score for every voicing of the chord
// database (guitar_chord.h) that spells one of the best-matching chords. Main thread, inside the
// drawing of a frame; holds the note image cache's mutex while it reads notes, unless note images are
// off. Allocates nothing.
#pragma once

#include <cstdint>

// Scores the voicings for the slice t0..t1 (seconds) of the track's first note list, from note index
// *cursor to lastNote. Every voicing's score and match values are cleared first. Returns 1 when chord
// candidates were found and scored (then *cursor moves to the first counted note reaching past t1,
// else to the first eligible note starting at or after t1, else one past lastNote), 0 otherwise with
// *cursor unchanged. defaultKeySignature spells roots where the track has no key at the slice.
int32_t ScoreChordVoicings(int32_t* cursor, int32_t lastNote, int32_t track, int32_t defaultKeySignature,
                           float t0, float t1);
