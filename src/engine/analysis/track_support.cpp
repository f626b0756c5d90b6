// Helpers shared by grouping, refinement and the slice store (see track_support.h).
#include "engine/analysis/track_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/tracks/track_table.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/partial_track_records.h"
#include "engine/analysis/point_pools.h"

namespace {

// Gives the later analysis steps their common track operations: pitch tolerances in Hz, amplitude
// sums over a group, point storage and length checks. A semitone tolerance is snapped to this
// ascending table before it becomes a window. For sums, DLGroupTrackIndex lists the tracks once,
// and its spans are passed to DLGroupAmplitudeAtFrame. The storage functions keep a track's
// points, pointCount and pool run consistent, taking the new run before giving up the old one.
// Durations become frame counts through the current track's time step.
constexpr float kSemitoneSteps[19] = {0.0078125f, 0.0625f, 0.0833333f, 0.125f, 0.1666667f, 0.25f, 0.3333333f,
                                      0.45f,      0.5f,    0.6666667f, 0.75f,  1.0f,       1.5f,  2.0f,
                                      3.0f,       4.0f,    6.0f,       8.0f,   12.0f};

uint32_t NearestStep(float semitones) {
    if (semitones <= kSemitoneSteps[0]) return 0;
    uint32_t best = 0;
    float bestDistance = std::fabs(semitones - kSemitoneSteps[0]);
    for (uint32_t i = 1; i < 19; ++i) {
        const float d = std::fabs(semitones - kSemitoneSteps[i]);
        // The strict comparison keeps the lower step on a tie: 1.25 lies equally far from 1.0 and
        // 1.5 and gives 1.0. Anything above 12 ends at the last step.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

uint32_t DLKindHarmonicCount(uint8_t kind) {
    if (kind < 192) return kRecordHarmonics;
    // An entry of kind 0 ends the table early. The band's count is capped at kRecordHarmonics, the
    // length of the per-harmonic arrays.
    for (uint32_t i = 0; i < kMaxBandTableEntries && DLBandTable.entries[i].kind != 0; ++i) {
        if (DLBandTable.entries[i].kind == kind) {
            return std::min<uint32_t>(kRecordHarmonics, static_cast<uint32_t>(DLBandTable.entries[i].binCount));
        }
    }
    return 0;
}

void DLSemitoneWindow(float f, float semitones, float floor, float* below, float* above) {
    // The results are distances from f, not frequencies, and the upper one is wider. For 440 Hz
    // and 1.2 semitones the step is 1.0, which gives about 24.7 Hz below and 26.2 Hz above.
    const double s = kSemitoneSteps[NearestStep(semitones)];
    const double up = std::pow(2.0, s / 12.0) - 1.0;
    const double down = 1.0 - std::pow(2.0, -s / 12.0);
    *below = std::max(floor, static_cast<float>(f * down));
    *above = std::max(floor, static_cast<float>(f * up));
}

bool DLWithinPitchWindow(float f1, float f2, float semitones, float floor) {
    float below = 0.0f;
    float above = 0.0f;
    DLSemitoneWindow(f1, semitones, floor < 0.0f ? 6.0f : floor, &below, &above);
    // The window belongs to f1, so swapping the frequencies can change the answer. With a step of
    // 1 semitone and a floor of 6, 440 to 466 passes (26 < 26.2), but 466 to 440 passes only
    // because its own lower window is 26.2 Hz too.
    if (f2 > f1) return f2 - f1 < above;
    return f1 - f2 < below;
}

namespace {

// Adds track's layer-0 amplitude at frame to sum (and at its harmonic number to perHarmonic); the track
// is one of the group's.
void AddGroupPoint(const DLPartialTrack& track, int32_t frame, float* perHarmonic, bool usableOnly, float* sum) {
    const int32_t index = frame - track.startFrame;
    // A track released by DLFreeTrack has a pointCount of 0, so this test also drops freed tracks
    // that an older listing still names, before their null points are read.
    if (index < 0 || index >= track.pointCount) return;
    const DLPartialPoint& point = track.points[index];
    if (usableOnly && (point.flags & kPointInterpolated) != 0) return;
    const float a = DLLayerAmplitude(&point, 0);
    *sum += a;
    // A harmonic number outside 1 to kRecordHarmonics still counts in the sum but has no slot of
    // its own.
    if (perHarmonic != nullptr && track.harmonicNumber >= 1 && track.harmonicNumber <= kRecordHarmonics) {
        perHarmonic[track.harmonicNumber - 1] += a;
    }
}

}  // namespace

void DLGroupTrackIndex::List(const DLPartialTrack* tracks, uint32_t count, bool withoutPoints) {
    // One key buffer per thread: it keeps its capacity between calls, and workers do not share it.
    thread_local std::vector<uint64_t> keys;
    keys.clear();
    for (uint32_t t = 0; t < count; ++t) {
        const DLPartialTrack& track = tracks[t];
        if ((track.flags & kTrackClosed) == 0 && (withoutPoints || track.points != nullptr)) {
            // The group id with its sign bit flipped sorts as an unsigned number in the id's order.
            const uint64_t group = static_cast<uint32_t>(track.groupId) ^ 0x80000000u;
            // Group in the upper half and table index in the lower, so one plain sort orders by
            // group and then by track. Group -1 becomes 0x7FFFFFFF and group 0 becomes 0x80000000,
            // which puts -1 first.
            keys.push_back(group << 32 | t);
        }
    }
    std::sort(keys.begin(), keys.end());
    groups_.resize(keys.size());
    tracks_.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        groups_[i] = static_cast<int32_t>(static_cast<uint32_t>(keys[i] >> 32) ^ 0x80000000u);
        tracks_[i] = static_cast<uint32_t>(keys[i]);
    }
}

void DLGroupTrackIndex::Add(int32_t groupId, uint32_t track) {
    const auto first = std::lower_bound(groups_.begin(), groups_.end(), groupId);
    const auto last = std::upper_bound(first, groups_.end(), groupId);
    const auto from = tracks_.begin() + (first - groups_.begin());
    const auto to = tracks_.begin() + (last - groups_.begin());
    const auto at = std::lower_bound(from, to, track);
    // A track already listed for this group is not entered twice, so its amplitude cannot be
    // summed twice.
    if (at != to && *at == track) return;
    // The two vectors are parallel and need the insertion at the same position. This one goes
    // first because inserting into tracks_ invalidates the iterator the position comes from.
    groups_.insert(groups_.begin() + (at - tracks_.begin()), groupId);
    tracks_.insert(at, track);
}

std::span<const uint32_t> DLGroupTrackIndex::Of(int32_t groupId) const {
    // Relies on groups_ being sorted, which List and Add maintain. An unknown group gives an empty
    // span.
    const auto range = std::equal_range(groups_.begin(), groups_.end(), groupId);
    const size_t first = static_cast<size_t>(range.first - groups_.begin());
    return {tracks_.data() + first, static_cast<size_t>(range.second - range.first)};
}

float DLGroupAmplitudeAtFrame(const DLPartialTrack* tracks, std::span<const uint32_t> members, int32_t frame,
                              float* perHarmonic, bool usableOnly) {
    if (perHarmonic != nullptr) std::memset(perHarmonic, 0, sizeof(float) * kRecordHarmonics);
    float sum = 0.0f;
    for (const uint32_t t : members) AddGroupPoint(tracks[t], frame, perHarmonic, usableOnly, &sum);
    return sum;
}

uint32_t DLPointRunCapacity(const DLBlockState* state, const DLPartialPoint* run) {
    if (DLInShortPool(state, run)) return kShortRunPoints;
    return state->longPool.slotLength;
}

bool DLMoveTrackToShortPool(DLBlockState* state, DLPartialTrack* track) {
    if (DLInShortPool(state, track->points)) return true;
    // Taken before the old run is released, so a failure leaves the track as it was.
    DLPartialPoint* run = DLPoolAlloc(state, kShortRunPoints);
    if (run == nullptr) return false;
    // Points past kShortRunPoints are dropped and pointCount is lowered to match, so a longer
    // track loses its tail here.
    const uint32_t keep = std::min<uint32_t>(track->pointCount, kShortRunPoints);
    if (track->points != nullptr && keep > 0) std::memcpy(run, track->points, sizeof(DLPartialPoint) * keep);
    DLPoolFree(state, track->points);
    track->points = run;
    track->pointCount = static_cast<uint16_t>(keep);
    return true;
}

bool DLEnsurePointRoom(DLBlockState* state, DLPartialTrack* track, uint32_t index) {
    if (track->points != nullptr && index < DLPointRunCapacity(state, track->points)) return true;
    // Tested before a run is taken, so an index that can never fit does not use up a pool slot.
    if (index >= state->longPool.slotLength) return false;
    DLPartialPoint* run = DLPoolAlloc(state, 0);
    if (run == nullptr) return false;
    if (track->points != nullptr && track->pointCount > 0) {
        // Only the existing points are copied and pointCount stays the same; the caller has to
        // write the new point and raise the count.
        std::memcpy(run, track->points, sizeof(DLPartialPoint) * track->pointCount);
    }
    DLPoolFree(state, track->points);
    track->points = run;
    return true;
}

void DLClearTrackRecord(DLPartialTrack* track) {
    *track = DLPartialTrack{};
    // The run pointer is simply overwritten, so a track that still owns a run must go through
    // DLFreeTrack instead.
    track->flags = kTrackClosed;
}

void DLFreeTrack(DLBlockState* state, DLPartialTrack* track) {
    if (track->points != nullptr) DLPoolFree(state, track->points);
    // Cleared together with the count, so no reader can reach the returned run through this
    // record. The other fields, such as groupId, keep their old values, and kTrackClosed marks
    // them as stale.
    track->points = nullptr;
    track->pointCount = 0;
    track->flags = kTrackClosed;
}

float DLAmplitudePower(float a) { return std::pow(a, 1.6609640475208238f); }

uint32_t DLFramesForSeconds(double seconds) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->timeStep <= 0.0) return 1;
    // Adding 0.5 before truncation rounds to the nearest frame: 0.035 s at a step of 0.02 s gives
    // trunc(2.25) = 2. A span far shorter than one step still gives 1.
    return std::max<uint32_t>(1, static_cast<uint32_t>(seconds / track->timeStep + 0.5));
}

uint32_t DLShortSmoothFrames() { return DLFramesForSeconds(0.035); }

float DLPointStrengthFloor(uint32_t n, float value) {
    // The floor falls with the harmonic number: 0.5 for harmonic 1 and 0.1 for harmonic 5. An n of
    // 0 is treated as 1, which avoids a division by zero.
    return std::max(value, 0.5f / static_cast<float>(std::max<uint32_t>(1, n)));
}

float DLTrackFundamentalAt(const DLPartialTrack* track, uint32_t index) {
    if (track == nullptr || track->points == nullptr || index >= track->pointCount) return 0.0f;
    return track->points[index].fundamental;
}

bool DLTrackIsUsable(const DLRunSettings& run, const DLPartialTrack* track) {
    return DLTrackHasEnoughPoints(track, DLMinTrackFrames(run, track->kind, -1, track->groupFundamental)) != 0;
}

bool DLTrackIsKeptAtBlockEnd(const DLBlockState* state, const DLPartialTrack* track) {
    const uint32_t minimum = DLMinTrackFrames(state->run, track->kind, -1, track->groupFundamental);
    if (DLTrackHasEnoughPoints(track, minimum) != 0) return true;
    if (track->points == nullptr || track->pointCount == 0) return false;
    const int64_t measuredEnd = static_cast<int64_t>(state->endFrame) + DLLookaheadFrames - 1;
    // Start plus count is one past the track's last frame. With an end frame of 1000, a look-ahead
    // of 8 and a minimum of 10, a track from 995 needs 12 points to reach 1007, and 995 + 10 >
    // 1000 shows that it began late enough. With 11 points it stopped early and is not kept.
    return static_cast<int64_t>(track->startFrame) + track->pointCount >= measuredEnd &&
           static_cast<int64_t>(track->startFrame) + minimum > state->endFrame;
}
