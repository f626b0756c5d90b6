// Partial refinement (see partial_refinement.h): trajectory warping, the probe measurement, the
// sliding and halving search with its bin and peak drivers, and the parabola fit of the re-estimation.
// Each call works on the caller's worker state only; the frequency limits are the worker's run record's
// (DLBlockState::run), and the window table and run geometry are read-only while workers run.
#include "engine/analysis/partial_refinement.h"

#include <algorithm>
#include <cmath>

#include "document/harmonics/frequency_pitch.h"
#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "document/tracks/pan_compatibility.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/measurement_windows.h"
#include "engine/analysis/sinusoid_measurement.h"

namespace {

constexpr uint32_t kN = kRefineTrajectoryFrames;

struct Search {
    DLBlockState* ctx;
    uint32_t frame;
    const DLPartialRecord* rec;
    double t[kN];
    // The weight of the probed centre in each frame of the warped trajectory and the part of the frame's
    // own frequency kept, t (1 - weight) (the same for every probe), from frame k0 to before kEnd.
    float weights[kN];
    double kept[kN];
    // The trajectory's frames run from its first frame k0 to before kEnd (none: both 0); a frame
    // outside them warps to 0.
    uint32_t k0;
    uint32_t kEnd;
    int64_t fs;
    int64_t n2;
    // The track's rate and frame step (0 without a track).
    double rate;
    double hop;
    // 2 pi / rate, and 1 / hop where dividing by the step is the same as multiplying by it (a power
    // of two: its inverse is exact), else 0.
    double radiansPerHz;
    double inverseHop;
};

// Fills s.weights and s.kept from the window table over the trajectory's frames k0 .. kEnd - 1 (Warp
// reads no others).
void WarpWeights(Search& s) {
    const int64_t len = DLAnalysisWindowLength;
    for (uint32_t i = s.k0; i < s.kEnd; ++i) {
        float w = 1.0f;
        if (s.t[i] != 0.0 && DLAnalysisWindowTable != nullptr && len > 0) {
            const double at = static_cast<double>(len / 2) * static_cast<double>(s.fs - s.frame + i) * 0.125 /
                                  static_cast<double>(s.n2) +
                              static_cast<double>(len / 2);
            const int64_t index = std::clamp<int64_t>(static_cast<int64_t>(at), 0, len - 1);
            w = DLAnalysisWindowTable[index];
        }
        s.weights[i] = w;
        s.kept[i] = s.t[i] * (1.0 - w);
    }
}

// The trajectory warped towards centre c (held within the analysed range), from frame k0 to before
// kEnd (u is written there only: no reader looks outside).
void Warp(const Search& s, float c, float u[kN]) {
    const float centre = std::min(s.ctx->run.highestFrequency, std::max(s.ctx->run.lowestFrequency, c));
    for (uint32_t i = s.k0; i < s.kEnd; ++i) {
        if (s.t[i] == 0.0) {
            u[i] = 0.0f;
            continue;
        }
        u[i] = static_cast<float>(s.kept[i] + static_cast<double>(centre) * s.weights[i]);
    }
}

// The record of a probe of centre c, written into *out: the warped trajectory's frequency changes,
// not yet measured.
void ProbeRecord(const Search& s, float c, DLPartialRecord* out) {
    float u[kN];
    Warp(s, c, u);
    DLPartialRecord& probe = *out;
    probe = DLPartialRecord{};
    probe.frequency = s.k0 < s.kEnd ? u[s.k0] : 0.0f;
    probe.bandSelector = s.rec->bandSelector;
    probe.panSide = s.rec->panSide;
    probe.windowStart = s.rec->windowStart;
    probe.windowEnd = s.rec->windowEnd;
    if (s.rate <= 0.0 || s.hop <= 0.0) return;
    for (uint32_t i = s.k0; i + 1 < s.kEnd; ++i) {
        if (u[i] == 0.0f || u[i + 1] == 0.0f) continue;
        const float diff = u[i + 1] - u[i];
        const double radians = s.radiansPerHz * static_cast<double>(diff);
        probe.frequencyChanges[i] = s.inverseHop != 0.0 ? radians * s.inverseHop : radians / s.hop;
    }
}

// A probe of centre c measured against the signal, into *out, its phase left where phaseAt says.
void Probe(const Search& s, float c, DLPartialRecord* out, DLPhaseAt phaseAt) {
    ProbeRecord(s, c, out);
    DLMeasurePartial(s.ctx, s.frame, out, 1, 0, 0, phaseAt);
}

// The probes of centres ca and cb, measured together.
void ProbeTwo(const Search& s, float ca, float cb, DLPartialRecord* a, DLPartialRecord* b, DLPhaseAt phaseAt) {
    ProbeRecord(s, ca, a);
    ProbeRecord(s, cb, b);
    DLMeasurePartialPair(s.ctx, s.frame, a, b, 1, 0, 0, phaseAt);
}

bool InRange(const DLRunSettings& run, float c) { return c >= run.lowestFrequency && c <= run.highestFrequency; }

// Once a search has bracketed its maximum its verdict is settled, and it stops when its step is within
// this fraction of the frequency (about a cent) if its own precision is finer: each further halving
// costs two probes and moves no note's pitch.
constexpr float kBracketedStopFraction = 1.0f / 1773.2766f;

uint32_t SpacingSteps(float f) {
    const int32_t s = static_cast<int32_t>(DLPeakSpacingSteps(f) / 7.0f + 0.5f);
    return static_cast<uint32_t>(std::max(1, s));
}

// Sets s up for probing the partial of rec around frame: the trajectory, its warp weights and the
// track's rate and step.
void StartSearch(Search& s, DLBlockState* ctx, uint32_t frame, const DLPartialRecord* rec) {
    s.ctx = ctx;
    s.frame = frame;
    s.rec = rec;
    uint32_t fs = 0;
    uint32_t fe = 0;
    DLSampleRangeToFrames(static_cast<int32_t>(rec->windowStart), rec->windowEnd, &fs, &fe);
    s.fs = fs;
    s.n2 = std::max<int64_t>({1, static_cast<int64_t>(fe) - frame, static_cast<int64_t>(frame) - fs + 1}) + 1;
    s.k0 = 0;
    s.kEnd = 0;
    bool found = false;
    for (uint32_t i = 0; i < kN; ++i) {
        s.t[i] = rec->frequencyChanges[i];
        if (s.t[i] == 0.0) continue;
        if (!found) {
            s.k0 = i;
            found = true;
        }
        s.kEnd = i + 1;
    }
    WarpWeights(s);
    const DLTrack* track = DLTrackRecord(-1);
    s.rate = track == nullptr ? 0.0 : track->sourceFormat.sampleRate;
    s.hop = track == nullptr ? 0.0 : track->frameSize;
    s.radiansPerHz = s.rate > 0.0 ? 2.0 * M_PI / s.rate : 0.0;
    s.inverseHop = 0.0;
    if (track != nullptr && track->frameSize != 0 && (track->frameSize & (track->frameSize - 1)) == 0) {
        s.inverseHop = 1.0 / s.hop;
    }
}

// The centre of the parabola through three scores y at centres x, worked out from the centres' offsets
// from origin; false when the scores do not bend down (no top between or beside them).
bool ScoreTop(const float x[3], const double y[3], float origin, float* top) {
    const double offsets[3] = {static_cast<double>(x[0]) - origin, static_cast<double>(x[1]) - origin,
                               static_cast<double>(x[2]) - origin};
    double coef[3];
    DLFitParabola(offsets, y, coef);
    if (!(coef[0] < 0.0)) return false;
    *top = origin + static_cast<float>(-0.5 * coef[1] / coef[0]);
    return true;
}

}  // namespace

int32_t DLRefinePartial(DLBlockState* ctx, uint32_t frame, DLPartialRecord* rec, uint32_t steps, float lo, float hi,
                        float precision) {
    Search s{};
    StartSearch(s, ctx, frame, rec);
    rec->amplitude = 0.0f;
    rec->score = 0.0;
    float q = (hi - lo) / 4.0f;
    const float stop = 0.9f * precision;
    const float bracketedStop = std::max(stop, 0.9f * lo * kBracketedStopFraction);
    bool remembered = false;
    double rememberedScore = 0.0;
    bool lowMark = false;
    bool highMark = false;
    // Only the best probe's phase is read: the probes leave theirs at the window's first sample and the
    // best one's is carried on to the frame at the end (measuredFrequency: its frequency there).
    constexpr DLPhaseAt kProbePhase = DLPhaseAt::kWindowStart;
    bool measured = false;
    float measuredFrequency = 0.0f;
    for (uint32_t pass = 1;; ++pass) {
        float ca = lo + q;
        float cb = hi - q;
        DLPartialRecord a;
        DLPartialRecord b;
        if (q > 0.0f) {
            ProbeTwo(s, ca, cb, &a, &b, kProbePhase);
        } else {
            // A range of one frequency: both probes would measure the same centre.
            Probe(s, ca, &a, kProbePhase);
            b = a;
        }
        if (a.score == 0.0 && b.score == 0.0) break;
        if (pass == 1 && std::fabs(a.score - b.score) > 0.1 && steps >= 2) {
            const bool low = a.score > b.score;
            for (uint32_t slide = 0; slide + 1 < steps; ++slide) {
                const float c = low ? lo - q : hi + q;
                if (!InRange(ctx->run, c)) break;
                DLPartialRecord p;
                Probe(s, c, &p, kProbePhase);
                if (!(p.score > (low ? a.score : b.score))) break;
                const float width = 4.0f * q;
                if (low) {
                    lo -= width;
                    hi -= width;
                    b = p;
                    cb = c;
                    ca = lo + q;
                    Probe(s, ca, &a, kProbePhase);
                } else {
                    lo += width;
                    hi += width;
                    a = p;
                    ca = c;
                    cb = hi - q;
                    Probe(s, cb, &b, kProbePhase);
                }
                if ((a.score > b.score) != low) break;
            }
        }
        const bool bWins = a.score < b.score;
        const DLPartialRecord& winner = bWins ? b : a;
        const float centre = bWins ? cb : ca;
        const float oldLo = lo;
        const float oldHi = hi;
        if (bWins) {
            lo = oldHi - 2.0f * q;
        } else {
            hi = oldLo + 2.0f * q;
        }
        if (!remembered || winner.score >= rememberedScore) {
            remembered = true;
            rememberedScore = winner.score;
            if (bWins) {
                highMark = true;
            } else {
                lowMark = true;
            }
        } else {
            remembered = false;
            rememberedScore = 0.0;
            lowMark = true;
            highMark = true;
            if (bWins) {
                hi = oldHi - q;
            } else {
                lo = oldLo + q;
            }
        }
        if (winner.score > rec->score) {
            *rec = winner;
            measured = true;
            measuredFrequency = winner.frequency;
            rec->frequency = centre;
        }
        q = (hi - lo) / 4.0f;
        if (!(q > stop)) break;
        if (lowMark && highMark && !(q > bracketedStop)) break;
    }
    if (measured) DLCarryPhaseToFrame(rec, frame, measuredFrequency);
    if (lowMark && highMark) return 0;
    if (highMark) return 1;
    return -1;
}

int32_t DLFitPartialVertex(DLBlockState* ctx, uint32_t frame, DLPartialRecord* rec, float lo, float hi,
                           DLPartialRecord* middle, float unheard, bool phases) {
    Search s{};
    StartSearch(s, ctx, frame, rec);
    // Without phases the probes leave theirs at the window's first sample: nothing reads them.
    const DLPhaseAt phaseAt = phases ? DLPhaseAt::kFrame : DLPhaseAt::kWindowStart;
    rec->amplitude = 0.0f;
    rec->score = 0.0;
    const float q = (hi - lo) / 4.0f;
    const float centres[3] = {lo + q, (lo + hi) / 2.0f, hi - q};
    DLPartialRecord probes[3];
    if (q > 0.0f) {
        ProbeTwo(s, centres[0], centres[2], &probes[0], &probes[2], phaseAt);
    } else {
        Probe(s, centres[0], &probes[0], phaseAt);
        probes[2] = probes[0];
    }
    if (middle != nullptr) middle->frequency = 0.0f;
    if (probes[0].score == 0.0 && probes[2].score == 0.0) return -1;
    if (probes[0].amplitude < unheard && probes[2].amplitude < unheard) return kFitUnheard;
    Probe(s, centres[1], &probes[1], phaseAt);
    if (middle != nullptr) {
        *middle = probes[1];
        middle->frequency = centres[1];
    }
    // The best of the probes measured, the lower centre first on a tie.
    auto keep = [rec](const DLPartialRecord& probe, float centre) {
        if (!(probe.score > rec->score)) return;
        *rec = probe;
        rec->frequency = centre;
    };
    for (uint32_t i = 0; i < 3; ++i) keep(probes[i], centres[i]);
    const double scores[3] = {probes[0].score, probes[1].score, probes[2].score};
    float vertex = 0.0f;
    if (!ScoreTop(centres, scores, centres[1], &vertex)) {
        return probes[2].score > probes[0].score ? 1 : -1;
    }
    if (vertex > hi) return 1;
    if (vertex < lo) return -1;
    DLPartialRecord top;
    Probe(s, vertex, &top, phaseAt);
    keep(top, vertex);
    if (vertex >= centres[0] && vertex <= centres[2]) return 0;
    // Beyond a quarter point the parabola is drawn out past its probes and its top falls short of the
    // score's: a second one through the top and the two probes nearest it.
    const bool below = vertex < centres[0];
    const float x[3] = {vertex, below ? centres[0] : centres[1], below ? centres[1] : centres[2]};
    const double y[3] = {top.score, below ? probes[0].score : probes[1].score, below ? probes[1].score : probes[2].score};
    float second = 0.0f;
    if (!ScoreTop(x, y, vertex, &second)) return 0;
    if (second > hi) return 1;
    if (second < lo) return -1;
    Probe(s, second, &top, phaseAt);
    keep(top, second);
    return 0;
}

uint32_t DLRefineNextBin(DLBlockState* ctx, uint32_t frame, const DLFrameBins* bins, DLPartialRecord* out,
                         int32_t* counter) {
    *out = DLPartialRecord{};
    *counter += 1;
    if (bins == nullptr || bins->bins == nullptr || bins->order == nullptr || *counter < 0 ||
        static_cast<uint32_t>(*counter) >= bins->usable) {
        return 0;
    }
    DLSpectrumBin& bin = bins->bins[bins->order[*counter]];
    const double floor = static_cast<double>(bin.amplitude) / (2.0 * DLRunBinCount) / 0.7071067812;
    if (bin.frequency == 0.0f || bin.amplitude == 0.0f || floor < 1.0) return 0;

    const float f = bin.frequency;
    const uint32_t side = static_cast<uint32_t>(DLPanSide(bin.pan));
    const uint32_t steps = SpacingSteps(f);
    const float lo0 = std::max(ctx->run.lowestFrequency, f - 7.0f * static_cast<float>(steps));
    const float precision = 2.0f * std::max(0.0f, lo0 / 17732.766f);
    uint32_t start = 0, end = 0, ws = 0, we = 0;
    DLMeasureFrameRange(frame, 0, lo0, &start, &end, &ws, &we);
    DLPartialRecord record{};
    if (frame >= ws && frame - ws < kN) record.frequencyChanges[frame - ws] = f;
    record.bandSelector = static_cast<int32_t>(DLBandForFrequency(1, f));
    record.windowStart = start;
    record.windowEnd = end;
    record.panSide = side;
    const float lo = std::max(ctx->run.lowestFrequency, f - 7.0f);
    const float hi = std::min(ctx->run.highestFrequency, f + 7.0f);
    // The cached energies are those of this frame's window when the range is the same.
    if (!bins->frameMeasured || ctx->measureStart != start || ctx->measureEnd != end) {
        DLResetMeasureCache(ctx, start, end);
    }
    const int32_t r = DLRefinePartial(ctx, frame, &record, steps, lo, hi, precision);
    bin.amplitude = 0.0f;
    if (r != 0 || record.score <= 0.0 || record.frequency == 0.0f || record.amplitude < 1.0f) return 1;
    *out = record;
    out->score = static_cast<double>(f);
    out->amplitude = DLCompressAmplitude(record.amplitude);
    out->tag = 0;
    return 1;
}

uint32_t DLRefinePeakTrack(DLBlockState* ctx, uint32_t frame, DLSpectralPeak* peak, const DLSpectralPeak* peaks,
                           const uint16_t* counts) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || DLRunBinCount == 0) return 0;
    const float binw = static_cast<float>(track->sourceFormat.sampleRate) / 2.0f / static_cast<float>(DLRunBinCount);
    const float f = peak->frequency;
    const uint32_t side = static_cast<uint32_t>(DLPanSide(peak->pan));
    uint32_t steps = SpacingSteps(f);
    float lo0 = std::max(ctx->run.lowestFrequency, f - 7.0f * static_cast<float>(steps));
    float precision = std::max(0.0f, lo0 / 17732.766f);
    double t[kN] = {};
    uint32_t start = 0, end = 0, ws = 0, we = 0;
    DLMeasureFrameRange(frame, 0, lo0, &start, &end, &ws, &we);
    peak->flags = static_cast<uint8_t>(peak->flags & ~1u);
    if (frame < ws || frame - ws >= kN) return 0;
    t[frame - ws] = f;

    const int64_t first = ctx->firstFrame;
    const int64_t forwardEnd = std::min<int64_t>(static_cast<int64_t>(ctx->endFrame) + DLLookaheadFrames, we);
    const int64_t backwardStart = std::max<int64_t>(first, ws);
    for (const int32_t d : {1, -1}) {
        float fc = f;
        int32_t pan = peak->pan;
        const DLSpectralPeak* current = peak;
        int64_t j = frame;
        for (;;) {
            const float tol = std::min(fc / 44.0f, 1.5f * binw);
            j += d;
            if (d > 0 && (j >= forwardEnd || j - static_cast<int64_t>(ws) > static_cast<int64_t>(kN) - 1)) break;
            if (d < 0 && j < backwardStart) break;
            if (j < first) break;
            const uint32_t n = counts[j - first];
            if (n == 0) break;
            const DLSpectralPeak* list = peaks + static_cast<size_t>(j - first) * kMaxFramePeaks;
            const int64_t prevFrame = j - d;
            const bool havePrev = prevFrame >= first;
            const DLSpectralPeak* prevList = havePrev ? peaks + static_cast<size_t>(prevFrame - first) * kMaxFramePeaks : nullptr;
            const uint32_t prevCount = havePrev ? counts[prevFrame - first] : 0;
            const DLSpectralPeak* best = nullptr;
            float bestDistance = 0.0f;
            for (uint32_t k = 0; k < n; ++k) {
                const DLSpectralPeak& p = list[k];
                const float distance = std::fabs(p.frequency - fc);
                if (!(distance < tol) || !DLValuesWithin28672(p.pan, pan)) continue;
                bool rejected = false;
                for (uint32_t m = 0; m < prevCount && !rejected; ++m) {
                    const DLSpectralPeak& other = prevList[m];
                    if (&other == current || !DLValuesWithin28672(other.pan, p.pan)) continue;
                    if (std::fabs(other.frequency - p.frequency) < std::fabs(fc - p.frequency)) rejected = true;
                }
                if (rejected) continue;
                if (best == nullptr || distance < bestDistance) {
                    best = &p;
                    bestDistance = distance;
                }
            }
            if (best == nullptr) break;
            t[j - ws] = best->frequency;
            fc = best->frequency;
            pan = best->pan;
            current = best;
        }
    }

    bool moved = false;
    for (uint32_t i = 0; i + 1 < kN; ++i) {
        if (t[i] != 0.0 && t[i + 1] != 0.0 && std::fabs(t[i] - t[i + 1]) != 0.0) moved = true;
    }
    if (!moved) return 0;
    if (steps >= 2) {
        double dmax = 0.0;
        for (uint32_t i = 0; i < kN; ++i) {
            if (t[i] != 0.0) dmax = std::max(dmax, std::fabs(t[i] - f));
        }
        const int32_t limit = static_cast<int32_t>(dmax / 7.0 + 0.999);
        steps = static_cast<uint32_t>(std::max<int32_t>(1, std::min<int32_t>(static_cast<int32_t>(steps), limit)));
        lo0 = std::max(ctx->run.lowestFrequency, f - 7.0f * static_cast<float>(steps));
        precision = std::max(0.0f, lo0 / 17732.766f);
    }
    DLPartialRecord record{};
    for (uint32_t i = 0; i < kN; ++i) record.frequencyChanges[i] = t[i];
    record.bandSelector = static_cast<int32_t>(DLBandForFrequency(1, f));
    record.windowStart = start;
    record.windowEnd = end;
    record.panSide = side;
    const float lo = std::max(ctx->run.lowestFrequency, f - 7.0f);
    const float hi = std::min(ctx->run.highestFrequency, f + 7.0f);
    if (hi < lo) return 0;
    DLResetMeasureCache(ctx, start, end);
    DLRefinePartial(ctx, frame, &record, steps, lo, hi, precision);
    const float a = DLCompressAmplitude(record.amplitude);
    const bool better = record.score > static_cast<double>(peak->score) && a > peak->level &&
                        (a >= peak->level + 62.0f || std::fabs(record.frequency - peak->frequency) > precision);
    if (!better) return 0;
    peak->frequency = record.frequency;
    peak->pitch = FreqToPitch(record.frequency, 440.0f);
    peak->score = static_cast<float>(record.score);
    peak->level = a;
    peak->pan = 0;
    peak->flags = static_cast<uint8_t>(peak->flags | 1u);
    return 1;
}

float DLBandLevelNear(DLBlockState* ctx, int32_t frame, float f) {
    const int64_t r = static_cast<int64_t>(frame) - ctx->firstFrame;
    if (r < 0 || r >= static_cast<int64_t>(DLLookaheadFrames) + ctx->run.blockFrames) return 0.0f;
    const int64_t slot = r + DLHistoryFrames;
    if (ctx->bandRecordCounts == nullptr || slot >= static_cast<int64_t>(ctx->bandRingSlots)) return 0.0f;
    const uint32_t count = std::min<uint32_t>(ctx->bandRecordCounts[slot], kMaxFrameBandRecords);
    if (count == 0) return 0.0f;
    const DLBandRecord* records = ctx->bandRecords + static_cast<size_t>(slot) * kMaxFrameBandRecords;
    const float bw = DLBandTable.binWidth;
    float lowMin = -1.0f;
    float highMin = -1.0f;
    for (uint32_t k = 0; k < count; ++k) {
        const DLBandRecord& record = records[k];
        if (record.frequency - 1.5f * bw > f) break;
        if (record.frequency + 1.5f * bw < f) continue;
        const float level = record.layers[0][1];
        if (record.frequency - 0.75f * bw < f) lowMin = lowMin < 0.0f ? level : std::min(lowMin, level);
        if (record.frequency + 0.75f * bw > f) highMin = highMin < 0.0f ? level : std::min(highMin, level);
    }
    return std::max(lowMin, highMin);
}
