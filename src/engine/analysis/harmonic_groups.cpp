// Harmonic grouping (see harmonic_groups.h).
#include "engine/analysis/harmonic_groups.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "document/notes/note_record.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/block_handover.h"
#include "engine/analysis/block_tables.h"
#include "engine/analysis/candidate_state.h"
#include "engine/analysis/fundamental_selection.h"
#include "engine/analysis/group_continuation.h"
#include "engine/analysis/group_ids.h"
#include "engine/analysis/point_pools.h"
#include "engine/analysis/track_support.h"

namespace {

// The groups of the frames a block selected before its predecessor handed on its open tracks, frame
// after frame, each frame's groups one after the other, holding only what attaching a group reads (the
// fields DLAttachGroup and the order of a frame's groups use: keep CopyAttached in step with them), a
// thirtieth of a whole group.
class GroupsAhead {
public:
    void Start(uint32_t frames) {
        starts_.assign(1, 0);
        starts_.reserve(static_cast<size_t>(frames) + 1);
    }
    // Keeps the next frame's groups.
    void Keep(const DLHarmonicGroup* groups, uint16_t count) {
        for (uint32_t i = 0; i < count; ++i) CopyAttached(groups[i], kept_.emplace_back());
        starts_.push_back(kept_.size());
    }
    // Frame i's groups (of the frames kept, in their order) as groups again; returns their count.
    uint16_t Frame(uint32_t i, std::vector<DLHarmonicGroup>* out) const {
        const size_t count = starts_[i + 1] - starts_[i];
        out->assign(count, DLHarmonicGroup{});
        for (size_t j = 0; j < count; ++j) CopyAttached(kept_[starts_[i] + j], (*out)[j]);
        return static_cast<uint16_t>(count);
    }

private:
    struct KeptHarmonic {
        float frequency;
        float level;
        float pitch;
    };
    struct Kept {
        float frequency;
        float inharmonicity;
        float level;
        uint32_t id;
        int16_t pan;
        uint8_t kind;
        uint8_t continuityCount;
        KeptHarmonic harmonics[kRecordHarmonics];
    };
    // Copies what attaching reads from a group to its kept copy, or back.
    template <typename From, typename To>
    static void CopyAttached(const From& from, To& to) {
        to.frequency = from.frequency;
        to.inharmonicity = from.inharmonicity;
        to.level = from.level;
        to.id = from.id;
        to.pan = from.pan;
        to.kind = from.kind;
        to.continuityCount = from.continuityCount;
        for (uint32_t h = 0; h < kRecordHarmonics; ++h) {
            to.harmonics[h].frequency = from.harmonics[h].frequency;
            to.harmonics[h].level = from.harmonics[h].level;
            to.harmonics[h].pitch = from.harmonics[h].pitch;
        }
    }
    std::vector<Kept> kept_;
    std::vector<size_t> starts_;
};

// Harmonics of a new note stop at the first one above this frequency.
constexpr float kHighestNewHarmonic = 16000.0f;

// Finds `needed` track records for a new note: free records first, then records after the list's end.
bool FindFreeRecords(const DLBlockState* state, uint32_t needed, std::vector<uint32_t>& out) {
    out.clear();
    for (uint32_t t = 0; t < state->trackCount && out.size() < needed; ++t) {
        if ((state->tracks[t].flags & kTrackClosed) != 0) out.push_back(t);
    }
    for (uint32_t t = state->trackCount; t < kMaxBlockTracks && out.size() < needed; ++t) out.push_back(t);
    return out.size() >= needed;
}

void ClaimRecord(DLBlockState* state, uint32_t index) {
    if (index >= state->trackCount) {
        for (uint32_t t = state->trackCount; t < index; ++t) DLClearTrackRecord(&state->tracks[t]);
        state->trackCount = index + 1;
    }
}

bool StartTrack(DLBlockState* state, uint32_t index, const DLHarmonicGroup& g, int32_t groupId, int32_t f,
                uint32_t n) {
    DLPartialPoint* run = DLPoolAlloc(state, 0);
    if (run == nullptr) return false;
    ClaimRecord(state, index);
    DLPartialTrack& track = state->tracks[index];
    track = DLPartialTrack{};
    track.points = run;
    track.startFrame = static_cast<int16_t>(f);
    track.groupId = groupId;
    track.bandId = g.kind == 1 ? 0 : static_cast<int32_t>(g.id);
    track.groupFundamental = g.frequency;
    track.kind = g.kind;
    track.harmonicNumber = static_cast<uint8_t>(n);
    return true;
}

// Writes the points of track (harmonic n of g) from frame f back to its old end.
void WritePoints(DLBlockState* state, DLPartialTrack& track, const DLHarmonicGroup& g, uint32_t n, int32_t f,
                 float cost) {
    const int32_t i = f - track.startFrame;
    const int32_t oldEnd = track.pointCount;
    if (i < oldEnd || i < 0 || static_cast<uint32_t>(i) >= DLPointRunCapacity(state, track.points)) return;
    const DLSpectralPeak& peak = g.harmonics[n - 1];
    const bool has = peak.frequency != 0.0f;
    const float fAt = DLHarmonicFrequency(g.kind, static_cast<float>(n), 0.0f, g.frequency);
    const bool firstPoint = oldEnd == 0;
    const DLPartialPoint* last = oldEnd > 0 ? &track.points[oldEnd - 1] : nullptr;
    for (int32_t k = i; k >= oldEnd; --k) {
        DLPartialPoint& p = track.points[k];
        p = DLPartialPoint{};
        if (k == i && has) {
            p.layers[0].amplitude[0] = p.layers[0].amplitude[1] = peak.level;
            p.layers[0].frequency[0] = p.layers[0].frequency[1] = fAt;
            p.fundamental = g.frequency;
            p.pan = g.pan;
            p.strength = cost;
            p.activeLayers = 1;
            if (g.continuityCount < 2) p.flags |= kPointLowContinuity;
            continue;
        }
        if (last != nullptr && has) {
            const float w = static_cast<float>(k - (oldEnd - 1)) / static_cast<float>(i - (oldEnd - 1));
            p.layers[0].frequency[0] = last->layers[0].frequency[0] + w * (fAt - last->layers[0].frequency[0]);
            p.fundamental = last->fundamental + w * (g.frequency - last->fundamental);
            const float pan = static_cast<float>(last->pan) + w * static_cast<float>(g.pan - last->pan);
            p.pan = static_cast<int16_t>(std::clamp(pan, -32767.0f, 32767.0f));
        } else {
            p.layers[0].frequency[0] = fAt;
            p.fundamental = g.frequency;
            p.pan = g.pan;
        }
        p.layers[0].frequency[1] = p.layers[0].frequency[0];
        p.strength = kFilledPointStrength;
        p.flags |= kPointInterpolated;
        if (p.layers[0].frequency[0] < 250.0f &&
            DLBackgroundLevelAt(state, track.startFrame + k, p.layers[0].frequency[0], p.pan, 253, 0) > 0.0f) {
            p.flags |= kPointBelowBackground;
        }
    }
    track.pointCount = static_cast<uint16_t>(i + 1);
    if (firstPoint && track.startFrame >= static_cast<int32_t>(state->firstFrame)) {
        const float a = track.points[i].layers[0].amplitude[0];
        track.inharmonicitySum += g.inharmonicity * a;
        track.inharmonicity += a;
    }
}

// Slots of a continued note: the note's last track of each harmonic number (-1 none). Makes room for
// the frame's point in every one of them; false when a track cannot grow.
bool ContinuedSlots(DLBlockState* state, int32_t groupId, int32_t f, int32_t slots[kRecordHarmonics]) {
    for (uint32_t h = 0; h < kRecordHarmonics; ++h) slots[h] = -1;
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        const DLPartialTrack& track = state->tracks[t];
        if ((track.flags & kTrackClosed) != 0 || track.groupId != groupId) continue;
        if (track.harmonicNumber >= 1 && track.harmonicNumber <= kRecordHarmonics) {
            slots[track.harmonicNumber - 1] = static_cast<int32_t>(t);
        }
    }
    // A track never takes a point beyond its run: a short run is exchanged for a long one first.
    for (uint32_t h = 0; h < kRecordHarmonics; ++h) {
        if (slots[h] < 0) continue;
        DLPartialTrack& track = state->tracks[slots[h]];
        const int32_t index = f - track.startFrame;
        if (index < 0) continue;
        if (!DLEnsurePointRoom(state, &track, static_cast<uint32_t>(index))) return false;
    }
    return true;
}

// The median fundamental of a track's points up to index `last`, over at most 16 of them: the pitch a
// note held before the few frames a change of tone blurs.
float SettledFundamental(const DLPartialTrack& track, int32_t last) {
    float values[16];
    int32_t n = 0;
    for (int32_t i = last; i >= 0 && n < 16; --i) values[n++] = track.points[i].fundamental;
    if (n == 0) return 0.0f;
    std::nth_element(values, values + n / 2, values + n);
    return values[n / 2];
}

bool StrongestHarmonic(const DLHarmonicGroup& g, uint32_t harmonics, uint32_t* s) {
    bool found = false;
    float level = 0.0f;
    for (uint32_t h = 1; h <= harmonics; ++h) {
        if (g.harmonics[h - 1].frequency == 0.0f) continue;
        if (!found || g.harmonics[h - 1].level > level) {
            *s = h;
            level = g.harmonics[h - 1].level;
            found = true;
        }
    }
    return found;
}

// Attaches a frame's groups, strongest first. A group that continues a note takes the note's point at
// the frame from a group of the frame that continued it before at a higher cost (the note is cut back
// to the later group's point). The group put out is attached again without that note when its pitch
// lies farther than the later group's from the note's settled pitch (the median of its last 16 points
// up to the one continued), and not within half a semitone of the later group's: a tone struck while
// another fades under it, whose window still hears the fading tone near the old note's pitch; the
// fading tone's group goes on with the old note and the new tone starts its own. Otherwise the group
// put out is the note's own tone and stays left out. A note whose final point at the frame, handed on
// by the previous block, stands for one of the frame's groups is held: no weaker group of the frame
// continues it (one that would, a few semitones off, cut the note back and take its frame from the
// tone the point stands for, a ghost of a fading tone's window taking over a note struck at the
// previous block's end). Stops when the track list or the long pool is full.
void AttachFrameGroups(DLBlockState* state, const DLHarmonicGroup* groups, const std::vector<uint32_t>& order,
                       int32_t f, std::vector<DLContinuedNote>* notes) {
    const size_t count = order.empty() ? 0 : *std::max_element(order.begin(), order.end()) + 1;
    notes->assign(count, DLContinuedNote{});
    std::vector<bool> redone(count, false);
    std::vector<std::pair<uint32_t, int32_t>> again;  // a group put out, the note it lost
    std::vector<int32_t> held;
    thread_local DLGroupTrackIndex listed;
    listed.List(state->tracks, state->trackCount);
    const auto distance = [](float a, float b) { return std::fabs(std::log2(a / b)); };
    const auto attach = [&](uint32_t i, int32_t passed) {
        DLContinuedNote took{};
        if (!DLAttachGroup(state, groups[i], f, passed, &took, &held, &listed)) return false;
        if (took.held) {
            held.push_back(took.note);
            return true;
        }
        (*notes)[i] = took;
        if (took.note == 0) return true;
        for (const uint32_t j : order) {
            if (j == i || (*notes)[j].note != took.note) continue;
            (*notes)[j] = DLContinuedNote{};
            if (redone[j] || took.from <= 0.0f ||
                DLWithinPitchWindow(groups[i].frequency, groups[j].frequency, 0.5f, -1.0f) ||
                distance(groups[j].frequency, took.from) <= distance(groups[i].frequency, took.from)) {
                continue;
            }
            redone[j] = true;
            again.emplace_back(j, took.note);
        }
        return true;
    };
    for (const uint32_t i : order) {
        if (!attach(i, 0)) return;
    }
    for (size_t k = 0; k < again.size(); ++k) {
        if (!attach(again[k].first, again[k].second)) return;
    }
}

}  // namespace

bool DLAttachGroup(DLBlockState* state, const DLHarmonicGroup& g, int32_t f, int32_t passed,
                   DLContinuedNote* continuedNote, const std::vector<int32_t>* held, DLGroupTrackIndex* notes) {
    if (continuedNote != nullptr) *continuedNote = DLContinuedNote{};
    const uint32_t harmonics = DLKindHarmonicCount(g.kind);
    uint32_t s = 0;
    if (harmonics == 0 || !StrongestHarmonic(g, harmonics, &s)) return true;

    DLContinuation c{false, -1, -1, 0.0f};
    DLGroupTrackIndex own;
    if (notes == nullptr) {
        own.List(state->tracks, state->trackCount);
        notes = &own;
    }
    if (state->trackCount > 0) c = DLFindContinuation(state, g, s, f, *notes, passed, held);
    if (c.represented) {
        if (continuedNote != nullptr) *continuedNote = DLContinuedNote{state->tracks[c.track].groupId, 0.0f, true};
        return true;
    }

    int32_t slots[kRecordHarmonics];
    int32_t groupId = 0;
    bool continued = false;
    if (c.track >= 0) {
        DLPartialTrack& winner = state->tracks[c.track];
        groupId = winner.groupId;
        const int32_t winFrame = winner.startFrame + c.point;
        // The note's tracks are cut back to the winning point before the frame's points are added.
        for (uint32_t t = 0; t < state->trackCount; ++t) {
            DLPartialTrack& track = state->tracks[t];
            if ((track.flags & kTrackClosed) != 0 || track.groupId != groupId) continue;
            const int32_t keep = winFrame - track.startFrame + 1;
            if (keep >= 0 && keep < track.pointCount) track.pointCount = static_cast<uint16_t>(keep);
        }
        const float from = SettledFundamental(winner, c.point);
        continued = ContinuedSlots(state, groupId, f, slots);
        if (continued && continuedNote != nullptr) *continuedNote = DLContinuedNote{groupId, from};
    }
    std::vector<uint32_t> records;
    if (!continued) {
        if (!FindFreeRecords(state, harmonics, records) || !DLPoolHasFree(state, harmonics)) return false;
        groupId = DLTakeGroupId();
        for (uint32_t h = 0; h < kRecordHarmonics; ++h) slots[h] = -1;
    }

    uint32_t nextRecord = 0;
    for (uint32_t n = 1; n <= harmonics; ++n) {
        if (!continued && DLHarmonicFrequency(g.kind, static_cast<float>(n), 0.0f, g.frequency) > kHighestNewHarmonic) {
            break;
        }
        int32_t index = slots[n - 1];
        if (index < 0) {
            uint32_t record = 0;
            if (continued) {
                std::vector<uint32_t> one;
                if (!FindFreeRecords(state, 1, one)) break;
                record = one[0];
            } else {
                record = records[nextRecord++];
            }
            if (!StartTrack(state, record, g, groupId, f, n)) break;
            notes->Add(groupId, record);
            index = static_cast<int32_t>(record);
        }
        WritePoints(state, state->tracks[index], g, n, f, continued ? c.cost : 0.0f);
    }
    return true;
}

void DLJudgeStoppedNotes(DLBlockState* state, int32_t f) {
    const int32_t smooth = static_cast<int32_t>(DLShortSmoothFrames());
    const uint32_t shortLimit = std::min<uint32_t>(DLLookaheadFrames > 0 ? DLLookaheadFrames - 1 : 0,
                                                   DLFramesForSeconds(0.2));
    const uint32_t onsetFrames = DLFramesForSeconds(0.035);
    for (uint32_t t = 0; t < state->trackCount; ++t) state->tracks[t].flags &= static_cast<uint8_t>(~kTrackMarked);
    std::vector<uint32_t> note;
    std::vector<uint32_t> members;
    // A note's tracks are touched only while it is judged, so one listing serves all notes.
    thread_local DLGroupTrackIndex open;
    open.List(state->tracks, state->trackCount, true);
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        const DLPartialTrack& first = state->tracks[t];
        if ((first.flags & (kTrackClosed | kTrackMarked)) != 0 || first.kind != 1) continue;
        const int32_t groupId = first.groupId;
        const std::span<const uint32_t> listed = open.Of(groupId);
        note.clear();
        int32_t end = 0;
        uint32_t longest = 0;
        bool usable = false;
        for (const uint32_t u : listed) {
            DLPartialTrack& track = state->tracks[u];
            if (u < t || (track.flags & kTrackClosed) != 0) continue;
            track.flags |= kTrackMarked;
            note.push_back(u);
            end = std::max<int32_t>(end, track.startFrame + track.pointCount);
            longest = std::max<uint32_t>(longest, track.pointCount);
            usable = usable || DLTrackIsUsable(state->run, &track);
        }
        if (f - smooth <= end) continue;
        if (!usable) {
            if (f > smooth) {
                for (const uint32_t u : note) DLFreeTrack(state, &state->tracks[u]);
            }
            continue;
        }
        if (longest < shortLimit) {
            float total = 0.0f;
            float onsetPeak = 0.0f;
            float peak = 0.0f;
            members.clear();
            for (const uint32_t u : listed) {
                const DLPartialTrack& track = state->tracks[u];
                if ((track.flags & kTrackClosed) == 0 && track.points != nullptr) members.push_back(u);
            }
            for (uint32_t i = 0; i < first.pointCount; ++i) {
                const float a = DLGroupAmplitudeAtFrame(state->tracks, members,
                                                        first.startFrame + static_cast<int32_t>(i), nullptr, false);
                total += a;
                peak = std::max(peak, a);
                if (i < onsetFrames) onsetPeak = std::max(onsetPeak, a);
            }
            if (onsetPeak < 320.0f && (total < 4096.0f || peak < 384.0f)) {
                for (const uint32_t u : note) DLFreeTrack(state, &state->tracks[u]);
                continue;
            }
        }
        if (longest < 33) {
            for (const uint32_t u : note) DLMoveTrackToShortPool(state, &state->tracks[u]);
        }
    }
}

void DLFinishBlockTracks(DLBlockState* state) {
    for (uint32_t t = 0; t < state->trackCount; ++t) state->tracks[t].flags &= static_cast<uint8_t>(~kTrackMarked);
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        const DLPartialTrack& first = state->tracks[t];
        if ((first.flags & (kTrackClosed | kTrackMarked)) != 0 || first.kind != 1) continue;
        const int32_t groupId = first.groupId;
        uint32_t longest = 0;
        for (uint32_t u = t; u < state->trackCount; ++u) {
            const DLPartialTrack& track = state->tracks[u];
            if ((track.flags & kTrackClosed) == 0 && track.groupId == groupId) {
                longest = std::max<uint32_t>(longest, track.pointCount);
            }
        }
        for (uint32_t u = t; u < state->trackCount; ++u) {
            DLPartialTrack& track = state->tracks[u];
            if ((track.flags & kTrackClosed) != 0 || track.groupId != groupId) continue;
            track.flags |= kTrackMarked;
            if (track.pointCount == 0 || track.pointCount >= longest) continue;
            const uint32_t target = std::min<uint32_t>(longest, DLPointRunCapacity(state, track.points));
            const DLPartialPoint last = track.points[track.pointCount - 1];
            for (uint32_t i = track.pointCount; i < target; ++i) {
                DLPartialPoint& p = track.points[i];
                p = DLPartialPoint{};
                p.layers[0] = last.layers[0];
                p.activeLayers = last.activeLayers > 0 ? 1 : 0;
                p.pan = last.pan;
                p.fundamental = last.fundamental;
                p.strength = last.strength;
            }
            track.pointCount = static_cast<uint16_t>(std::max<uint32_t>(track.pointCount, target));
        }
    }
    for (uint32_t t = 0; t < state->trackCount; ++t) {
        DLPartialTrack& track = state->tracks[t];
        if ((track.flags & kTrackClosed) != 0 || track.startFrame < state->endFrame) continue;
        DLFreeTrack(state, &track);
        DLClearTrackRecord(&track);
    }
}

void DLBuildHarmonicGroups(DLBlockState* state, bool own) {
    const uint32_t historyLength = std::max<uint32_t>(1, DLHandoverNoteWindowEntries());
    // The worker's own history buffer; a local one only when that cannot grow.
    std::vector<DLFrameNotes> spare;
    DLFrameNotes* history = DLCandidateBlockHistory(&state->candidateTable, historyLength);
    if (history == nullptr) {
        spare.resize(historyLength);
        history = spare.data();
    }
    void* previous = nullptr;
    uint32_t previousCount = 0;
    DLHandoverGetNoteWindow(state, &previous, &previousCount);
    const uint32_t copy = previous != nullptr ? std::min(previousCount, historyLength) : 0;
    if (copy > 0) std::memcpy(static_cast<void*>(history), previous, sizeof(DLFrameNotes) * copy);
    std::memset(static_cast<void*>(history + copy), 0, sizeof(DLFrameNotes) * (historyLength - copy));

    const int32_t first = static_cast<int32_t>(state->firstFrame);
    const int32_t last = std::min<int32_t>(state->endFrame + static_cast<int32_t>(DLLookaheadFrames),
                                           first + static_cast<int32_t>(state->tableFrames));
    // A frame's selection reads its peaks, the note history and the candidate table, never the tracks,
    // and attaching never writes what it reads: the frames are selected in their order whether or not
    // the attaching of the earlier ones came between.
    auto select = [&](int32_t f) {
        const uint32_t row = static_cast<uint32_t>(f - first);
        uint16_t count = 0;
        DLSpectralPeak* peaks = DLFramePeakRow(state, f);
        if (peaks != nullptr && state->run.voices != 0) {
            DLSelectFrameFundamentals(state, peaks, state->peakCounts[row], state->groups, &count, f, history,
                                      historyLength);
        }
        state->groupCounts[row] = count;
        return count;
    };
    // While the previous block (on another worker) has not handed on its open tracks, the frames are
    // selected ahead and their groups kept; once every frame is selected the note window goes to the
    // next block at once, so a chain's selections follow each other and only the attaching waits.
    GroupsAhead ahead;
    int32_t selected = first;
    bool windowPut = false;
    if (first < last && !DLHandoverOpenTracksReady(state)) {
        ahead.Start(static_cast<uint32_t>(last - first));
        while (selected < last && !DLHandoverOpenTracksReady(state)) {
            ahead.Keep(state->groups, select(selected));
            ++selected;
        }
        if (selected == last && own) {
            DLHandoverPutNoteWindow(state, history, historyLength);
            windowPut = true;
        }
    }

    // The previous block's open tracks go on in this block, each in a long run of its own.
    state->trackCount = 0;
    DLPartialTrack* carried = nullptr;
    uint32_t carriedCount = 0;
    DLHandoverGetOpenTracks(state, &carried, &carriedCount);
    for (uint32_t i = 0; i < carriedCount && state->trackCount < kMaxBlockTracks; ++i) {
        if (carried[i].points == nullptr || carried[i].pointCount == 0) continue;
        DLPartialPoint* run = DLPoolAlloc(state, 0);
        if (run == nullptr) break;
        DLPartialTrack& track = state->tracks[state->trackCount++];
        track = carried[i];
        track.flags = static_cast<uint8_t>(track.flags & ~kTrackMarked);
        track.pointCount = static_cast<uint16_t>(std::min<uint32_t>(track.pointCount, state->longPool.slotLength));
        std::memcpy(run, carried[i].points, sizeof(DLPartialPoint) * track.pointCount);
        track.points = run;
    }

    std::vector<uint32_t> order;
    std::vector<DLHarmonicGroup> kept;
    std::vector<DLContinuedNote> notes;
    for (int32_t f = first; f < last; ++f) {
        DLHarmonicGroup* groups = state->groups;
        uint16_t count = 0;
        if (f < selected) {
            count = ahead.Frame(static_cast<uint32_t>(f - first), &kept);
            groups = kept.data();
        } else {
            count = select(f);
        }
        order.resize(count);
        for (uint32_t i = 0; i < count; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [groups](uint32_t a, uint32_t b) { return groups[a].level > groups[b].level; });
        AttachFrameGroups(state, groups, order, f, &notes);
        DLJudgeStoppedNotes(state, f);
    }
    if (own && !windowPut) DLHandoverPutNoteWindow(state, history, historyLength);
    DLFinishBlockTracks(state);
}
