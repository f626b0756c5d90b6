// Bar-line detection: the bar lines of a track placed from its analysed notes alone, for the track's
// own time signature. Candidate bars are scored against the onset curve with a metre-shaped weighting
// (BeatPatternScore), grown one bar at a time with a four-bar look-ahead that keeps the tempo steady,
// extended back to the first note, and shifted by whole beats to the downbeat. Also default bar lines
// at the default tempo and extending bar lines at the last bar's length. Relies on
// recognition/onset_curve.h, recognition/rhythm_hooks.h and document/ (bar lines, notes, sorting,
// tempo, line fit). DLDetectRhythm runs on the fepping task or the main thread, one detection at a
// time (the hypothesis record is process-wide), holding the documents lock for its search.
#pragma once

#include <cstdint>

#include "recognition/rhythm_hooks.h"

// The most bar lines of a track.
constexpr uint32_t kMaxDetectedBars = 3072;
// Caller flags of DLDetectRhythm and DLDefaultBarLines.
constexpr uint32_t kRhythmLeaveUnsorted = 0x200;
constexpr uint32_t kRhythmNoStartRefine = 0x4;
constexpr uint32_t kRhythmTimeLimited = 0x200000;

// One step of a look-ahead path.
struct BarStep {
    float time;    // seconds of the bar line
    float length;  // seconds of the bar
    float score;
};

// The working record of one detection.
struct RhythmHypothesis {
    const float* curve;          // onset curve of the whole track
    uint32_t curveLength;
    uint32_t numerator;          // time signature searched
    uint32_t denominator;
    MetreGrouping metre;           // the metre levels of that signature
    uint32_t barCount;
    float bars[kMaxDetectedBars];
    float start;                 // the line of bar 0
    float score;                 // best look-ahead total of the current step; -1 before a step
    float next;                  // the next bar line chosen by the current step
    BarStep path[4];             // the best four-bar continuation of the current step
    int32_t track;
    uint8_t limited;             // time-limited search
    double timeStep;             // seconds per frame of the track
};

// The bar length in seconds of the signature at a tempo: 60 / bpm x BeatsPerBar(numerator).
float BarLengthAtTempo(uint32_t numerator, float bpm);

// How well a bar of L frames ending at frame E fits the metre of the hypothesis: the curve at both bar
// lines, plus halves of the curve at the divisions and second-level positions and quarters at the third
// level, each counting at most halfway above its parent position. Never below 0.
double BeatPatternScore(const RhythmHypothesis& h, int64_t barFrames, int64_t endFrame);

// Detects the bar lines of the track (-1 = current), keeping its first keepBars bar lines: flags
// kRhythmLeaveUnsorted, kRhythmNoStartRefine and kRhythmTimeLimited; useCachedCurve takes the onset
// curve from OnsetCurveCache (built first when empty). Returns 1, or 0 for a bad track or no curve
// (the bar lines are then unchanged). Bar lines stop at 3,072, and a bar shorter than 0.1 s ends the
// search.
uint32_t DLDetectRhythm(uint32_t keepBars, uint32_t flags, uint32_t useCachedCurve, int32_t track);

// Sets bar lines from fromIndex on at whole bars of the current track's time signature (track 0's when
// there is none) at DefaultTempo, counted from time 0, until the bar lines cover the notes. Returns 1.
uint32_t DLDefaultBarLines(uint32_t fromIndex, uint32_t flags);

// Appends bar lines to the current track from fromIndex at the last bar's length (2.0 s from the start
// time without bar lines) until they cover the notes. Returns the last DLBarLinesValid result.
uint32_t DLExtendBarsAtLastLength(uint32_t fromIndex);
