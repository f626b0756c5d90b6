// The 18 built-in musical scales and the key names: the scale table, display names of a scale on a key,
// in-scale masks (12 bytes, one per pitch class, C = 0), snapping a pitch to the nearest in-scale pitch,
// the step to the next in-scale pitch, the minor test and the key signatures of the major keys.
// Constant tables only: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Built-in scales, indexes 0..17; 0 is "Chromatic", 1 "Major", 2 "Harmonic Minor".
constexpr uint32_t kScaleCount = 18;
constexpr uint32_t kScaleChromatic = 0;
constexpr uint32_t kScaleMajor = 1;
constexpr uint32_t kScaleHarmonicMinor = 2;
// Keys (tonic pitch classes) 0..11, 0 = C.
constexpr uint32_t kKeyCount = 12;

// The scale index to use for a stored value: values outside 0..17 (a project file may hold any) read
// as 0, so no table is read past its end. The same for keys outside 0..11.
uint32_t ScaleIndexOrChromatic(uint32_t scale);
uint32_t KeyIndexOrC(uint32_t key);

// The scale's display name ("Dorian Mode"); the chromatic scale's for an index outside the table.
const char16_t* MusicalScaleName(uint32_t scale);

// Clears the mask and sets entry (degree + key) mod 12 for every degree of the scale on the key.
void ScaleMaskForScale(uint8_t* mask, uint32_t scale, uint32_t key);

// Writes the name of the scale on the key into buffer (capacity units, terminator included): the
// chromatic scale without a key, "C#/Db Major", "A Natural Minor", "D#/Eb Minor Pentatonic",
// "Dorian Mode on D".
void ScaleName(char16_t* buffer, size_t capacity, uint32_t scale, uint32_t key);

// 1 for the scales whose third is minor (2, 3, 4, 5, 6, 7, 9, 10, 13, 14, 16), else 0.
int32_t IsMinorScale(int32_t scale);

// The key signature (sharps positive, flats negative) of the major key on the tonic 0..11.
int32_t MajorKeySignature(uint32_t key);

// The nearest in-scale pitches around a fractional pitch: *lower from the pitch truncated downwards
// (never below 0), *upper from pitch + 1 truncated upwards (never above 127).
void ScaleNeighbours(const uint8_t* mask, int32_t* lower, int32_t* upper, float pitch);

// The nearer of the two neighbours of the pitch; a tie gives the lower.
int32_t SnapPitchToScale(const uint8_t* mask, float pitch);

// The step that takes pitch to the next in-scale pitch in the direction of step: step itself when
// pitch + step lies outside 1..126; upwards it stops at 127, downwards at 0 (giving -pitch).
int32_t ScaleStepPitch(const uint8_t* mask, int32_t pitch, int32_t step);
