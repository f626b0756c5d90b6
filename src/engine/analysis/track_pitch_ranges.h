// Where a partial track lies in frequency: the harmonic frequency of its harmonic number (for its group
// fundamental or a given one), and the lowest and highest harmonic frequency or fundamental of its
// points within 0.15 s of a frame, with their pitches. Pure functions of the records they are given;
// they read the current track's time step. Any worker thread.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"

// The span each side of the frame the ranges look at, seconds.
constexpr double kTrackRangeSeconds = 0.15;

// The range of a track around a frame: pitches at the 440 Hz reference, frequencies in Hz.
struct DLTrackRange {
    float pitchLow;
    float pitchHigh;
    float frequencyLow;
    float frequencyHigh;
};

// DLHarmonicFrequency of the track's kind, harmonic number and inharmonicity for its group fundamental.
float DLTrackHarmonicFrequency(const DLPartialTrack* track);
// The same for the given fundamental (Hz).
float DLTrackPointHarmonicFrequency(const DLPartialTrack* track, float fundamental);

// Over the track's points within max(1, round(kTrackRangeSeconds / time step)) frames of `frame` (a
// block frame), the lowest and highest harmonic frequency (DLTrackPointHarmonicFrequency of each
// point's fundamental) and their pitches. Points without a fundamental are left out. False, *range
// unchanged, when no point counts.
bool DLTrackPitchRange(int32_t frame, const DLPartialTrack* track, DLTrackRange* range);
// The same for the points' fundamentals.
bool DLTrackFundamentalPitchRange(int32_t frame, const DLPartialTrack* track, DLTrackRange* range);
