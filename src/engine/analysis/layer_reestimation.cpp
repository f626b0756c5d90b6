// Re-estimating the block's harmonic points (see layer_reestimation.h). The reference array of the
// frame lists holds the strength-ordered list; the done references and the index of the tracks' list
// entries are a worker thread's own, kept from block to block.
#include "engine/analysis/layer_reestimation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "engine/analysis/amplitude_sums.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/frame_lists.h"
#include "engine/analysis/group_continuation.h"
#include "engine/analysis/measurement_windows.h"
#include "engine/analysis/partial_linking.h"
#include "engine/analysis/partial_refinement.h"
#include "engine/analysis/partial_track_records.h"
#include "engine/analysis/sinusoid_measurement.h"
#include "engine/analysis/sinusoid_synthesis.h"
#include "engine/analysis/track_support.h"

namespace {

constexpr float kNoPhase = -999999.0f;
// Frames of frequencies a re-estimation hands to the fit at most.
constexpr int32_t kMaxFitFrames = 64;
// A layer-0 fit whose range measures more than 70 dB under the loudest partial already re-estimated in
// its frame (as amplitudes, not compressed) finds nothing that could be heard beside it: it ends early
// and leaves the layer empty.
constexpr float kUnheardFraction = 0.000316f;

// The references already re-estimated whose partials are still in the signals, in the order they were
// done, filed by frame as well so that a window's references are found without a scan of them all.
struct DoneReferences {
    std::vector<uint32_t> references;            // by sequence (the order done)
    std::vector<uint8_t> present;                // by sequence: not yet taken out
    // By sequence: the reference's frequency in its layer (0 without a listed point). A layer's
    // frequency is settled once the layer is done: only a seed's own layer is fitted, and no frame
    // before the block's first is a seed.
    std::vector<float> frequencies;
    std::vector<std::vector<uint32_t>> byFrame;  // sequences, ascending
    std::vector<uint32_t> found;                 // a window's present sequences
    uint32_t count = 0;                          // present references
    uint32_t capacity = 0;

    void Reset(uint32_t frames, uint32_t most) {
        references.clear();
        present.clear();
        frequencies.clear();
        if (byFrame.size() < frames) byFrame.resize(frames);
        for (std::vector<uint32_t>& sequences : byFrame) sequences.clear();
        count = 0;
        capacity = most;
    }
};

// Each worker thread keeps its lists from block to block.
thread_local DoneReferences threadDone;

// The entry of each track in each frame's list (-1 where the list does not hold the track), made once
// a block from the frame lists, which the passes leave as they are: a track has at most one entry a
// frame, so a look-up gives what a search of the frame's list gives.
struct ListedEntries {
    std::vector<uint32_t> first;   // by track: where its frames' entries begin in `entries`
    std::vector<uint32_t> lowest;  // by track: its first listed frame
    std::vector<uint32_t> spans;   // by track: frames from its first listed one to its last
    std::vector<int32_t> entries;
    uint32_t tracks = 0;

    void Build(const DLBlockState* state) {
        const DLFrameLists* lists = state->frameLists;
        tracks = state->trackCount;
        lowest.assign(tracks, UINT32_MAX);
        spans.assign(tracks, 0);
        first.assign(tracks, 0);
        for (uint32_t f = 0; f < lists->frames; ++f) {
            const DLFrameListEntry* row = lists->entries + static_cast<size_t>(f) * kMaxFrameListEntries;
            for (uint32_t i = 0; i < lists->counts[f]; ++i) {
                const uint32_t t = row[i].track;
                if (t >= tracks) continue;
                lowest[t] = std::min(lowest[t], f);
                spans[t] = f + 1;  // the last listed frame's end until the spans are made relative below
            }
        }
        size_t total = 0;
        for (uint32_t t = 0; t < tracks; ++t) {
            spans[t] = spans[t] != 0 ? spans[t] - lowest[t] : 0;
            first[t] = static_cast<uint32_t>(total);
            total += spans[t];
        }
        entries.assign(total, -1);
        for (uint32_t f = 0; f < lists->frames; ++f) {
            const DLFrameListEntry* row = lists->entries + static_cast<size_t>(f) * kMaxFrameListEntries;
            for (uint32_t i = 0; i < lists->counts[f]; ++i) {
                const uint32_t t = row[i].track;
                if (t >= tracks) continue;
                int32_t& entry = entries[first[t] + (f - lowest[t])];
                if (entry < 0) entry = static_cast<int32_t>(i);
            }
        }
    }

    int32_t EntryOf(uint32_t frame, uint32_t track) const {
        if (track >= tracks || frame < lowest[track] || frame - lowest[track] >= spans[track]) return -1;
        return entries[first[track] + (frame - lowest[track])];
    }
};

thread_local ListedEntries threadListed;

struct Passes {
    DLBlockState* state;
    uint32_t* ordered;
    uint32_t orderedCount;
    DoneReferences* done;
    const ListedEntries* listed;
    // The loudest layer 0 of the points already re-estimated in each frame of the passes, from
    // loudestFirst on: a point's layer 0 no longer changes once it is done, so the frame's figure only
    // grows as its points are done.
    std::vector<float> loudest;
    uint32_t loudestFirst;
};

bool IsFinal(const DLPartialPoint& p) { return (p.flags & kPointFinal) != 0; }
bool IsConsumed(const DLPartialPoint& p) { return (p.flags & kPointConsumed) != 0; }

// The highest frequency re-estimated in the run.
float UpperLimit(const DLRunSettings& run) { return std::min(16000.0f, run.highestFrequency); }

// The loudest layer 0 among a frame's listed points that are done with it (0 when none is).
float LoudestDone(DLBlockState* state, int32_t frame) {
    float loudest = 0.0f;
    const DLFrameLists* lists = state->frameLists;
    if (lists != nullptr && frame >= 0 && static_cast<uint32_t>(frame) < lists->frames) {
        for (uint32_t e = 0; e < lists->counts[frame]; ++e) {
            const DLPartialPoint* q = DLFrameListPoint(state, static_cast<uint32_t>(frame), e);
            if (q != nullptr && DLLayerDone(q, 0)) loudest = std::max(loudest, DLLayerAmplitude(q, 0));
        }
    }
    return loudest;
}

// LoudestDone from the passes' figures where they hold the frame.
float PassLoudest(const Passes& p, int32_t frame) {
    const int64_t at = static_cast<int64_t>(frame) - p.loudestFirst;
    if (at >= 0 && at < static_cast<int64_t>(p.loudest.size())) return p.loudest[static_cast<size_t>(at)];
    return LoudestDone(p.state, frame);
}

// Counts a point of the frame's list that is now done with layer 0 into the frame's figure.
void NoteLayerZeroDone(Passes& p, uint32_t frame, const DLPartialPoint* point) {
    const int64_t at = static_cast<int64_t>(frame) - p.loudestFirst;
    if (at < 0 || at >= static_cast<int64_t>(p.loudest.size())) return;
    float& loudest = p.loudest[static_cast<size_t>(at)];
    loudest = std::max(loudest, DLLayerAmplitude(point, 0));
}

// Whether the point is one of its frame's listed points.
bool Listed(const Passes& p, uint32_t frame, uint32_t track, const DLPartialPoint* point) {
    const int32_t entry = p.listed->EntryOf(frame, track);
    return entry >= 0 && DLFrameListPoint(p.state, frame, static_cast<uint32_t>(entry)) == point;
}

void AddDone(Passes& p, uint32_t reference) {
    DoneReferences& done = *p.done;
    if (done.count >= done.capacity) return;
    const uint32_t frame = DLReferenceFrame(reference);
    if (frame >= done.byFrame.size()) done.byFrame.resize(frame + 1);
    done.byFrame[frame].push_back(static_cast<uint32_t>(done.references.size()));
    const DLPartialPoint* q = DLFrameListPoint(p.state, frame, DLReferenceEntry(reference));
    const uint32_t layer = DLReferenceLayer(reference);
    done.frequencies.push_back(q != nullptr && layer < 3 ? q->layers[layer].frequency[0] : 0.0f);
    done.references.push_back(reference);
    done.present.push_back(1);
    ++done.count;
}

// The next seed from the cursor on for layer L: the reference's segment is searched back to its start
// and the first point of it still to re-estimate becomes the seed. False when the list is used up.
bool NextSeed(Passes& p, uint32_t* cursor, uint32_t layer, uint32_t* seedTrack, uint32_t* seedIndex) {
    DLBlockState* state = p.state;
    const int32_t first = static_cast<int32_t>(state->firstFrame);
    for (; *cursor < p.orderedCount; ++*cursor) {
        const uint32_t reference = p.ordered[*cursor];
        const uint32_t frame = DLReferenceFrame(reference);
        const uint32_t entry = DLReferenceEntry(reference);
        DLPartialTrack* track = DLFrameListTrack(state, frame, entry);
        DLPartialPoint* point = DLFrameListPoint(state, frame, entry);
        if (track == nullptr || point == nullptr || IsConsumed(*point) || DLLayerDone(point, layer)) continue;
        DLPartialLayer& l = point->layers[layer];
        const float f = layer == 0 ? l.frequency[0] : point->layers[0].frequency[0];
        if (f < state->run.lowestFrequency || f > UpperLimit(state->run)) {
            if (!IsFinal(*point)) {
                l.phase[0] = l.phase[1] = 0.0f;
                l.amplitude[0] = l.amplitude[1] = 0.0f;
            }
            DLSetLayerDone(point, layer);
            if (layer == 0) NoteLayerZeroDone(p, frame, point);
            point->flags |= kPointConsumed;
            continue;
        }
        const int32_t index = static_cast<int32_t>(frame) - track->startFrame;
        const int32_t earliest = std::max(0, first - track->startFrame);
        int32_t start = index;
        while (start > earliest) {
            const DLPartialPoint& here = track->points[start];
            const DLPartialPoint& before = track->points[start - 1];
            if ((here.flags & kPointOnset) != 0) break;
            if (before.activeLayers > layer && DLLayerDone(&before, layer)) break;
            --start;
        }
        for (int32_t i = start; i <= index; ++i) {
            const DLPartialPoint& q = track->points[i];
            if (IsConsumed(q) || DLLayerDone(&q, layer)) continue;
            if (IsFinal(q) && q.activeLayers == 0) continue;
            *seedTrack = static_cast<uint32_t>(track - state->tracks);
            *seedIndex = static_cast<uint32_t>(i);
            return true;
        }
        // Nothing before the reference is left: the reference's own point is the seed.
        *seedTrack = static_cast<uint32_t>(track - state->tracks);
        *seedIndex = static_cast<uint32_t>(index);
        return true;
    }
    return false;
}

float LayerFrequency(const DLPartialPoint& p, uint32_t layer) {
    const float f = p.layers[layer].frequency[0];
    return f != 0.0f ? f : p.layers[0].frequency[0];
}

void ClearNeighbours(Passes& p, uint32_t seedTrack, uint32_t seedIndex, uint32_t layer) {
    DLBlockState* state = p.state;
    const DLPartialTrack& track = state->tracks[seedTrack];
    const uint32_t frame = static_cast<uint32_t>(track.startFrame + static_cast<int32_t>(seedIndex));
    const float f = LayerFrequency(track.points[seedIndex], layer);
    if (f <= 0.0f) return;
    uint32_t from = 0;
    uint32_t to = 0;
    DLMeasureFrameRangeFrames(frame, 1, f, &from, &to);
    // The references of the window's frames, in the order they were done (the order their partials
    // are taken out in, which the signals' sums depend on).
    DoneReferences& done = *p.done;
    done.found.clear();
    const uint32_t end = std::min<uint32_t>(to, static_cast<uint32_t>(done.byFrame.size()));
    for (uint32_t rf = from; rf < end; ++rf) {
        std::vector<uint32_t>& sequences = done.byFrame[rf];
        uint32_t kept = 0;
        for (const uint32_t sequence : sequences) {
            if (done.present[sequence] == 0) continue;
            sequences[kept++] = sequence;
            done.found.push_back(sequence);
        }
        sequences.resize(kept);
    }
    std::sort(done.found.begin(), done.found.end());
    const float lowest = f / 2.0f + 3.0f;
    const float highest = 2.0f * f - 3.0f;
    for (const uint32_t sequence : done.found) {
        // The frequency test first, on the frequency filed when the reference was done (a reference
        // without a listed point fails the checks below as well).
        const float g = done.frequencies[sequence];
        if (!(g > lowest && g < highest)) continue;
        const uint32_t reference = done.references[sequence];
        const uint32_t rf = DLReferenceFrame(reference);
        const uint32_t re = DLReferenceEntry(reference);
        const uint32_t rl = DLReferenceLayer(reference);
        bool clear = rl < 3;
        DLPartialTrack* other = clear ? DLFrameListTrack(state, rf, re) : nullptr;
        const DLPartialPoint* q = clear ? DLFrameListPoint(state, rf, re) : nullptr;
        clear = clear && other != nullptr && q != nullptr;
        if (clear && other == &track && rl >= layer) clear = false;
        if (!clear) continue;
        done.present[sequence] = 0;
        --done.count;
        // Only the bands: no measurement reads the full-rate input copy once the bands are split (each
        // reads its band or the input), so taking the partial out of it would change nothing read.
        DLSubtractPartial(state->run, state->bandSignals, other, rf, rl, 1, 0, 0, 0, kSubtractRebuildMix);
    }
}

void RecordDone(Passes& p, uint32_t seedTrack, uint32_t seedIndex, uint32_t layer) {
    DLBlockState* state = p.state;
    const DLPartialTrack& track = state->tracks[seedTrack];
    const uint32_t frame = static_cast<uint32_t>(track.startFrame + static_cast<int32_t>(seedIndex));
    if (frame == state->firstFrame) {
        const float half = std::max(state->run.lowestFrequency, LayerFrequency(track.points[seedIndex], layer) / 2.0f);
        uint32_t from = 0;
        uint32_t to = 0;
        DLMeasureFrameRangeFrames(frame, 1, half, &from, &to);
        for (uint32_t fr = std::max<uint32_t>(from, static_cast<uint32_t>(std::max<int32_t>(0, track.startFrame)));
             fr < frame; ++fr) {
            const DLPartialPoint& q = track.points[fr - track.startFrame];
            const int32_t entry = p.listed->EntryOf(fr, seedTrack);
            if (entry >= 0 && q.activeLayers > layer) AddDone(p, DLPointReference(fr, static_cast<uint32_t>(entry), layer));
        }
    }
    const int32_t entry = p.listed->EntryOf(frame, seedTrack);
    if (entry >= 0) AddDone(p, DLPointReference(frame, static_cast<uint32_t>(entry), layer));
}

void Retire(DLPartialPoint& point, uint32_t layer, float floor) {
    if (!IsFinal(point)) {
        if (layer + 1 >= kReestimatedLayers || DLLayerAmplitude(&point, layer) < floor) point.flags |= kPointConsumed;
        return;
    }
    if (point.activeLayers <= layer + 1) point.flags |= kPointConsumed;
}

}  // namespace

bool DLLayerDone(const DLPartialPoint* point, uint32_t layer) {
    if (layer == 0) return (point->flags & kPointReestimated) != 0;
    if (layer == 1) return (point->layer1Flags & 1) != 0;
    return (point->layer2Flags & 1) != 0;
}

void DLSetLayerDone(DLPartialPoint* point, uint32_t layer) {
    if (layer == 0) point->flags |= kPointReestimated;
    else if (layer == 1) point->layer1Flags |= 1;
    else point->layer2Flags |= 1;
}

namespace {

// DLReestimatePoint, with the frames' loudest re-estimated points from the passes when given.
float ReestimatePoint(DLBlockState* state, DLPartialTrack* track, uint32_t index, uint32_t layer, const Passes* passes) {
    DLPartialPoint& p = track->points[index];
    if (IsFinal(p) || p.activeLayers < layer) return 0.0f;
    const int32_t frame = track->startFrame + static_cast<int32_t>(index);

    const float base = DLCompressAmplitude(16.0f);
    const float loudest = passes != nullptr ? PassLoudest(*passes, frame) : LoudestDone(state, frame);
    const float f = LayerFrequency(p, layer);
    float floor = std::max(base, loudest * 0.03125f);
    if (state->run.modeVoice != 0) {
        const float b = DLBackgroundLevelAt(state, frame, f, p.pan, 255, 64);
        if (b > 0.0f) floor = DLAddAmplitude(std::max(base, DLSubtractAmplitude(loudest, b) * 0.03125f), b);
    }

    // The track's frequencies over the fit's window, up to a later onset.
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t ws = 0;
    uint32_t we = 0;
    DLMeasureFrameRange(static_cast<uint32_t>(frame), 1, f, &start, &end, &ws, &we);
    DLPartialRecord record{};
    const int32_t trackEnd = track->startFrame + track->pointCount;
    const int32_t stop = std::min({static_cast<int32_t>(we) + 2, trackEnd, state->endFrame + static_cast<int32_t>(DLLookaheadFrames),
                                   static_cast<int32_t>(ws) + kMaxFitFrames});
    for (int32_t fr = std::max<int32_t>(static_cast<int32_t>(ws), track->startFrame); fr < stop; ++fr) {
        const uint32_t slot = static_cast<uint32_t>(fr) - ws;
        if (slot >= kRefineTrajectoryFrames) break;
        const DLPartialPoint& q = track->points[fr - track->startFrame];
        if (fr > frame && (q.flags & kPointOnset) != 0) break;
        record.frequencyChanges[slot] = fr < frame ? LayerFrequency(q, layer) : q.layers[0].frequency[0];
    }
    record.windowStart = start;
    record.windowEnd = end;
    record.bandSelector = static_cast<int32_t>(DLBandForFrequency(1, f));
    record.panSide = 0;
    const float lo = std::max(state->run.lowestFrequency, f - 7.0f);
    const float hi = std::min(state->run.highestFrequency, f + 7.0f);
    DLResetMeasureCache(state, start, end);
    // With two channels a fitted point is measured again on each of them (its amplitudes and phases).
    const bool stereo = state->run.channelGroups >= 3;
    if (stereo) {
        // The mix's windowed energy, which the fit's first probes would measure, worked out first with
        // the window's weights kept: the two channels of a fitted point read them.
        DLMeasureWindowedGroups(state, DLMeasureSlot(record.bandSelector), static_cast<uint32_t>(frame), 0b001u, true);
    }
    const float precision = std::max(0.25f, 2.0f * f / 17732.766f);
    const DLPartialRecord input = record;
    DLPartialRecord middle;
    const float unheard = layer == 0 ? DLExpandAmplitude(loudest) * kUnheardFraction : 0.0f;
    // A stereo fit's probes are read for their frequency, amplitude and score only: their phases are
    // not carried to the frame.
    int32_t fit = DLFitPartialVertex(state, static_cast<uint32_t>(frame), &record, lo, hi, &middle, unheard, !stereo);
    if (fit != 0 && fit != kFitUnheard && layer == 0) {
        // The search ran out of its range: a close neighbour's partial (a chord note a few tens of hertz
        // away, as loud or louder) pulls the window's maximum aside. The partial the grouping found is
        // still there: it is measured where it was found rather than dropped (the fit's middle probe
        // when the range is centred on it).
        record = input;
        if (middle.frequency == f) {
            if (middle.score > 0.0) {
                record = middle;
            } else {
                record.amplitude = 0.0f;
                record.score = 0.0;
            }
        } else {
            DLRefinePartial(state, static_cast<uint32_t>(frame), &record, 1, f, f, precision);
        }
        fit = 0;
    }
    DLPartialLayer& l = p.layers[layer];
    const bool fitted = fit == 0 && record.score > 0.0 && record.frequency > 0.0f;
    if (fitted) {
        l.frequency[0] = l.frequency[1] = record.frequency;
        if (stereo) {
            // The two channels over the same window, measured together (their windowed energies in one
            // pass first).
            DLMeasureWindowedGroups(state, DLMeasureSlot(record.bandSelector), static_cast<uint32_t>(frame), 0b110u);
            DLPartialRecord sides[2] = {record, record};
            sides[0].panSide = 1;
            sides[1].panSide = 2;
            DLMeasurePartialPair(state, static_cast<uint32_t>(frame), &sides[0], &sides[1], 1, 0, 1);
            for (uint32_t c = 0; c < 2; ++c) {
                l.amplitude[c] = DLCompressAmplitude(sides[c].amplitude);
                l.phase[c] = sides[c].phase;
            }
        } else {
            l.amplitude[0] = l.amplitude[1] = DLCompressAmplitude(record.amplitude);
            l.phase[0] = l.phase[1] = record.phase;
        }
    } else {
        l.amplitude[0] = l.amplitude[1] = 0.0f;
        if (l.phase[0] == 0.0f) l.phase[0] = l.phase[1] = kNoPhase;
    }
    if (DLLayerAmplitude(&p, layer) >= kEmptyLevel) {
        p.activeLayers = static_cast<uint8_t>(layer + 1);
    } else {
        l.amplitude[0] = l.amplitude[1] = 0.0f;
        p.flags |= kPointConsumed;
    }
    DLSetLayerDone(&p, layer);
    return floor;
}

}  // namespace

float DLReestimatePoint(DLBlockState* state, DLPartialTrack* track, uint32_t index, uint32_t layer) {
    return ReestimatePoint(state, track, index, layer, nullptr);
}

void DLReestimateLayers(DLBlockState* state) {
    DLFrameLists* lists = state->frameLists;
    if (lists == nullptr) return;
    const uint32_t first = state->firstFrame;
    const uint32_t last = std::min<uint32_t>(lists->frames, static_cast<uint32_t>(state->endFrame) + DLLookaheadFrames);
    uint32_t total = 0;
    for (uint32_t f = first; f < last; ++f) total += lists->counts[f];
    if (!DLReserveReferences(state, total + 1)) return;
    threadDone.Reset(lists->frames, lists->referenceCapacity);
    threadListed.Build(state);
    Passes p{state, lists->references, 0, &threadDone, &threadListed, {}, first};
    for (uint32_t f = first; f < last; ++f) {
        for (uint32_t e = 0; e < lists->counts[f]; ++e) {
            DLPartialPoint* point = DLFrameListPoint(state, f, e);
            if (point == nullptr) continue;
            if (IsFinal(*point) && point->activeLayers == 0) {
                point->layers[0].phase[0] = point->layers[0].phase[1] = 0.0f;
                point->layers[0].amplitude[0] = point->layers[0].amplitude[1] = 0.0f;
                continue;
            }
            p.ordered[p.orderedCount++] = DLPointReference(f, e, 0);
        }
    }
    DLSortRefsByStrength(state, p.ordered, p.orderedCount);
    p.loudest.assign(last > first ? last - first : 0, 0.0f);
    for (uint32_t f = first; f < last; ++f) p.loudest[f - first] = LoudestDone(state, static_cast<int32_t>(f));
    for (uint32_t layer = 0; layer < kReestimatedLayers; ++layer) {
        uint32_t cursor = 0;
        uint32_t seedTrack = 0;
        uint32_t seedIndex = 0;
        while (NextSeed(p, &cursor, layer, &seedTrack, &seedIndex)) {
            ClearNeighbours(p, seedTrack, seedIndex, layer);
            DLPartialTrack* track = &state->tracks[seedTrack];
            DLPartialPoint& point = track->points[seedIndex];
            float floor = ReestimatePoint(state, track, seedIndex, layer, &p);
            // A point the fit skips (final, or without the layers below) is done with this layer.
            DLSetLayerDone(&point, layer);
            if (layer == 0) {
                const uint32_t frame = static_cast<uint32_t>(track->startFrame + static_cast<int32_t>(seedIndex));
                if (Listed(p, frame, seedTrack, &point)) NoteLayerZeroDone(p, frame, &point);
            }
            RecordDone(p, seedTrack, seedIndex, layer);
            if (floor == 0.0f) floor = DLCompressAmplitude(16.0f);
            Retire(point, layer, floor);
        }
    }
}
