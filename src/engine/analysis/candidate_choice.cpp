// Choice of a frame's next note candidate (see candidate_choice.h). Amplitudes are summed on the
// expanded scale and kept on the compressed one; the harmonic series of what the found notes explain is
// shaped with the spectrum peak picking before it is taken out. A candidate that only echoes a stronger
// note's upper harmonics is no note of its own. A held note whose even harmonics rise while its odd ones
// stay, suddenly or over the frames the analysis window takes to let a note in, has an octave struck above
// it: the rise is the new note's, so that note goes first.
#include "engine/analysis/candidate_choice.h"

#include <algorithm>
#include <cmath>

#include "document/harmonics/frequency_pitch.h"
#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "document/tracks/pan_compatibility.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/candidate_ranking.h"
#include "engine/analysis/harmonic_series_shaping.h"

namespace {

constexpr uint32_t kMatchesPerHarmonic = 8;
// A candidate within half a semitone of a found note's harmonic lies on that harmonic.
constexpr float kEchoPitchTolerance = 0.5f;
// How many times stronger than a candidate on its harmonic a found note must be to explain it.
constexpr float kEchoStrengthRatio = 4.0f;
// A note held this many frames or more is a held note whose harmonics have a recent history.
constexpr uint8_t kHeldFrames = 3;
// Even harmonics this many times above their recent maxima (expanded scale) carry a new octave ...
constexpr float kEvenRise = 1.3f;
// ... while odd harmonics at most this many times above theirs show the held note itself did not swell.
constexpr float kOddRise = 1.2f;
// The analysis window lets a struck note in over about this long, and the held note's recent maxima
// follow its even harmonics up frame by frame; what they stood at before is read from this far back.
constexpr double kWindowRampSeconds = 0.045;
// A candidate within half a semitone of twice a fundamental lies an octave above it.
constexpr float kOctavePitchTolerance = 0.5f;

struct HarmonicMatch {
    int32_t slot;  // the candidate's harmonic index (0-based)
    float weight;
};

// A_g: the strength of a found note over its 48 harmonics.
float NoteStrength(const DLHarmonicGroup& g) {
    float sum = 0.0f;
    for (uint32_t k = 0; k < kRecordHarmonics; ++k) {
        sum += std::max(0.5f * g.harmonicValues[k], g.harmonics[k].level);
    }
    return sum;
}

// Whether peak k is one of the peaks a found note's harmonic entries were made of.
bool NoteHoldsPeak(const DLHarmonicGroup& g, int32_t k) {
    for (uint32_t h = 0; h < kRecordHarmonics; ++h) {
        const DLSpectralPeak& entry = g.harmonics[h];
        const uint32_t sources = std::min<uint32_t>(entry.sourceCount, 8);
        for (uint32_t i = 0; i < sources; ++i) {
            if (entry.sourcePeaks[i] == k) return true;
        }
    }
    return false;
}

// Expanded sums of a candidate's odd (1, 3, 5, ..) and even (2, 4, ..) harmonics, now and at their
// recent maxima.
struct ParitySums {
    float odd = 0.0f;
    float even = 0.0f;
    float oddBefore = 0.0f;
    float evenBefore = 0.0f;
};

ParitySums SumsByParity(const DLFundamentalCandidate& c, const float* maxima) {
    ParitySums s;
    for (uint32_t k = 0; k < kRecordHarmonics; ++k) {
        const bool odd = k % 2 == 0;
        (odd ? s.odd : s.even) += DLExpandAmplitude(c.slots[k].amplitude);
        (odd ? s.oddBefore : s.evenBefore) += DLExpandAmplitude(maxima[k]);
    }
    return s;
}

// Even harmonics well above the maxima while the odd ones are not.
bool EvenRoseOverOdd(const ParitySums& s) {
    return s.oddBefore > 0.0f && s.odd <= kOddRise * s.oddBefore && s.even > kEvenRise * s.evenBefore;
}

// Whether the candidate is a held note whose even harmonics rose well above their recent maxima while its
// odd ones did not: the new even energy is a note an octave up.
bool EvenHarmonicsRose(const DLFundamentalCandidate& c) {
    if (c.historyLength < kHeldFrames || c.historyLength == 255) return false;
    return EvenRoseOverOdd(SumsByParity(c, c.historyMaxima));
}

// Whether the held candidate's even harmonics stand well above what they were before the analysis
// window's ramp while its odd ones do not, taken all together nor without the fundamental: an octave
// that comes in over several frames, each rising less than the recent maxima's bar. A tone that only
// brightens lifts its odd upper harmonics with its even ones.
bool EvenHarmonicsRoseOverTheRamp(DLCandidateState* ctx, const DLFundamentalCandidate& c) {
    const uint32_t skip = DLCandidateFramesFor(ctx, kWindowRampSeconds);
    if (c.historyLength == 255 || c.historyLength < skip + kHeldFrames) return false;
    float before[kRecordHarmonics];
    DLTraceCandidateHistoryFrom(ctx, &c, before, 0, skip);
    float oddUpper = 0.0f;
    float oddUpperBefore = 0.0f;
    for (uint32_t k = 2; k < kRecordHarmonics; k += 2) {
        oddUpper += DLExpandAmplitude(c.slots[k].amplitude);
        oddUpperBefore += DLExpandAmplitude(before[k]);
    }
    return EvenRoseOverOdd(SumsByParity(c, before)) && oddUpper <= kOddRise * oddUpperBefore;
}

bool Accepted(const DLCandidateState* ctx, const DLFundamentalCandidate* c, const DLHarmonicGroup* notes,
              uint32_t noteCount) {
    const DLRunSettings& run = ctx->block->run;
    return DLCandidateResidualScore(run, c, notes, noteCount) > DLCandidateThreshold(run, c, notes, noteCount) &&
           !DLIsHarmonicEcho(run, c, notes, noteCount, ctx->noteWindowCount);
}

// The strongest candidate of the order list an octave above the held candidate c, under the upper limit
// and on c's side of the stereo image, or null.
DLFundamentalCandidate* OctaveAbove(DLCandidateState* ctx, const DLFundamentalCandidate& c) {
    DLFundamentalCandidate* up = nullptr;
    const float pitch = FreqToPitch(c.frequency, 440.0f) + 12.0f;
    for (uint32_t p = 0; p < ctx->count; ++p) {
        DLFundamentalCandidate* u = &ctx->candidates[ctx->order[p]];
        if (!(u->frequency > c.frequency && u->frequency <= ctx->upperFrequencyLimit)) continue;
        if (!(u->amplitudeSum > 0.0f)) continue;
        if (std::fabs(FreqToPitch(u->frequency, 440.0f) - pitch) >= kOctavePitchTolerance) continue;
        if (!DLValuesWithin28672(u->pan, c.pan)) continue;
        if (up == nullptr || u->amplitudeSum > up->amplitudeSum) up = u;
    }
    return up;
}

}  // namespace

DLFundamentalCandidate* DLPickBestCandidate(DLCandidateState* ctx, const DLHarmonicGroup* notes,
                                            uint32_t noteCount, uint8_t* verdict) {
    *verdict = 0;
    DLFundamentalCandidate* choice = nullptr;
    float best = 0.0f;
    for (uint32_t p = 0; p < ctx->count; ++p) {
        DLFundamentalCandidate* c = &ctx->candidates[ctx->order[p]];
        if (!(c->frequency <= ctx->upperFrequencyLimit)) continue;
        if (c->amplitudeSum > best) {
            best = c->amplitudeSum;
            choice = c;
        }
    }
    if (choice == nullptr) return nullptr;
    if (choice->historyLength >= kHeldFrames && choice->historyLength != 255) {
        DLFundamentalCandidate* up = OctaveAbove(ctx, *choice);
        if (up != nullptr && (EvenHarmonicsRose(*choice) || EvenHarmonicsRoseOverTheRamp(ctx, *choice)) &&
            Accepted(ctx, up, notes, noteCount)) {
            *verdict = kCandidateAccepted;
            return up;
        }
    }
    if (Accepted(ctx, choice, notes, noteCount)) *verdict = kCandidateAccepted;
    return choice;
}

bool DLIsHarmonicEcho(const DLRunSettings& run, const DLFundamentalCandidate* cand, const DLHarmonicGroup* notes,
                      uint32_t noteCount, uint32_t windowEntries) {
    // In voice and wide mode the residual score and the threshold already weigh what lower notes explain.
    if (run.modeVoice || run.modeWide) return false;
    // A history runs back no further than the note window: a candidate held through all of it sounded
    // before any note whose history is as long could have begun, however late that note came in under it.
    if (windowEntries > 0 && cand->historyLength != 255 && cand->historyLength >= windowEntries) return false;
    float sum = 0.0f;
    uint32_t matched = 0;
    for (uint32_t i = 0; i < kRecordHarmonics; ++i) {
        sum += cand->slots[i].amplitude;
        if (cand->slots[i].peak >= 0) ++matched;
    }
    // A lone peak (a pure tone) has no series of its own to compare; it may well be a note.
    if (matched < 2 || !(cand->frequency > 0.0f)) return false;
    const float pitch = FreqToPitch(cand->frequency, 440.0f);
    for (uint32_t gi = 0; gi < noteCount; ++gi) {
        const DLHarmonicGroup& g = notes[gi];
        if (g.kind != 1 || !(g.frequency > 0.0f)) continue;
        const int32_t n = static_cast<int32_t>(cand->frequency / g.frequency + 0.5f);
        if (n < 2 || n > static_cast<int32_t>(kRecordHarmonics)) continue;
        const float fn = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(n), g.inharmonicity, g.frequency);
        if (std::fabs(FreqToPitch(fn, 440.0f) - pitch) >= kEchoPitchTolerance) continue;
        // The note began with or before the candidate and is more than four times as strong, the bar
        // voice and wide mode set for any note above a lower one.
        if (g.continuityCount < cand->historyLength) continue;
        if (!(NoteStrength(g) > kEchoStrengthRatio * sum)) continue;
        // What is left at the candidate's fundamental is no more than the note itself put at that
        // harmonic: a tone played there would stand above the note's own harmonic.
        if (cand->slots[0].amplitude > g.harmonics[n - 1].level) continue;
        bool shared = true;
        for (uint32_t i = 0; i < kRecordHarmonics && shared; ++i) {
            const int32_t k = cand->slots[i].peak;
            shared = k < 0 || NoteHoldsPeak(g, k);
        }
        if (shared) return true;
    }
    return false;
}

float DLCandidateThreshold(const DLRunSettings& run, const DLFundamentalCandidate* cand, const DLHarmonicGroup* notes,
                           uint32_t noteCount) {
    if (cand->historyLength >= 3) return 32.0f;
    const float lowerBelow = cand->slots[0].pitch - 0.6666667f;
    float q = 0.0f;
    float lowerSum = 0.0f;
    float allSum = 0.0f;
    const bool voiceOrWide = run.modeVoice || run.modeWide;
    for (uint32_t i = 0; i < noteCount; ++i) {
        const float a = NoteStrength(notes[i]);
        allSum += a;
        if (notes[i].harmonics[0].pitch < lowerBelow) {
            lowerSum += a;
            if (voiceOrWide) q = std::max(q, a / 4.0f);
        }
    }
    const float c = run.modeVoice ? 0.055f : 0.06f;
    return std::max({q, 0.075f * lowerSum, c * allSum, 200.0f});
}

float DLCandidateResidualScore(const DLRunSettings& run, const DLFundamentalCandidate* cand, const DLHarmonicGroup* notes,
                               uint32_t noteCount) {
    float best = 0.0f;
    for (uint32_t i = 0; i < kRecordHarmonics; ++i) best += cand->slots[i].amplitude;
    if ((!run.modeVoice && !run.modeWide) || noteCount == 0) return best;

    float held[kRecordHarmonics];
    for (uint32_t i = 0; i < kRecordHarmonics; ++i) held[i] = 0.8f * cand->historyMaxima[i];
    float explained[kRecordHarmonics] = {};
    const bool stereo = run.channelGroups >= 3;

    for (uint32_t gi = 0; gi < noteCount; ++gi) {
        const DLHarmonicGroup& g = notes[gi];
        const float p = stereo ? static_cast<float>(DLPanCloseness(g.pan, cand->pan)) : 1.0f;
        if (p == 0.0f) continue;
        float a[kRecordHarmonics];
        for (uint32_t i = 0; i < kRecordHarmonics; ++i) a[i] = cand->slots[i].amplitude;

        HarmonicMatch matches[kRecordHarmonics][kMatchesPerHarmonic];
        uint32_t matchCount[kRecordHarmonics] = {};
        const bool octaveAbove = static_cast<int32_t>(cand->frequency / g.frequency + 0.5f) > 1 &&
                                 g.frequency > 250.0f && cand->historyLength < 2;
        for (uint32_t h = 0; h < kRecordHarmonics; ++h) {
            const float fh =
                DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(h + 1), g.inharmonicity, g.frequency);
            int32_t lo = 0;
            int32_t hi = -1;
            DLHarmonicNumberRange(&lo, &hi, g.frequency, fh, cand->frequency, cand->inharmonicity);
            for (int32_t i = lo; i <= hi; ++i) {
                const DLCandidateSlot& slot = cand->slots[i - 1];
                if (slot.peak < 0) continue;
                const float fi =
                    DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(i), cand->inharmonicity, cand->frequency);
                const float m = DLHarmonicMatchScore(run, g.harmonics[h].pitch, slot.pitch, fh, fi, 2.0f);
                if (m * p == 0.0f || matchCount[h] >= kMatchesPerHarmonic) continue;
                matches[h][matchCount[h]++] = {i - 1, octaveAbove ? p : m * p};
            }
        }

        float r[kRecordHarmonics] = {};
        for (uint32_t h = 0; h < kRecordHarmonics; ++h) {
            float s = 0.0f;
            for (uint32_t j = 0; j < matchCount[h]; ++j) {
                const HarmonicMatch& mt = matches[h][j];
                s += DLExpandAmplitude(std::max(cand->slots[mt.slot].amplitude, held[mt.slot]) * mt.weight);
            }
            explained[h] = DLCompressAmplitude(DLExpandAmplitude(explained[h]) + s);
            r[h] = DLCompressAmplitude(s);
        }
        float picked[kRecordHarmonics];
        DLSpectrumPickPeaks(run, explained, picked, kRecordHarmonics, g.frequency);

        for (uint32_t h = 0; h < kRecordHarmonics; ++h) {
            if (matchCount[h] == 0) continue;
            float w = 0.0f;
            for (uint32_t j = 0; j < matchCount[h]; ++j) w += matches[h][j].weight;
            const float e = std::max(0.0f, DLExpandAmplitude(r[h]) -
                                               (DLExpandAmplitude(explained[h]) - DLExpandAmplitude(picked[h])));
            for (uint32_t j = 0; j < matchCount[h]; ++j) {
                const HarmonicMatch& mt = matches[h][j];
                const float left = DLExpandAmplitude(cand->slots[mt.slot].amplitude) - e * mt.weight / w;
                a[mt.slot] = std::min(a[mt.slot], std::max(0.0f, DLCompressAmplitude(left)));
            }
        }

        const float f1 = DLHarmonicFrequency(kPartialHarmonic, 1.0f, cand->inharmonicity, cand->frequency);
        const float f2 = DLHarmonicFrequency(kPartialHarmonic, 2.0f, cand->inharmonicity, cand->frequency);
        float total = 0.0f;
        for (uint32_t i = 0; i < kRecordHarmonics; ++i)
            total += static_cast<float>(DLLoudnessWeighted(a[i], i == 0 ? f1 : f2));
        best = std::min(best, total);
        if (best == 0.0f) return 0.0f;
    }
    return best;
}
