// Harmonic energy reallocation (see energy_reallocation.h).
#include "engine/analysis/energy_reallocation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/frame_lists.h"
#include "engine/analysis/group_continuation.h"
#include "engine/analysis/harmonic_series_shaping.h"
#include "engine/analysis/layer_merge.h"
#include "engine/analysis/partial_track_records.h"
#include "engine/analysis/track_support.h"

namespace {

// The levels of a run by harmonic number and their model.
struct RunModel {
    // Both arrays are indexed by harmonic number less one, so harmonic 1 sits at index 0, and both
    // hold compressed amplitudes.
    float levels[kRecordHarmonics];
    float model[kRecordHarmonics];
};

// Fills m for the run [a, b] of one frame: every layer of every usable entry is summed into the
// slot of its harmonic number, then the model is derived from those summed levels. Two tracks
// carrying the same harmonic number therefore count as one level.
void BuildModel(DLBlockState* state, uint32_t frame, uint32_t a, uint32_t b, RunModel* m) {
    for (uint32_t h = 0; h < kRecordHarmonics; ++h) m->levels[h] = 0.0f;
    for (uint32_t e = a; e <= b; ++e) {
        const DLPartialTrack* track = DLFrameListTrack(state, frame, e);
        const DLPartialPoint* point = DLFrameListPoint(state, frame, e);
        // The harmonic number becomes an array index below, so a number outside 1 ..
        // kRecordHarmonics must not get past this test.
        if (track == nullptr || point == nullptr || track->harmonicNumber < 1 || track->harmonicNumber > kRecordHarmonics) {
            continue;
        }
        float& level = m->levels[track->harmonicNumber - 1];
        for (uint32_t u = 0; u < point->activeLayers && u < kPointLayers; ++u) {
            // Levels are kept compressed but add up only on the expanded scale, so each addition
            // expands both sides and compresses the sum again.
            level = DLCompressAmplitude(DLExpandAmplitude(level) + DLExpandAmplitude(DLLayerAmplitude(point, u)));
        }
    }
    const DLPartialTrack* first = DLFrameListTrack(state, frame, a);
    // Needs the complete levels, so it comes after the loop. A run whose first entry has no track
    // passes a fundamental of 0.
    DLSpectrumPickPeaks(state->run, m->levels, m->model, static_cast<int32_t>(kRecordHarmonics),
                        first != nullptr ? first->groupFundamental : 0.0f);
}

// n is the harmonic number, counted from 1. The difference is taken on the expanded scale: an
// expanded level of 500 against an expanded model of 420 gives 80, and a level below its model
// gives 0 rather than a deficit.
float Excess(const RunModel& m, uint32_t n) {
    return std::max(0.0f, DLExpandAmplitude(m.levels[n - 1]) - DLExpandAmplitude(m.model[n - 1]));
}

// Reads the fundamental from the entry's point, with 0 standing for a missing point; the search
// for higher notes tests for that 0 before comparing ratios.
float RunFundamental(DLBlockState* state, uint32_t frame, uint32_t a) {
    const DLPartialPoint* p = DLFrameListPoint(state, frame, a);
    return p != nullptr ? p->fundamental : 0.0f;
}

// Calls visit(entry, run fundamental, run end, model) for every entry of harmonic 2 or more with an
// excess of at least 1.0, frame by frame.
template <typename Visit>
void ForEachExcess(DLBlockState* state, int32_t first, int32_t end, Visit visit) {
    const DLFrameLists* lists = state->frameLists;
    if (lists == nullptr) return;
    // A negative first frame is raised to 0 before the cast to unsigned, and the list's own frame
    // count caps an end that lies beyond it.
    for (int32_t f = std::max(0, first); f < end && static_cast<uint32_t>(f) < lists->frames; ++f) {
        const uint32_t frame = static_cast<uint32_t>(f);
        const uint32_t count = lists->counts[frame];
        if (count < 2) continue;
        uint32_t i = 0;
        while (i < count) {
            uint32_t a = i;
            uint32_t b = i;
            DLGroupRun(state, frame, i, &a, &b);
            RunModel model{};
            // The model is built once, before the visits to its run, so a visit that takes energy
            // does not alter the excess of the run's later harmonics. Runs further on in the frame
            // are modelled after these visits, so energy moved into them already counts in their
            // levels.
            BuildModel(state, frame, a, b, &model);
            for (uint32_t e = a; e <= b; ++e) {
                const DLPartialTrack* track = DLFrameListTrack(state, frame, e);
                // Harmonic 1 is passed over, so the fundamental does not give up energy here,
                // although its level still shapes the model.
                if (track == nullptr || track->harmonicNumber < 2 || track->harmonicNumber > kRecordHarmonics) continue;
                const float excess = Excess(model, track->harmonicNumber);
                // The same threshold as the loop in DLTakeExcess, which would take nothing from a
                // smaller amount.
                if (excess < 1.0f) continue;
                visit(frame, e, a, b, model, excess);
            }
            i = b + 1;
        }
    }
}

}  // namespace

// Both ends are set to i before any test, so the caller gets a valid one-entry range even without
// lists. With group ids 5 5 7 7 7 and i = 3 the result is a = 2, b = 4. Only neighbours are
// joined: the same id further away, behind another group, is a separate run.
void DLGroupRun(DLBlockState* state, uint32_t frame, uint32_t i, uint32_t* a, uint32_t* b) {
    *a = i;
    *b = i;
    const DLFrameLists* lists = state->frameLists;
    if (lists == nullptr || frame >= lists->frames || i >= lists->counts[frame]) return;
    const DLFrameListEntry* row = lists->entries + static_cast<size_t>(frame) * kMaxFrameListEntries;
    const int32_t id = state->tracks[row[i].track].groupId;
    while (*a > 0 && state->tracks[row[*a - 1].track].groupId == id) --*a;
    while (*b + 1 < lists->counts[frame] && state->tracks[row[*b + 1].track].groupId == id) ++*b;
}

// Works in rounds: pick a layer, lower its channels by their shares, optionally merge those shares
// into the target, then subtract what was taken. It ends when less than 1.0 is left or no layer
// can be picked.
float DLTakeExcess(DLPartialPoint* point, float excess, DLPartialPoint* target) {
    const bool stereo = AnalysisChannelSlots >= 3;
    uint8_t taken[3] = {0, 0, 0};
    float e = excess;
    while (e >= 1.0f) {
        // A refused merge leaves e unchanged, so the loop relies on DLPickLayer, through taken,
        // not to offer the same layer again.
        const int32_t layer = DLPickLayer(point, taken, DLCompressAmplitude(e));
        if (layer < 0) break;
        DLPartialLayer& l = point->layers[layer];
        const DLPartialLayer before = l;
        const float both = l.amplitude[0] + l.amplitude[1];
        float shares[2] = {0.0f, 0.0f};
        float takenTotal = 0.0f;
        for (uint32_t c = 0; c < (stereo ? 2u : 1u); ++c) {
            // With amplitudes 30 and 10 the channels are asked for 1.5 and 0.5 times the
            // compressed amount, so the mean over both channels is the amount itself. A silent
            // layer has a sum of 0 and gets no share, which also avoids the division by zero.
            const float share =
                stereo ? (both > 0.0f ? DLExpandAmplitude(2.0f * DLCompressAmplitude(e) * l.amplitude[c] / both) : 0.0f) : e;
            // A channel gives no more than it holds; what it can't supply stays in e for the next
            // layer.
            const float take = std::min(share, DLExpandAmplitude(l.amplitude[c]));
            l.amplitude[c] = std::max(0.0f, DLCompressAmplitude(DLExpandAmplitude(l.amplitude[c]) - take));
            shares[c] = DLCompressAmplitude(take);
            takenTotal += stereo ? DLExpandAmplitude(DLCompressAmplitude(take) * 0.5f) : take;
        }
        if (!stereo) {
            // Outside stereo only channel 0 is computed, and channel 1 is kept as its copy, in the
            // layer as well as in the shares handed to the merge.
            l.amplitude[1] = l.amplitude[0];
            shares[1] = shares[0];
        }
        if (target != nullptr) {
            // The source layer as it was is what the merge judges and takes phase and frequency from.
            DLPartialPoint source = *point;
            source.layers[layer] = before;
            // On refusal the whole layer is put back and e is not reduced, so energy leaves the
            // point only once the target has accepted it.
            if (DLMergeLayer(target, &source, static_cast<uint32_t>(layer), shares, false, kEmptyLevel) == kNoMergeLayer) {
                l = before;
                continue;
            }
        }
        e -= takenTotal;
        // Layers are addressed by position, so only the last active one can be dropped. With three
        // active layers, emptying layer 2 leaves two, while emptying layer 0 keeps the count at
        // three.
        if (static_cast<uint32_t>(layer) + 1 == point->activeLayers && DLLayerAmplitude(point, layer) < kEmptyLevel) {
            point->activeLayers = static_cast<uint8_t>(point->activeLayers - 1);
        }
    }
    return e;
}

// For each excess, searches the runs listed after the harmonic's own for the nearest point that
// accepts a merge, and hands the excess over only after all of them have been compared. Without a
// match the excess stays where it is, for the trimming step.
void DLMoveExcessToHigherNotes(DLBlockState* state, int32_t first, int32_t end) {
    ForEachExcess(state, first, end, [state](uint32_t frame, uint32_t e, uint32_t, uint32_t b, const RunModel&, float excess) {
        DLPartialPoint* point = DLFrameListPoint(state, frame, e);
        const float f = point->layers[0].frequency[0];
        const float own = RunFundamental(state, frame, e);
        const uint32_t count = state->frameLists->counts[frame];
        DLPartialPoint* best = nullptr;
        float bestDistance = FLT_MAX;
        const float amounts[2] = {point->layers[0].amplitude[0], point->layers[0].amplitude[1]};
        uint32_t r = b + 1;
        while (r < count) {
            uint32_t ra = r;
            uint32_t rb = r;
            DLGroupRun(state, frame, r, &ra, &rb);
            const float other = RunFundamental(state, frame, ra);
            const DLPartialTrack* head = DLFrameListTrack(state, frame, ra);
            // A note at 200 Hz gives only to notes from 280 Hz up. The test of own keeps a missing
            // fundamental (0) from matching every other note.
            if (head != nullptr && other >= 1.4f * own && own > 0.0f) {
                int32_t lo = 0;
                int32_t hi = 0;
                DLHarmonicNumberRange(&lo, &hi, own, f, other, head->inharmonicity);
                for (uint32_t k = ra; k <= rb; ++k) {
                    const DLPartialTrack* t = DLFrameListTrack(state, frame, k);
                    DLPartialPoint* q = DLFrameListPoint(state, frame, k);
                    if (t == nullptr || q == nullptr || t->harmonicNumber < lo || t->harmonicNumber > hi) continue;
                    const float distance = std::fabs(q->layers[0].frequency[0] - f);
                    if (distance >= bestDistance) continue;
                    // The merge is asked with the whole of layer 0 and the flag true, where
                    // DLTakeExcess passes false; only the answer is used here. A closer point that
                    // refuses does not become best, so a farther one that accepts can still win.
                    if (DLMergeLayer(q, point, 0, amounts, true, kEmptyLevel) == kNoMergeLayer) continue;
                    best = q;
                    bestDistance = distance;
                }
            }
            r = rb + 1;
        }
        // The fixed floor holds up to about 147 Hz (173 Hz in low mode); above that the limit
        // grows with frequency, to about 57.7 Hz at 1000 Hz.
        const float limit = std::max(state->run.modeLow != 0 ? 10.0f : 8.5f, f / 17.317154f);
        if (best != nullptr && bestDistance < limit) DLTakeExcess(point, excess, best);
    });
}

void DLTrimExcessEnergy(DLBlockState* state, int32_t first, int32_t end) {
    ForEachExcess(state, first, end,
                  [state](uint32_t frame, uint32_t e, uint32_t, uint32_t, const RunModel& model, float excess) {
                      DLPartialPoint* point = DLFrameListPoint(state, frame, e);
                      const DLPartialTrack* track = DLFrameListTrack(state, frame, e);
                      if (state->run.modeVoice != 0) {
                          const float b = DLBackgroundLevelAt(state, static_cast<int32_t>(frame),
                                                              point->layers[0].frequency[0], point->pan, 255, 64);
                          // The background must reach a fifth of the harmonic's level and at least
                          // 750: a level of 5000 asks for 1000, a level of 3000 still for 750.
                          // Below that the harmonic keeps its excess.
                          if (b < std::max(0.2f * model.levels[track->harmonicNumber - 1], 750.0f)) return;
                      }
                      // Without a target the energy taken is discarded.
                      DLTakeExcess(point, excess, nullptr);
                  });
}

// Both steps read the frame lists, so nothing is changed when these can't be built. Moving comes
// before trimming, because trimming discards energy that a higher note could still take; the trim
// builds its models afresh from the levels the move left.
void DLRefineTracks(DLBlockState* state, int32_t first, int32_t end) {
    if (!DLBuildFrameLists(state, false)) return;
    if (state->run.modeVoice == 0 && state->run.modeWide == 0) DLMoveExcessToHigherNotes(state, first, end);
    if (state->run.modeLow == 0) DLTrimExcessEnergy(state, first, end);
}
