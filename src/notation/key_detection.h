// Key and scale detection: a pitch-class profile of the notes in a time window, its strongest pitch
// classes matched against the major and harmonic-minor scales, the candidates scored by the degrees
// their pitch classes fall on, and the winner returned as a key signature with its tonic, its mode and
// masks of the runners-up; the key of a track's opening bars; moving a key signature by semitones.
// Relies on the track table, note bodies and layer tests of the document and recognition layers.
// Reads the track tables without a lock: main thread.
#pragma once

#include <cstdint>

// Estimates the key of the notes between start and end (seconds; start below 0: no lower bound; end
// below 0: no upper bound, and only the first 50 notes of each track count) of the track (below 0:
// every track). Returns the key signature, -6..5 (six accidentals are always flats). Writes the tonic
// pitch class and the major flag (1 major, 0 minor) when those are given, and always both masks:
// masks[0] has bit (s + 6) set for every major candidate of signature s that scored above 0.6667 of the
// winner, masks[1] the same for the minor candidates. Without usable notes: C major, masks 0.
int32_t DetectKeyAndScale(uint16_t* masks, int32_t track, uint8_t* tonic, uint8_t* major, float start, float end);

// The key signature of the track's opening bars: from its start (not before 0) to bar line 8, 6 or 4
// (by the first bar's length: under 1.5 s, under 2.25 s, else), or the last bar line when sooner.
// 0 when the track has no bar lines.
int32_t DetectOpeningKey(int32_t track);

// Writes DetectKeyAndScale over the window, passed through TransposeKeySignature by 0 semitones, to
// *keySignature.
void DetectKeySignature(uint8_t* keySignature, int32_t track, float start, float end);

// The key signature semitones away (semitones negated with invert), moved along the circle of fifths;
// with semitones above 0, six sharps are written as six flats and seven as five flats, and below 0 the
// other way round.
int8_t TransposeKeySignature(int32_t keySignature, int32_t semitones, bool invert);
