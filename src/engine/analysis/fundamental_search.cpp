// The fundamental candidate search (see fundamental_search.h).
#include "engine/analysis/fundamental_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/notes/note_record.h"
#include "engine/analysis/candidate_construction.h"
#include "engine/analysis/harmonic_model_weights.h"
#include "engine/fepping/guide_frequencies.h"

namespace {

constexpr float kSemitoneUp = 16.817154f;    // 1 / (2^(1/12) - 1): f / this is a semitone above f, in Hz
constexpr float kSemitoneDown = 17.817154f;  // 1 / (1 - 2^(-1/12)): f / this is a semitone below f
constexpr float kHalfSemitone = 34.634308f;  // f / this is half a semitone around f, in Hz
// Above this frequency a low peak is only taken as the first (or, in the second try, second) harmonic.
constexpr float kHighLowPeakHz = 3000.0f;
constexpr uint32_t kWindowPeaks = 8;
constexpr int32_t kSeedHarmonics = 8;

float ToleranceFloor(const DLRunSettings& run) { return run.modeLow != 0 ? 10.0f : 8.5f; }

bool UsableForSlot(const DLSpectralPeak& p, int32_t slot) { return p.slotUseCounts[slot - 1] < 3; }

// The guide frequency of the frame, 0 without one.
float GuideAt(const DLBlockState* state, int32_t frame) {
    if (DLGuideFrequencies == nullptr) return 0.0f;
    const int64_t position = static_cast<int64_t>(state->startFrame) + frame - state->firstFrame;
    if (position < 0 || position >= static_cast<int64_t>(DLGuideFrameCount)) return 0.0f;
    return DLGuideFrequencies[position];
}

// Whether a candidate of the table already holds lo at slot nl and hi at slot nh, as seeds or (with
// matched set) as matched peaks.
bool AlreadyHeld(const DLCandidateState& table, int32_t lo, int32_t nl, int32_t hi, int32_t nh, bool matched) {
    for (uint32_t i = 0; i < table.count; ++i) {
        const DLFundamentalCandidate& c = table.candidates[i];
        const DLCandidateSlot& a = c.slots[nl - 1];
        const DLCandidateSlot& b = c.slots[nh - 1];
        if (matched ? (a.peak == lo && b.peak == hi) : (a.secondPeak == lo && b.secondPeak == hi)) return true;
    }
    return false;
}

// One try of a hypothesis f0 for the pair lo, hi (try 1: f0 already halved once more).
void TryHypothesis(DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount, int32_t frame, int32_t lo,
                   int32_t hi, float f0, uint32_t factor, bool oddOnly, int32_t tryIndex, float guide) {
    if (!(f0 >= state->fundamentalMin && f0 <= state->fundamentalMax)) return;
    if (guide > 0.0f && std::fabs(guide - f0) > guide / kHalfSemitone) return;
    const DLSpectralPeak& low = peaks[lo];
    const DLSpectralPeak& high = peaks[hi];
    const int32_t nl = DLHarmonicNumberOf(low.frequency, f0);
    if (nl < 1 || nl > kSeedHarmonics || (tryIndex == 1 && nl != 2) || !UsableForSlot(low, nl)) return;
    if (!(low.frequency <= kHighLowPeakHz || nl <= (tryIndex == 0 ? 1 : 2))) return;
    if (oddOnly && nl % 2 == 0) return;
    const float e = low.frequency - f0 * static_cast<float>(nl);
    if (std::fabs(e) > static_cast<float>(factor) * DLSemitoneTolerance(state->run, e < 0.0f ? -1 : 1, f0)) return;
    const int32_t nh = DLHarmonicNumberOf(high.frequency, f0);
    if (nh > kSeedHarmonics || (tryIndex == 1 && nh != nl + 2) || nh < 1 || !UsableForSlot(high, nh)) return;
    if (!(nh <= (tryIndex == 0 ? 3 : 4) || low.frequency <= kHighLowPeakHz)) return;
    const DLCandidateState& table = state->candidateTable;
    if (AlreadyHeld(table, lo, nl, hi, nh, false)) return;
    if (state->run.voices >= 3 && state->run.modeGeneral != 0 && AlreadyHeld(table, lo, nl, hi, nh, true)) return;
    DLSeedSlots seeds;
    std::fill(seeds.peak, seeds.peak + kSeedHarmonics, -1);
    seeds.peak[nl - 1] = lo;
    seeds.peak[nh - 1] = hi;
    DLExtendCandidate(state, peaks, peakCount, nl, nh, seeds, frame);
}

// Both peaks within a semitone (of f0) of their harmonic places.
bool FitsBoth(const DLRunSettings& run, float f0, float a, float b) {
    const float t = DLSemitoneTolerance(run, 1, f0);
    const auto fits = [f0, t](float f) {
        return std::fabs(f - f0 * static_cast<float>(DLHarmonicNumberOf(f, f0))) <= t;
    };
    return fits(a) && fits(b);
}

// The level-weighted pan of the filled seeds of slots lo..hi, moved 0.5001 away from 0 and truncated.
int16_t SeedPan(const DLSpectralPeak* peaks, const DLSeedSlots& seeds, int32_t lo, int32_t hi) {
    if (AnalysisChannelSlots < 2) return 0;
    double weighted = 0.0;
    double levels = 0.0;
    for (int32_t s = lo; s <= hi; ++s) {
        const int32_t k = seeds.peak[s - 1];
        if (k < 0) continue;
        weighted += static_cast<double>(peaks[k].level) * peaks[k].pan;
        levels += peaks[k].level;
    }
    double pan = levels != 0.0 ? weighted / levels : weighted;
    pan += pan < 0.0 ? -0.5001 : 0.5001;
    return static_cast<int16_t>(std::clamp(std::trunc(pan), -32767.0, 32767.0));
}

// Collects up to kWindowPeaks peaks of [lower, upper] usable for slot, scanning the frequency order
// from max(*cursor, the bucket of lower); *cursor is left where the scan stopped.
uint32_t CollectWindow(const DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount, float lower,
                       float upper, int32_t slot, int16_t pan, uint32_t* cursor, int32_t out[kWindowPeaks]) {
    uint32_t position = std::max<uint32_t>(*cursor, DLPeakBucketStart(state, lower));
    uint32_t found = 0;
    const DLOrderedPeak* ordered = state->candidateTable.orderedPeaks;
    for (; position < peakCount; ++position) {
        const DLOrderedPeak& o = ordered[position];
        if (o.frequency < lower) continue;
        if (o.frequency > upper) break;
        if (found >= kWindowPeaks) continue;
        const int32_t k = o.peak;
        const DLSpectralPeak& q = peaks[k];
        if (!(q.level >= kSeedLevelFloor) || std::abs(o.pan - pan) >= kPanApart) continue;
        if (q.slotUseCounts[slot - 1] > 2) continue;
        out[found++] = k;
    }
    *cursor = position;
    return found;
}

}  // namespace

uint16_t DLHarmonicNumberOf(float frequency, float fundamental) {
    return static_cast<uint16_t>(std::trunc(std::max(0.0f, frequency / fundamental + 0.5001f)));
}

float DLSemitoneTolerance(const DLRunSettings& run, int32_t direction, float f) {
    return std::max(ToleranceFloor(run), f / (direction < 0 ? kSemitoneDown : kSemitoneUp));
}

float DLWindowTolerance(const DLRunSettings& run, int32_t direction, float f) {
    if (direction < 0) return std::max(ToleranceFloor(run), f / kSemitoneDown / 4.0f);
    return std::max(ToleranceFloor(run), f / kSemitoneUp / 3.0f);
}

bool DLPansCompatible(const DLSpectralPeak* a, const DLSpectralPeak* b) {
    if (AnalysisChannelSlots < 2) return true;
    return std::abs(static_cast<int32_t>(a->pan) - static_cast<int32_t>(b->pan)) < kPanApart;
}

void DLFindPairHypotheses(DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount, int32_t frame) {
    DLCandidateState& table = state->candidateTable;
    table.count = 0;
    table.frameCandidateTotal = 0;
    DLHypothesisMatchesOpen(table.matches);
    const float guide = GuideAt(state, frame);
    for (uint32_t i = 0; i < peakCount; ++i) {
        if (!(peaks[i].level >= kSeedLevelFloor)) continue;
        for (uint32_t j = i; j < peakCount; ++j) {
            if (!(peaks[j].level >= kSeedLevelFloor)) continue;
            const float fi = peaks[i].frequency;
            const float fj = peaks[j].frequency;
            const float d = std::fabs(fi - fj);
            if (j != i && !(d >= kPairMinimumHz)) continue;
            if (!DLPansCompatible(&peaks[i], &peaks[j])) continue;
            const int32_t lo = static_cast<int32_t>(fj <= fi ? j : i);
            const int32_t hi = static_cast<int32_t>(fj <= fi ? i : j);
            float f0 = j == i ? fi : d;
            uint32_t factor = 1;
            bool oddOnly = false;
            int32_t tries = j != i ? 2 : 1;
            if (!FitsBoth(state->run, f0, fi, fj)) {
                tries = 1;
                oddOnly = true;
                if (FitsBoth(state->run, f0 * 0.5f, fi, fj)) {
                    f0 *= 0.5f;
                    factor = 2;
                } else if (FitsBoth(state->run, d / 3.0f, fi, fj)) {
                    f0 = d / 3.0f;
                    factor = 3;
                } else {
                    continue;
                }
            }
            for (int32_t k = 0; k < tries; ++k) {
                TryHypothesis(state, peaks, peakCount, frame, lo, hi, k == 0 ? f0 : f0 * 0.5f, factor, oddOnly, k,
                              guide);
            }
        }
    }
    DLHypothesisMatchesClose(table.matches);
}

void DLExtendCandidate(DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount, int32_t lowSlot,
                       int32_t highSlot, DLSeedSlots seeds, int32_t frame) {
    const int32_t lo = lowSlot;
    const int32_t hi = highSlot;
    int32_t filled[kSeedHarmonics];
    int32_t filledCount = 0;
    for (int32_t s = lo; s <= hi; ++s) {
        if (seeds.peak[s - 1] >= 0) filled[filledCount++] = s;
    }
    const auto freqOf = [&](int32_t slot) { return peaks[seeds.peak[slot - 1]].frequency; };

    bool belowKnown = false;
    float belowEstimate = 0.0f;
    float belowStep = 0.0f;
    if (lo > 1 && filledCount >= 2) {
        const int32_t a = filled[0];
        const int32_t b = filled[1];
        belowStep = (freqOf(b) - freqOf(a)) / static_cast<float>(b - a);
        belowEstimate = freqOf(a) - belowStep * static_cast<float>(a - lo + 1);
        belowKnown = true;
    }
    float aboveStep = 0.0f;
    float aboveEstimate = 0.0f;
    if (hi < kSeedHarmonics && filledCount >= 1) {
        const int32_t u = filled[filledCount - 1];
        if (filledCount >= 2) {
            const int32_t l = filled[filledCount - 2];
            aboveStep = (freqOf(u) - freqOf(l)) / static_cast<float>(u - l);
            aboveEstimate = freqOf(u) + aboveStep * static_cast<float>(hi + 1 - u);
        } else {
            aboveStep = freqOf(u);
            aboveEstimate = freqOf(u) * static_cast<float>(hi + 1);
        }
    }
    const float belowLower = belowEstimate - DLWindowTolerance(state->run, -1, belowStep);
    const float belowUpper = belowEstimate + DLWindowTolerance(state->run, 1, belowStep);
    const float aboveLower = aboveEstimate - DLWindowTolerance(state->run, -1, aboveStep);
    const float aboveUpper = aboveEstimate + DLWindowTolerance(state->run, 1, aboveStep);
    const int16_t pan = SeedPan(peaks, seeds, lo, hi);

    const bool belowDone = lo == 1 || !belowKnown || belowEstimate < state->fundamentalMin;
    const bool aboveDone = hi == kSeedHarmonics || filledCount == 0 || aboveLower > kExtensionTopHz;
    if (belowDone && aboveDone) {
        DLFindFundamentalCandidates(state, peaks, peakCount, seeds.peak, pan, -1);
        return;
    }

    uint32_t cursor = 0;
    int32_t below[kWindowPeaks];
    int32_t above[kWindowPeaks];
    uint32_t belowCount = 0;
    uint32_t aboveCount = 0;
    if (lo > 1 && belowKnown && belowEstimate > state->fundamentalMin) {
        belowCount = CollectWindow(state, peaks, peakCount, belowLower, belowUpper, lo - 1, pan, &cursor, below);
    }
    if (hi < kSeedHarmonics && filledCount >= 1 && aboveLower < kExtensionTopHz) {
        aboveCount = CollectWindow(state, peaks, peakCount, aboveLower, aboveUpper, hi + 1, pan, &cursor, above);
    }

    const int32_t newLo = lo > 1 ? lo - 1 : lo;
    const int32_t newHi = hi < kSeedHarmonics ? hi + 1 : hi;
    const uint32_t belowOptions = lo > 1 ? belowCount + 1 : 1;
    const uint32_t aboveOptions = hi < kSeedHarmonics ? aboveCount + 1 : 1;
    // Reaching the full range 1..8 finishes at once, with the seeds as they stood: the eighth slot's
    // peak is found again when the candidate's harmonics are matched.
    const bool finishing = newLo == 1 && newHi == kSeedHarmonics;
    for (uint32_t b = 0; b < belowOptions; ++b) {
        DLSeedSlots withBelow = seeds;
        if (lo > 1) withBelow.peak[lo - 2] = b == 0 ? -1 : below[b - 1];
        if (finishing) {
            // Every choice above makes this very build, which reads only the seeds, the peaks and the
            // table. Once one writes nothing, or only appends (each hypothesis then meets its own record,
            // or the one that dropped it, as strong as before), the table answers the next one as it
            // did: it would write nothing.
            const int16_t finishPan = SeedPan(peaks, withBelow, newLo, newHi);
            for (uint32_t a = 0; a < aboveOptions; ++a) {
                bool overwrote = false;
                if (!DLFindFundamentalCandidates(state, peaks, peakCount, withBelow.peak, finishPan, -1, &overwrote) ||
                    !overwrote)
                    break;
            }
            continue;
        }
        for (uint32_t a = 0; a < aboveOptions; ++a) {
            DLSeedSlots next = withBelow;
            if (hi < kSeedHarmonics) next.peak[hi] = a == 0 ? -1 : above[a - 1];
            DLExtendCandidate(state, peaks, peakCount, newLo, newHi, next, frame);
        }
    }
}
