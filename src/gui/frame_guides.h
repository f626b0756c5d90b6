// The guide lines behind the notes: frequency guides in frequency display (edit mode 64) and semitone
// and octave guides in the other modes, as values with their strength; the frame's guide step maps them
// to rows. Pure. Main thread.
#pragma once

#include <cstdint>

// The guides' colour (69, 97, 121) and alphas.
constexpr uint32_t kGuideColour = 0x456179;
constexpr uint32_t kGuideAlphaStrong = 0x80;
constexpr uint32_t kGuideAlphaNormal = 0x50;
constexpr uint32_t kGuideAlphaWeak = 0x40;

// One guide: a frequency in Hz (frequency guides) or a MIDI note (semitone guides), and its alpha.
struct GuideLine {
    float value;
    uint32_t alpha;
    bool strong;
};

// The frequency guides' step in Hz: 1000 without semitone guides, else by the width of the visible
// frequency range: 100 below 1500, 200 below 4000, 500 below 10000, else 1000.
float FrequencyGuideStep(bool semitoneGuides, float rangeWidth);
// The frequency guides inside [low, high]: step/32, /16, /8, /4, /2, then every multiple of the step,
// up to the first value above high. Strong (alpha 0x80) with octave guides on for the sub-step lines
// and the multiples of 1000 Hz; others 0x40. Answers the number written (at most capacity).
int32_t FrequencyGuideLines(float step, float low, float high, bool octaveGuides, GuideLine* out, int32_t capacity);
// The semitone guides of the notes truncate(pitchLow)..pitchHigh whose pitch class is in mask (bit c for
// class c): drawn with semitone guides on, or for the mask's lowest class; alpha 0x80 with octave
// guides on for the lowest class, else 0x50. Answers the number written (at most capacity).
int32_t SemitoneGuideLines(uint32_t mask, float pitchLow, float pitchHigh, bool semitoneGuides, bool octaveGuides,
                           GuideLine* out, int32_t capacity);
// The frequency of MIDI note n at which its semitone guide is drawn: 440/32 x 2^((n - 9)/12) Hz.
float SemitoneGuideFrequency(int32_t n);
