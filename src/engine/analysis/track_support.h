// Small helpers that harmonic grouping, track refinement and the slice store share: the harmonic count
// of a group kind, the semitone windows of pitch matching, a note's summed amplitude at a frame, the
// capacity of a point run and the move of a short track into the short pool, freeing a track record,
// frame counts of the current track's time step and the point-strength floor. They work on one
// worker's block state (no lock) and read the band table and the current track's time step, which do
// not change while workers run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/block_state.h"

// Strength of a point that grouping filled in (a gap or a harmonic the group lacked).
constexpr float kFilledPointStrength = 1.0e8f;
// Point flags beyond kPointInterpolated and kPointLowContinuity.
constexpr uint8_t kPointReestimated = 0x01;
constexpr uint8_t kPointOnset = 0x04;
constexpr uint8_t kPointBelowBackground = 0x08;
constexpr uint8_t kPointConsumed = 0x10;
constexpr uint8_t kPointFinal = 0x40;
// Track flag: the track was seen in the current pass (grouping's judging, the slice collection).
constexpr uint8_t kTrackMarked = 0x02;
// A layer amplitude below this counts as empty.
constexpr float kEmptyLevel = 62.0f;

// Harmonics a group of this kind holds: 48 below kind 192; for a band kind the band's bin count from
// the band table, 0 when there is no such band.
uint32_t DLKindHarmonicCount(uint8_t kind);

// The window around f for a pitch step near `semitones`: the table step nearest to it is picked (at or
// below 0.0078125 the first, of two equally near the lower), and *below = max(floor, f x (1 - 2^(-s /
// 12))), *above = max(floor, f x (2^(s / 12) - 1)) for that step s.
void DLSemitoneWindow(float f, float semitones, float floor, float* below, float* above);

// Whether f2 lies within the semitone window of f1: |f2 - f1| < above when f2 > f1, else < below
// (floor 6.0 when the floor given is negative).
bool DLWithinPitchWindow(float f1, float f2, float semitones, float floor);

// The tracks of every group (not free, with points), each group's in table order, listed in one scan
// of the block's tracks: a frame's groups look up the same notes' tracks again and again, and a scan per
// look-up costs the whole track table. The listing stands for the tracks as they were when listed, plus
// the tracks Add was told of since (a track freed or closed meanwhile is not taken out).
class DLGroupTrackIndex {
public:
    // withoutPoints: tracks that hold no point run are listed too.
    void List(const DLPartialTrack* tracks, uint32_t count, bool withoutPoints = false);
    // A track that joined group groupId after the listing.
    void Add(int32_t groupId, uint32_t track);
    // The group's tracks, in table order; valid until the next List or Add.
    std::span<const uint32_t> Of(int32_t groupId) const;

private:
    std::vector<int32_t> groups_;   // ascending; one entry per listed track
    std::vector<uint32_t> tracks_;  // the track of each entry, ascending within a group
};

// The summed layer-0 amplitude at `frame` of a group's tracks (members, from DLGroupTrackIndex while
// the tracks stay as they are); with perHarmonic (48 entries, zeroed here) each
// amplitude is also added at its harmonic number; usableOnly leaves out interpolated points.
float DLGroupAmplitudeAtFrame(const DLPartialTrack* tracks, std::span<const uint32_t> members, int32_t frame,
                              float* perHarmonic, bool usableOnly);

// Points a run can hold: kShortRunPoints for a run of the short pool, else the long pool's run length.
uint32_t DLPointRunCapacity(const DLBlockState* state, const DLPartialPoint* run);

// Moves a track into a 32-point run of the short pool (its first 32 points copied, the long run given
// back). True when it already lies there or was moved; false (unchanged) when no short run is free.
bool DLMoveTrackToShortPool(DLBlockState* state, DLPartialTrack* track);

// Makes room for point index `index` of a track: a short run that is too small is exchanged for a long
// run holding the same points. False (unchanged) when index lies beyond even a long run or no long run
// is free.
bool DLEnsurePointRoom(DLBlockState* state, DLPartialTrack* track, uint32_t index);

// Clears a track record and marks it free (it holds no run).
void DLClearTrackRecord(DLPartialTrack* track);

// Frees a track record: its run goes back to its pool and the record is marked free.
void DLFreeTrack(DLBlockState* state, DLPartialTrack* track);

// a^1.6609640475208238 (the expansion exponent), for amplitude sums and differences.
float DLAmplitudePower(float a);

// max(1, trunc(seconds / time step + 0.5)) for the current track; 1 without a time step.
uint32_t DLFramesForSeconds(double seconds);

// The larger of the two 35 ms frame counts: max(1, trunc(0.035 s / time step + 0.5)).
uint32_t DLShortSmoothFrames();

// max(value, 0.5 / n): the strength a point of harmonic n keeps at the least.
float DLPointStrengthFloor(uint32_t n, float value);

// The fundamental of the track's point with that index (0 outside the track).
float DLTrackFundamentalAt(const DLPartialTrack* track, uint32_t index);

// The minimum number of usable points a track needs (DLMinTrackFrames of its kind and group
// fundamental, in the given run) and whether it has them.
bool DLTrackIsUsable(const DLRunSettings& run, const DLPartialTrack* track);
// Whether a block keeps a track for its slices and hands it on: it is usable, or it runs to the last
// frame the block measures (its end frame + DLLookaheadFrames - 2) and began fewer than the minimum's
// frames before the block's end frame. Such a track began in the block's last frames: the block has
// not seen enough of it to judge it (its first points, at a stroke, often do not count), and the next
// block, which goes on with it, does.
bool DLTrackIsKeptAtBlockEnd(const DLBlockState* state, const DLPartialTrack* track);
