// Acceptance of a candidate (see group_acceptance.h). Shares are added on the expanded scale and kept
// on the compressed one.
#include "engine/analysis/group_acceptance.h"

#include <algorithm>
#include <utility>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/harmonic_series_shaping.h"
#include "engine/analysis/partial_match_score.h"

namespace {

// Books a chosen candidate into the frame's groups. DLAcceptCandidate compares it with the groups
// already taken and either has NewGroup copy its slots into a fresh group or passes it to
// ShareOut. ShareOut first tries the candidate on each group without changing the group, orders
// the groups by the result, then hands out the amplitudes, each group seeing what the earlier ones
// left. SpreadOver and ShareOf do the spreading in both rounds. Sharing also rewrites the
// candidate's slot amplitudes, which DLSelectFundamentals then passes on to ConsumePeaks.
constexpr uint32_t kMaxSources = 8;
// Taken off a group's rating so a group that would gain nothing rates 0.
constexpr float kRatingOffset = 0.1f;

float Add(float a, float b) {
    return DLCompressAmplitude(DLExpandAmplitudeRecalled(a) + DLExpandAmplitudeRecalled(b));
}

// The spread of the candidate's harmonic n over group g: the harmonic numbers lo..hi of g it may
// fall on and their match scores s[k - lo] (entries of level 0 left out when nonZeroOnly).
struct Spread {
    int32_t lo;
    int32_t hi;
    float score[kRecordHarmonics];
    float sum;
};

// Scores the harmonics of g near the frequency of the candidate's harmonic n, comparing both
// pitches and model frequencies. DLHarmonicNumberRange has to keep lo and hi within
// 1..kRecordHarmonics, since k - 1 indexes the entries directly. An empty spread has lo above hi,
// so loops over it do nothing.
Spread SpreadOver(const DLRunSettings& run, const DLFundamentalCandidate& c, uint32_t n, const DLHarmonicGroup& g,
                  bool nonZeroOnly) {
    Spread s{};
    s.lo = 1;
    s.hi = 0;
    // A group without a fundamental has no harmonic numbers to receive anything.
    if (!(g.frequency > 0.0f)) return s;
    const float fn = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(n), c.inharmonicity, c.frequency);
    int32_t lo = 0;
    int32_t hi = -1;
    DLHarmonicNumberRange(&lo, &hi, c.frequency, fn, g.frequency, g.inharmonicity);
    s.lo = lo;
    s.hi = hi;
    for (int32_t k = lo; k <= hi; ++k) {
        const DLSpectralPeak& entry = g.harmonics[k - 1];
        float score = 0.0f;
        if (!nonZeroOnly || entry.level != 0.0f) {
            const float fk = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(k), g.inharmonicity, g.frequency);
            score = DLPartialMatchScore(run, entry.pitch, c.slots[n - 1].pitch, fk, fn);
        }
        s.score[k - lo] = score;
        s.sum += score;
    }
    return s;
}

// The share of amount x that harmonic k of the spread receives.
float ShareOf(const Spread& s, int32_t k, float x) {
    const float score = s.score[k - s.lo];
    // Scores summing above 1 are normalised so that several near matches do not multiply the
    // energy. Scores 0.9 and 0.6 give weights 0.6 and 0.4 and shares 0.54x and 0.24x; 0.4 and 0.5
    // sum to 0.9 and pass 0.4x and 0.5x unscaled. A sum of 0 takes the second branch, so nothing
    // is divided by 0.
    const float w = s.sum > 1.0f ? score / s.sum : 1.0f;
    return w * score * x;
}

// Overwrites the whole record, so nothing of an earlier use of the array element survives. Entry
// frequencies come from the model series, not from the matched peaks, and a slot without a peak
// still gets an entry, with its negative peak index as source.
void NewGroup(DLHarmonicGroup& g, const DLFundamentalCandidate& c, uint8_t choiceFlag) {
    g = DLHarmonicGroup{};
    g.frequency = c.frequency;
    g.inharmonicity = c.inharmonicity;
    g.pan = c.pan;
    g.kind = 1;
    g.id = 0;
    g.continuityCount = c.historyLength;
    g.origin = choiceFlag;
    std::copy(c.historyMaxima, c.historyMaxima + kRecordHarmonics, g.harmonicValues);
    g.level = 0.0f;
    for (uint32_t n = 1; n <= kRecordHarmonics; ++n) {
        DLSpectralPeak& entry = g.harmonics[n - 1];
        entry = DLSpectralPeak{};
        entry.frequency = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(n), c.inharmonicity, c.frequency);
        entry.pitch = c.slots[n - 1].pitch;
        entry.level = c.slots[n - 1].amplitude;
        entry.pan = c.pan;
        entry.sourcePeaks[0] = c.slots[n - 1].peak;
        for (uint32_t i = 1; i < kMaxSources; ++i) entry.sourcePeaks[i] = -1;
        entry.sourceCount = 1;
        g.level = Add(g.level, c.slots[n - 1].amplitude);
    }
}

struct Rated {
    uint32_t group;
    float value;
    bool related;
};

// Whether a rated group goes before another: related first, then the lower value, then the higher
// frequency.
bool Before(const Rated& a, const Rated& b, const DLHarmonicGroup* groups) {
    if (a.related != b.related) return a.related;
    if (a.value != b.value) return a.value < b.value;
    return groups[a.group].frequency > groups[b.group].frequency;
}

void ShareOut(const DLRunSettings& run, DLHarmonicGroup* groups, uint32_t groupCount, const bool* related,
              DLFundamentalCandidate* c) {
    const uint32_t m = std::min<uint32_t>(c->harmonicCount, kRecordHarmonics);
    float a[kRecordHarmonics];
    for (uint32_t n = 0; n < kRecordHarmonics; ++n) a[n] = c->slots[n].amplitude;

    Rated list[kMaxFrameGroups];
    uint32_t listed = 0;
    for (uint32_t gi = 0; gi < groupCount; ++gi) {
        const DLHarmonicGroup& g = groups[gi];
        float levels[kRecordHarmonics];
        for (uint32_t k = 0; k < kRecordHarmonics; ++k) levels[k] = g.harmonics[k].level;
        float total = 0.0f;
        for (uint32_t n = 1; n <= m; ++n) {
            if (a[n - 1] == 0.0f) continue;
            const Spread s = SpreadOver(run, *c, n, g, true);
            if (s.sum == 0.0f) continue;
            for (int32_t k = s.lo; k <= s.hi; ++k) {
                levels[k - 1] = Add(levels[k - 1], ShareOf(s, k, a[n - 1]));
                // Overlap is weighted with what the group already holds, so a group with no
                // sounding harmonic under the candidate ends with total 0, is not listed and
                // receives nothing.
                total += g.harmonics[k - 1].level * s.score[k - s.lo];
            }
        }
        if (!(total > 0.0f)) continue;
        float picked[kRecordHarmonics];
        DLSpectrumPickPeaks(run, levels, picked, kRecordHarmonics, g.frequency);
        float excess = 0.0f;
        // A harmonic the picking left as it was adds exactly nothing.
        for (uint32_t k = 0; k < kRecordHarmonics; ++k) {
            if (levels[k] == picked[k]) continue;
            excess += DLExpandAmplitudeRecalled(levels[k]) - DLExpandAmplitudeRecalled(picked[k]);
        }
        // The less the trial sum exceeds what the picking keeps, the lower the value and the
        // earlier the group is served; a compressed excess of 5.1 rates 5.0 and one of 0.05 rates
        // 0.
        list[listed++] = {gi, std::max(0.0f, DLCompressAmplitude(excess) - kRatingOffset), related[gi]};
    }
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (uint32_t i = 0; i + 1 < listed; ++i) {
            if (!Before(list[i + 1], list[i], groups)) continue;
            std::swap(list[i], list[i + 1]);
            exchanged = true;
        }
    }

    float r[kRecordHarmonics];
    std::copy(a, a + kRecordHarmonics, r);
    for (uint32_t li = 0; li < listed; ++li) {
        if (std::all_of(r, r + kRecordHarmonics, [](float v) { return v == 0.0f; })) break;
        DLHarmonicGroup& g = groups[list[li].group];
        float levels[kRecordHarmonics];
        for (uint32_t k = 0; k < kRecordHarmonics; ++k) levels[k] = g.harmonics[k].level;
        Spread spreads[kRecordHarmonics];
        for (uint32_t n = 1; n <= kRecordHarmonics; ++n) {
            if (a[n - 1] == 0.0f) continue;
            // Unlike in the trial, empty entries count here, so a listed group can gain harmonics
            // it did not have.
            spreads[n - 1] = SpreadOver(run, *c, n, g, false);
            const Spread& s = spreads[n - 1];
            if (s.sum == 0.0f) continue;
            for (int32_t k = s.lo; k <= s.hi; ++k) levels[k - 1] = Add(levels[k - 1], ShareOf(s, k, r[n - 1]));
        }
        float picked[kRecordHarmonics];
        DLSpectrumPickPeaks(run, levels, picked, kRecordHarmonics, g.frequency);
        for (uint32_t n = 1; n <= kRecordHarmonics; ++n) {
            // Has to be the same test as in the loop above: the spread of a slot with zero
            // amplitude was not filled in.
            if (a[n - 1] == 0.0f) continue;
            const Spread& s = spreads[n - 1];
            for (int32_t k = s.lo; k <= s.hi; ++k) {
                DLSpectralPeak& entry = g.harmonics[k - 1];
                const float left = DLExpandAmplitudeRecalled(levels[k - 1]) - DLExpandAmplitudeRecalled(picked[k - 1]);
                // The part of the level that the picking rejected stays with the candidate. On the
                // expanded scale, a remainder of 100 with a trial level of 160 and 130 picked
                // leaves 30 over, so 70 is taken; entry and group both rise by 70, and the next
                // harmonic of the spread starts from a remainder of 30.
                const float take = std::max(0.0f, DLExpandAmplitudeRecalled(r[n - 1]) - left);
                entry.level = DLCompressAmplitude(take + DLExpandAmplitudeRecalled(entry.level));
                g.level = DLCompressAmplitude(take + DLExpandAmplitudeRecalled(g.level));
                if (entry.sourceCount < kMaxSources) entry.sourcePeaks[entry.sourceCount++] = c->slots[n - 1].peak;
                r[n - 1] = std::max(0.0f, DLCompressAmplitude(DLExpandAmplitudeRecalled(r[n - 1]) - take));
            }
        }
    }
    for (uint32_t n = 0; n < kRecordHarmonics; ++n) {
        // What left the remainder is what the groups took. If no group was listed, r still equals
        // a and the difference is 0.
        const float kept = DLExpandAmplitudeRecalled(a[n]) - DLExpandAmplitudeRecalled(r[n]);
        c->slots[n].amplitude = std::max(0.0f, DLCompressAmplitude(kept));
    }
}

}  // namespace

bool DLAcceptCandidate(DLBlockState* state, DLHarmonicGroup* groups, uint16_t* groupCount, uint8_t choiceFlag,
                       DLFundamentalCandidate* candidate) {
    const uint32_t count = std::min<uint32_t>(*groupCount, kMaxFrameGroups);
    bool related[kMaxFrameGroups] = {};
    bool anyRelated = false;
    for (uint32_t gi = 0; gi < count; ++gi) {
        related[gi] = DLCloseEnough(groups[gi].harmonics[0].pitch, candidate->slots[0].pitch, groups[gi].frequency,
                                    candidate->frequency, kSamePitchTolerance, kSameFrequencyHz);
        anyRelated = anyRelated || related[gi];
    }
    // A flag of 0 forbids a new group, so such a candidate is shared out even when it is related
    // to none.
    if (!anyRelated && choiceFlag != 0) {
        if (count >= kMaxFrameGroups) return false;
        NewGroup(groups[count], *candidate, choiceFlag);
        *groupCount = static_cast<uint16_t>(count + 1);
        // The group is already stored when this answers false: with 3 voices, the third group
        // makes 3 < 3 fail and ends the passes.
        return *groupCount < std::min<uint32_t>(state->run.voices, kMaxFrameGroups);
    }
    ShareOut(state->run, groups, count, related, candidate);
    return true;
}
