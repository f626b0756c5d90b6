// Onset splitting (see onset_splitting.h). The frame lists name tracks by index, so a split only
// rewrites list entries; runs come from the block state's long pool.
#include "engine/analysis/onset_splitting.h"

#include <algorithm>
#include <cstring>

#include "document/tracks/track_table.h"
#include "engine/analysis/group_ids.h"
#include "engine/analysis/partial_track_records.h"
#include "engine/analysis/point_pools.h"

namespace {

constexpr uint8_t kPointMark = 0x01;

bool NeverSplit(uint8_t kind) { return kind == 1 || kind == 16 || kind == 17 || kind == 18 || kind == 64; }

// Which tracks a walk splits: the other kinds (save the event kinds), or the harmonic tracks.
bool Splittable(uint8_t kind, bool harmonic) { return harmonic ? kind == 1 : !NeverSplit(kind); }

bool TrackInUse(const DLBlockState* state, uint32_t index) {
    return index < state->trackCount && (state->tracks[index].flags & kTrackClosed) == 0;
}

uint32_t MinimumAgeFrames() {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || !(track->timeStep > 0.0)) return 1;
    return std::max<uint32_t>(1, static_cast<uint32_t>(0.05 / track->timeStep + 0.5));
}

// Reserves one record per harmonic number: free records in index order, then new ones after the last
// in use. False when the records in use would reach kMaxBlockTracks.
bool ReserveRecords(const DLBlockState* state, uint32_t reserved[kRecordHarmonics]) {
    uint32_t found = 0;
    for (uint32_t i = 0; i < state->trackCount && found < kRecordHarmonics; ++i) {
        if ((state->tracks[i].flags & kTrackClosed) != 0) reserved[found++] = i;
    }
    for (uint32_t next = state->trackCount; found < kRecordHarmonics; ++next) {
        if (next + 1 >= kMaxBlockTracks) return false;
        reserved[found++] = next;
    }
    return true;
}

// Splits the note groupId at frame f of the lists: tracks of the note listed in the frame are cut,
// and the frame lists from f on are pointed at the new tracks.
void SplitNote(DLBlockState* state, DLFrameLists* lists, int32_t groupId, uint32_t f) {
    uint32_t reserved[kRecordHarmonics];
    if (!ReserveRecords(state, reserved)) return;
    const uint32_t countBefore = state->trackCount;
    const int32_t newId = DLTakeGroupId(state);
    // The new track of each harmonic number (index + 1), or -1.
    int64_t made[kRecordHarmonics];
    std::fill(made, made + kRecordHarmonics, -1);
    int64_t latestEnd = f;

    const DLFrameListEntry* row = lists->entries + static_cast<size_t>(f) * kMaxFrameListEntries;
    const uint32_t count = std::min(lists->counts[f], kMaxFrameListEntries);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = row[i].track;
        if (!TrackInUse(state, index) || state->tracks[index].groupId != groupId) continue;
        DLPartialTrack& old = state->tracks[index];
        const uint32_t h = old.harmonicNumber;
        // One new track per harmonic number: a second track of the same number stays whole.
        if (h < 1 || h > kRecordHarmonics || made[h - 1] >= 0) continue;
        const int64_t off = static_cast<int64_t>(f) - old.startFrame;
        if (off <= 0 || off >= old.pointCount) continue;
        DLPartialPoint* run = DLPoolAlloc(state, 0);
        if (run == nullptr) continue;  // the reserved record stays free
        const uint32_t target = reserved[h - 1];
        DLPartialTrack copy = old;
        copy.points = run;
        copy.startFrame = static_cast<int16_t>(f);
        copy.pointCount = static_cast<uint16_t>(old.pointCount - off);
        copy.groupId = newId;
        DLPoolPrepareRun(state, run, copy.pointCount);
        std::memcpy(run, old.points + off, sizeof(DLPartialPoint) * copy.pointCount);
        old.pointCount = static_cast<uint16_t>(off);
        state->tracks[target] = copy;
        state->trackCount = std::max(state->trackCount, target + 1);
        made[h - 1] = target;
        latestEnd = std::max<int64_t>(latestEnd, static_cast<int64_t>(f) + copy.pointCount);
    }
    // A new record left unused but now inside the list (a later one was used) is a free record.
    for (uint32_t h = 0; h < kRecordHarmonics; ++h) {
        const uint32_t index = reserved[h];
        if (made[h] >= 0 || index < countBefore || index >= state->trackCount) continue;
        state->tracks[index] = DLPartialTrack{};
        state->tracks[index].flags = kTrackClosed;
    }

    for (int64_t g = f; g < latestEnd && g < static_cast<int64_t>(lists->frames); ++g) {
        DLFrameListEntry* entries = lists->entries + static_cast<size_t>(g) * kMaxFrameListEntries;
        const uint32_t n = std::min(lists->counts[g], kMaxFrameListEntries);
        bool replacedAny = false;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t index = entries[i].track;
            const bool ofOldNote = TrackInUse(state, index) && state->tracks[index].groupId == groupId;
            const uint32_t h = ofOldNote ? state->tracks[index].harmonicNumber : 0;
            const bool moved = ofOldNote && h >= 1 && h <= kRecordHarmonics && made[h - 1] >= 0;
            if (!moved) {
                // The note's entries sit together in a frame's list: past them nothing is left to move.
                if (replacedAny) break;
                continue;
            }
            entries[i].track = static_cast<uint32_t>(made[h - 1]);
            entries[i].point = static_cast<uint32_t>(g - f);
            replacedAny = true;
        }
    }
}

}  // namespace

bool DLIsOnsetChange(float prev, float sum) {
    const bool rise = sum > std::max(kOnsetRiseFloor, prev * kOnsetRiseRatio);
    const bool fall = prev > kOnsetFallFloor && sum < prev * kOnsetFallRatio;
    return rise || fall;
}

namespace {

// The onset walk of both splits: harmonic picks the kind-1 tracks and the harmonic rise test.
void SplitAtOnsets(DLBlockState* state, int32_t firstFrame, int32_t endFrame, bool harmonic) {
    DLFrameLists* lists = state->frameLists;
    if (lists == nullptr || state->tracks == nullptr) return;
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        DLPartialTrack& track = state->tracks[t];
        if ((track.flags & kTrackClosed) != 0 || (track.kind == 1) != harmonic || track.points == nullptr) continue;
        for (uint32_t p = 0; p < track.pointCount; ++p) track.points[p].flags &= static_cast<uint8_t>(~kPointMark);
    }
    const int64_t minimumAge = MinimumAgeFrames();
    const int64_t from = std::max(0, firstFrame);
    const int64_t to = std::min<int64_t>(endFrame, lists->frames);
    for (int64_t f = from; f < to; ++f) {
        DLFrameListEntry* row = lists->entries + static_cast<size_t>(f) * kMaxFrameListEntries;
        const uint32_t count = std::min(lists->counts[f], kMaxFrameListEntries);
        for (uint32_t i = 0; i < count; ++i) {
            if (!TrackInUse(state, row[i].track)) continue;
            DLPartialTrack& track = state->tracks[row[i].track];
            if (row[i].point >= track.pointCount || !Splittable(track.kind, harmonic)) continue;
            if ((track.points[row[i].point].flags & kPointMark) != 0) continue;
            const int32_t groupId = track.groupId;

            float sum = 0.0f;
            for (uint32_t j = i; j < count; ++j) {
                if (!TrackInUse(state, row[j].track)) continue;
                const DLPartialTrack& other = state->tracks[row[j].track];
                if (other.groupId != groupId || row[j].point >= other.pointCount) continue;
                sum += DLLayerAmplitude(&other.points[row[j].point], 0);
            }
            for (uint32_t j = 0; j < count; ++j) {
                if (!TrackInUse(state, row[j].track)) continue;
                DLPartialTrack& other = state->tracks[row[j].track];
                if (other.groupId != groupId || row[j].point >= other.pointCount) continue;
                other.points[row[j].point].strength = sum;
                other.points[row[j].point].flags |= kPointMark;
            }

            const int64_t off = f - track.startFrame;
            if (off <= minimumAge || off > track.pointCount) continue;
            const DLPartialPoint& before = track.points[off - 1];
            const bool prevKnown = (before.flags & kPointMark) != 0;
            const float prev = prevKnown ? before.strength : 0.0f;
            // A harmonic rise is judged against a frame the walk has summed: a note that was already
            // sounding before the first frame walked is not taken for a new one there.
            const bool change =
                harmonic ? prevKnown && sum > prev * kHarmonicOnsetRiseRatio : DLIsOnsetChange(prev, sum);
            if (!change || !DLPoolHasFree(state, kSplitRunsNeeded)) continue;
            SplitNote(state, lists, groupId, static_cast<uint32_t>(f));
        }
    }
}

}  // namespace

void DLSplitTracksAtOnsets(DLBlockState* state, int32_t firstFrame, int32_t endFrame) {
    SplitAtOnsets(state, firstFrame, endFrame, false);
}

void DLSplitHarmonicTracksAtOnsets(DLBlockState* state) {
    const DLFrameLists* lists = state->frameLists;
    if (lists == nullptr) return;
    SplitAtOnsets(state, static_cast<int32_t>(state->firstFrame), static_cast<int32_t>(lists->frames), true);
}
