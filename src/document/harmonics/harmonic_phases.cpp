// Phases and pans of a note body's layers (see harmonic_phases.h).
#include "document/harmonics/harmonic_phases.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "document/document_internal.h"
#include "document/harmonics/harmonic_access.h"
#include "document/harmonics/harmonic_sample_values.h"
#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"

namespace {

// The element index of a sample, or false when frame, harmonic or layer lies outside the body.
bool SampleIndex(const DLNoteData* body, uint32_t k, int32_t frame, int32_t layer, size_t* index) {
    if (body == nullptr || k >= body->harmonicCount || body->harmonics[k] == nullptr) return false;
    if (frame < body->firstFrame || frame >= body->endFrame) return false;
    // Samples lie layer after layer, each layer one run of frames: with frames 10 to 13 in the
    // body, frame 11 of layer 2 is element 2 x 4 + 1 = 9.
    if (layer < 0 || layer >= body->layerCounts[k]) return false;
    *index = static_cast<size_t>(layer) * static_cast<size_t>(NoteDataFrameCount(body)) +
             static_cast<size_t>(frame - body->firstFrame);
    return true;
}

// The distance the starting-phase choice uses: a phase y more than half a turn above x counts from
// x's next turn.
double PhaseDistance(double x, double y) {
    // For x = 0.1 and y = 6.2, y is over half a turn above, so the result is |6.2 - 6.383| = 0.083
    // + 0.1, about 0.18 instead of 6.1.
    if (x + kTwoPi / 2.0 < y) return std::fabs(y - (x + kTwoPi));
    return std::fabs(y - x);
}

// The candidate with the smallest amplitude-weighted distance to all others; the first smallest wins.
double ChooseCandidate(const std::vector<double>& candidates, const std::vector<double>& weights) {
    double best = 0.0;
    double bestCost = 0.0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        double cost = 0.0;
        for (size_t j = 0; j < candidates.size(); ++j) {
            // With equal weights of 1, candidates 1.0, 1.2 and 3.0 cost 4.4, 4.0 and 7.6, so 1.2
            // is chosen: the result is one of the candidates, not a mean.
            if (j != i) cost += (weights[i] + weights[j]) * PhaseDistance(candidates[j], candidates[i]);
        }
        if (i == 0 || cost < bestCost) {
            best = candidates[i];
            bestCost = cost;
        }
    }
    return best;
}

}  // namespace

void NoteDataSetPhaseAt(DLNoteData* body, uint32_t k, int32_t frame, uint32_t phasePair, int32_t layer) {
    size_t index = 0;
    // The harmonic may be dereferenced here only because SampleIndex has already rejected a null
    // one.
    if (!SampleIndex(body, k, frame, layer, &index) || body->harmonics[k]->phase == nullptr) return;
    body->harmonics[k]->phase[index] = phasePair;
}

void NoteDataSetPanAt(DLNoteData* body, uint32_t k, int32_t frame, int16_t pan, int32_t layer) {
    size_t index = 0;
    if (!SampleIndex(body, k, frame, layer, &index) || body->harmonics[k]->pan == nullptr) return;
    body->harmonics[k]->pan[index] = pan;
}

void NoteDataRebuildPhases(DLNoteData* body, int32_t track, bool estimate, double step) {
    if (body == nullptr || NoteDataIsPercussion(body)) return;
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    const int64_t first = body->firstFrame;
    const int64_t end = body->endFrame;
    const int64_t frames = NoteDataFrameCount(body);
    // At least one frame, so that the estimate has a candidate for each layer even when the time
    // step is long.
    const int64_t window = std::max(1, FramesInSpanRounded(0.15, record->timeStep));
    // Under two frames the window starts before the first frame; the readers then give the nearest
    // frame's value or 0.
    const int64_t offset = std::min<int64_t>(frames - 2, std::max(1, FramesInSpanRounded(0.05, record->timeStep)));

    std::vector<double> candidatesA;
    std::vector<double> candidatesB;
    std::vector<double> weights;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        for (int32_t l = 0; l < body->layerCounts[k]; ++l) {
            double a = 0.0;
            double b = 0.0;
            if (estimate) {
                // The three lists run in parallel: entry i of each comes from the same window
                // frame of this one layer.
                candidatesA.clear();
                candidatesB.clear();
                weights.clear();
                // The stored phases must be read before the loop further down overwrites them for
                // this layer.
                const int64_t windowEnd = std::min(first + offset + window, end);
                for (int64_t t = first + offset; t < windowEnd; ++t) {
                    double phaseA = 0.0;
                    double phaseB = 0.0;
                    DLUnpackPhasePair(DLHarmonicPackedValueAt(body, k, static_cast<int32_t>(t), l), &phaseA, &phaseB);
                    // Undoes the advance of each earlier frame, so that candidates from different
                    // frames can be compared as phases at the first frame. At 25 Hz and a step of
                    // 0.01 s, a frame is a quarter turn, so a phase read five frames in goes back
                    // a turn and a quarter.
                    for (int64_t u = t - 1; u >= first; --u) {
                        const double advance =
                            kTwoPi * NoteHarmonicFreqAtFrame(body, k, static_cast<int32_t>(u), l) * step;
                        phaseA = WrapPhase(phaseA - advance);
                        phaseB = WrapPhase(phaseB - advance);
                    }
                    candidatesA.push_back(phaseA);
                    candidatesB.push_back(phaseB);
                    weights.push_back(NoteDataHarmonicAmplitude(body, k, static_cast<int32_t>(t), l));
                }
                // The two phases of the pair are chosen independently, so they may come from
                // different window frames.
                a = ChooseCandidate(candidatesA, weights);
                b = ChooseCandidate(candidatesB, weights);
            }
            // If the first frame's frequency is 0, the phases stand still until a frame with a
            // non-zero frequency comes.
            double lastFrequency = NoteHarmonicFreqAtFrame(body, k, static_cast<int32_t>(first), l);
            for (int64_t t = first; t < end; ++t) {
                double f = NoteHarmonicFreqAtFrame(body, k, static_cast<int32_t>(t), l);
                if (f == 0.0) {
                    f = lastFrequency;
                } else {
                    lastFrequency = f;
                }
                uint32_t pair = 0;
                // Stored before the advance, so the first frame holds the starting phases and each
                // frame's frequency carries the phase to the next one.
                DLPackPhasePair(&pair, a, b);
                NoteDataSetPhaseAt(body, k, static_cast<int32_t>(t), pair, l);
                a = WrapPhase(a + kTwoPi * f * step);
                b = WrapPhase(b + kTwoPi * f * step);
            }
        }
    }
}
