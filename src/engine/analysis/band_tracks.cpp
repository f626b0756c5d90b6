// Band tracks (see band_tracks.h). A band group's entry h carries the band record's values: the
// phases of the two amplitude columns (values 2 and 3) and the two columns (values 4 and 5).
#include "engine/analysis/band_tracks.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "document/notes/note_record.h"
#include "engine/analysis/band_groups.h"
#include "engine/analysis/group_ids.h"
#include "engine/analysis/point_pools.h"
#include "engine/analysis/track_support.h"
#include "engine/segmentation/band_records.h"

namespace {

constexpr uint32_t kBandChannels = 8;

// A worker thread's band members of the frame whose groups are being collected.
thread_local DLBandMembers threadBandMembers;

// The tracks the band-group attachment and the judging read, indexed so that each reads only its own
// instead of every track of the block: by kind, harmonic number and band id (the tracks a group may
// continue), by group id (a continued group's other tracks), and the tracks of any kind but 1 (the band
// tracks judged each frame). Each list is in track order and holds every open track that can match,
// and maybe more (closed or reused since): the readers test every track they take as a scan of all
// tracks would, so they meet the same tracks in the same order.
struct BandTrackIndex {
    std::unordered_map<uint64_t, std::vector<uint32_t>> byKey;
    std::unordered_map<int32_t, std::vector<uint32_t>> byGroup;
    std::vector<uint32_t> band;
};

thread_local BandTrackIndex threadBandTrackIndex;

uint64_t CandidateKey(uint8_t kind, uint32_t harmonicNumber, int32_t bandId) {
    return static_cast<uint64_t>(kind) | static_cast<uint64_t>(harmonicNumber & 0xFFu) << 8 |
           static_cast<uint64_t>(static_cast<uint32_t>(bandId)) << 16;
}

// Adds track t to a list kept in track order (once).
void AddInOrder(std::vector<uint32_t>& list, uint32_t t) {
    if (list.empty() || list.back() < t) {
        list.push_back(t);
        return;
    }
    const auto at = std::lower_bound(list.begin(), list.end(), t);
    if (at == list.end() || *at != t) list.insert(at, t);
}

void IndexTrack(BandTrackIndex& index, const DLPartialTrack& track, uint32_t t) {
    AddInOrder(index.byKey[CandidateKey(track.kind, track.harmonicNumber, track.bandId)], t);
    AddInOrder(index.byGroup[track.groupId], t);
    if (track.kind != 1) AddInOrder(index.band, t);
}

// The index of the block's open tracks.
void BuildTrackIndex(const DLBlockState* state, BandTrackIndex& index) {
    index.byKey.clear();
    index.byGroup.clear();
    index.band.clear();
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        const DLPartialTrack& track = state->tracks[t];
        if ((track.flags & kTrackClosed) == 0) IndexTrack(index, track, t);
    }
}

const std::vector<uint32_t>* Listed(const BandTrackIndex& index, uint64_t key) {
    const auto at = index.byKey.find(key);
    return at == index.byKey.end() ? nullptr : &at->second;
}

bool Percussive(uint8_t kind) { return kind == 16 || kind == 17 || kind == 18 || kind == 64; }

// The last non-zero layer-0 left frequency among the first `end` points.
float LastFrequency(const DLPartialTrack& track, int32_t end) {
    for (int32_t i = end - 1; i >= 0; --i) {
        if (track.points[i].layers[0].frequency[0] != 0.0f) return track.points[i].layers[0].frequency[0];
    }
    return 0.0f;
}

void WriteBandPoints(DLPartialTrack& track, const DLHarmonicGroup& g, uint32_t h, int32_t i, int32_t oldEnd) {
    const DLSpectralPeak& entry = g.harmonics[h - 1];
    const bool has = entry.frequency != 0.0f && entry.level > 0.0f;
    const bool stereo = AnalysisChannelSlots >= 3;
    // The points before oldEnd stay as they are, so their last frequency is found once.
    const float last = has ? 0.0f : LastFrequency(track, oldEnd);
    for (int32_t k = i; k >= oldEnd; --k) {
        DLPartialPoint& p = track.points[k];
        p = DLPartialPoint{};
        p.fundamental = g.frequency;
        p.pan = entry.pan;
        if (!has) {
            p.layers[0].frequency[0] = p.layers[0].frequency[1] = last;
            continue;
        }
        DLPartialLayer& layer = p.layers[0];
        layer.phase[0] = entry.bandValues[2];
        layer.phase[1] = stereo ? entry.bandValues[3] : entry.bandValues[2];
        const bool now = k == i;
        layer.amplitude[0] = now ? entry.bandValues[4] : 0.0f;
        layer.amplitude[1] = now ? (stereo ? entry.bandValues[5] : entry.bandValues[4]) : 0.0f;
        layer.frequency[0] = layer.frequency[1] = entry.frequency;
        p.activeLayers = 1;
    }
    track.pointCount = static_cast<uint16_t>(std::max<int32_t>(track.pointCount, i + 1));
}

// Attaches band group g at frame f; false drops the rest of the channel's groups of this frame.
bool AttachBandGroup(DLBlockState* state, const DLHarmonicGroup& g, int32_t f, BandTrackIndex& index) {
    const uint8_t kind = g.kind;
    const int32_t first = static_cast<int32_t>(state->firstFrame);
    const int32_t allowed = Percussive(kind) ? 0 : state->endFrame - first;
    uint32_t s = 0;
    float best = 0.0f;
    float greatest = 0.0f;
    for (uint32_t h = 1; h <= kRecordHarmonics; ++h) {
        const DLSpectralPeak& e = g.harmonics[h - 1];
        greatest = std::max(greatest, e.level);
        if (e.frequency != 0.0f && e.level > 0.0f && e.level > best) {
            best = e.level;
            s = h;
        }
    }
    if (s == 0 || greatest < 1.0f) return true;
    const float fs = g.harmonics[s - 1].frequency;

    int32_t found = -1;
    const std::vector<uint32_t>* candidates = Listed(index, CandidateKey(kind, s, static_cast<int32_t>(g.id)));
    if ((f > first || Percussive(kind)) && state->trackCount > 0 && candidates != nullptr) {
        int32_t bestGap = allowed + 1;
        for (const uint32_t t : *candidates) {
            if (t >= state->trackCount) continue;
            const DLPartialTrack& track = state->tracks[t];
            if ((track.flags & kTrackClosed) != 0 || track.points == nullptr || track.kind != kind ||
                track.harmonicNumber != s || track.bandId != static_cast<int32_t>(g.id) || track.startFrame >= f) {
                continue;
            }
            const int32_t n = std::min<int32_t>(f - track.startFrame, track.pointCount);
            const int32_t gap = std::max<int32_t>(0, f - track.startFrame - track.pointCount);
            if (n <= 0 || gap > allowed || gap >= bestGap) continue;
            if (track.points[n - 1].layers[0].frequency[0] != fs) continue;
            found = static_cast<int32_t>(t);
            bestGap = gap;
            if (gap == 0) break;
        }
    }

    int32_t slots[kRecordHarmonics];
    for (uint32_t h = 0; h < kRecordHarmonics; ++h) slots[h] = -1;
    int32_t groupId = 0;
    if (found >= 0) {
        groupId = state->tracks[found].groupId;
        // The found track is open, so its group is listed.
        for (const uint32_t t : index.byGroup[groupId]) {
            if (t >= state->trackCount) continue;
            const DLPartialTrack& track = state->tracks[t];
            if ((track.flags & kTrackClosed) != 0 || track.groupId != groupId) continue;
            if (track.harmonicNumber >= 1 && track.harmonicNumber <= kRecordHarmonics) {
                slots[track.harmonicNumber - 1] = static_cast<int32_t>(t);
            }
        }
    } else {
        uint32_t n = 0;
        for (uint32_t t = 0; t < kMaxBlockTracks && n < kRecordHarmonics; ++t) {
            if (t >= state->trackCount || (state->tracks[t].flags & kTrackClosed) != 0) slots[n++] = static_cast<int32_t>(t);
        }
        if (n < kRecordHarmonics || !DLPoolHasFree(state, kRecordHarmonics)) return false;
        groupId = DLTakeGroupId(state);
    }

    for (uint32_t h = 1; h <= kRecordHarmonics; ++h) {
        const int32_t slot = slots[h - 1];
        if (found >= 0) {
            if (slot < 0) continue;
            DLPartialTrack& track = state->tracks[slot];
            const int32_t i = f - track.startFrame;
            if (track.pointCount > i) continue;
            if (!DLEnsurePointRoom(state, &track, static_cast<uint32_t>(i))) continue;
            WriteBandPoints(track, g, h, i, track.pointCount);
            continue;
        }
        DLPartialPoint* run = DLPoolAlloc(state, 0);
        if (run == nullptr) break;
        if (static_cast<uint32_t>(slot) >= state->trackCount) {
            for (uint32_t t = state->trackCount; t < static_cast<uint32_t>(slot); ++t) {
                DLClearTrackRecord(&state->tracks[t]);
            }
            state->trackCount = static_cast<uint32_t>(slot) + 1;
        }
        DLPartialTrack& track = state->tracks[slot];
        track = DLPartialTrack{};
        track.points = run;
        track.startFrame = static_cast<int16_t>(f);
        track.bandId = static_cast<int32_t>(g.id);
        track.groupFundamental = g.frequency;
        track.groupId = groupId;
        track.kind = kind;
        track.harmonicNumber = static_cast<uint8_t>(h);
        IndexTrack(index, track, static_cast<uint32_t>(slot));
        WriteBandPoints(track, g, h, 0, 0);
    }
    return true;
}

void JudgeBandTracks(DLBlockState* state, int32_t f, const BandTrackIndex& index) {
    const int32_t blockLength = state->endFrame - static_cast<int32_t>(state->firstFrame);
    for (const uint32_t t : index.band) {
        if (t >= state->trackCount) continue;
        DLPartialTrack& track = state->tracks[t];
        if ((track.flags & kTrackClosed) != 0 || track.kind == 1) continue;
        const int32_t allowance = Percussive(track.kind) ? 0 : blockLength;
        if (track.startFrame + track.pointCount + allowance >= f - 1) continue;
        if (track.pointCount == 0) {
            DLFreeTrack(state, &track);
        } else if (track.pointCount <= kShortRunPoints) {
            DLMoveTrackToShortPool(state, &track);
        }
    }
}

}  // namespace

void DLBuildBandTracks(DLBlockState* state) {
    if (state->groupCounts == nullptr || state->groups == nullptr) return;
    std::memset(state->groupCounts, 0, sizeof(uint16_t) * state->tableFrames);
    const int32_t first = static_cast<int32_t>(state->firstFrame);
    BandTrackIndex& index = threadBandTrackIndex;
    BuildTrackIndex(state, index);
    for (int32_t f = first; f < state->endFrame; ++f) {
        const uint32_t row = static_cast<uint32_t>(f - first);
        if (row >= state->tableFrames) break;
        DLHarmonicGroup* groups = state->groups;
        uint32_t count = 0;
        DLBandRecord* entries = DLBandRingFrame(state, f, &count);
        // The frame's records of each band, found once for the channels.
        DLBandMembers& members = threadBandMembers;
        if (entries != nullptr && count > 0) DLFindBandMembers(entries, count, &members);
        for (uint32_t c = 0; c < kBandChannels; ++c) {
            uint16_t groupCount = 0;
            if (entries != nullptr && count > 0) {
                DLCollectBandGroups(state->run, entries, count, groups, &groupCount, c, members);
            }
            state->groupCounts[row] = groupCount;
            for (uint32_t i = 0; i < groupCount; ++i) {
                if (!AttachBandGroup(state, groups[i], f, index)) break;
            }
        }
        JudgeBandTracks(state, f, index);
    }
}
