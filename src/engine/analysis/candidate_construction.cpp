// Construction of candidate records (see candidate_construction.h).
#include "engine/analysis/candidate_construction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/message_by_key.h"
#include "document/harmonics/fundamental_fit.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_record.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/fundamental_search.h"
#include "engine/analysis/harmonic_model_weights.h"
#include "engine/analysis/harmonic_series_shaping.h"
#include "document/tracks/level_pitch_conversions.h"
#include "engine/analysis/partial_match_score.h"

namespace {

constexpr uint32_t kSeedHarmonics = 8;
constexpr float kSemitoneDown = 17.817154f;
// The pitch stored for a harmonic at or above the analysed range.
constexpr float kUnreachablePitch = 255.0f;

struct Hypothesis {
    float fundamental;
    float inharmonicity;
};

// One hypothesis matched against the frame's peaks.
struct Match {
    int32_t peak[kRecordHarmonics];
    float level[kRecordHarmonics];   // match score x peak level
    float model[kRecordHarmonics];   // the harmonic amplitude model of the levels
    float pitch[kRecordHarmonics];
    uint32_t count;                  // highest harmonic that found a peak
    float total;
    float modelScore;
    // The first harmonic whose pitch is not yet in pitch (never harmonic 1; past kRecordHarmonics when
    // every pitch is in). From the first harmonic whose window lies above the frame's highest peak, or
    // above kCandidateTopHz, no higher one can meet a peak either (the harmonic frequencies and their
    // windows rise with n): their pitches are needed only when the record is written, so they are
    // worked out then (PitchesOfUnsearched), by the conversion the search would have used.
    uint32_t pendingFrom;
};

float FloorHz(const DLRunSettings& run) { return run.modeLow != 0 ? 10.0f : 8.5f; }

uint32_t BitsOf(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The seeds of one fit: their frequencies and levels (harmonics 1..8) and their weighted fundamental
// (HarmonicWeightedFundamental) with the count of strong seeds placing it, which every fit of the same
// seeds starts from.
struct Seeds {
    float frequencies[kSeedHarmonics];
    float levels[kSeedHarmonics];
    float weighted;
    int32_t used;
};

// The seeds and the fundamental and inharmonicity fitted to them freely; false when the mean
// fundamental of the strong seeds (0 when none is strong) lies outside the state's range.
bool FitSeeds(const DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount, const int32_t* seeds,
              Seeds* s, float* free, float* freeB) {
    for (uint32_t n = 0; n < kSeedHarmonics; ++n) {
        s->frequencies[n] = 0.0f;
        s->levels[n] = 0.0f;
        const int32_t k = seeds[n];
        if (k < 0 || static_cast<uint32_t>(k) >= peakCount) continue;
        s->frequencies[n] = peaks[k].frequency;
        s->levels[n] = peaks[k].level;
    }
    s->used = 0;
    s->weighted = HarmonicWeightedFundamental(s->frequencies, s->levels, &s->used);
    const float mean = s->used > 0 ? s->weighted : 0.0f;
    if (!(mean >= state->fundamentalMin && mean <= state->fundamentalMax)) return false;
    *free = 0.0f;
    *freeB = InharmonicityFitWeighted(s->weighted, s->used, free, s->frequencies, s->levels, true);
    return true;
}

// The pitch of a harmonic, or kUnreachablePitch at or above the run's highest analysed frequency.
float PitchOfHarmonic(float frequency, float highest) {
    if (frequency >= highest) return kUnreachablePitch;
    return DLFrequencyToPitchF(frequency);
}

// Matches harmonic n (frequency fn, pitch pn) to the best peak of its window, scanning the frequency
// order from position: the peak and its value go into m (left as they are when no peak scores above
// 0), and *cursor becomes the first position inside the window, if any.
inline void MatchHarmonic(const DLOrderedPeak* ordered, const DLSpectralPeak* peaks, uint32_t peakCount,
                          uint32_t position, float fn, float pn, uint32_t n, int16_t pan, float floorHz, bool low,
                          uint32_t* cursor, Match* m) {
    bool cursorSet = false;
    float best = 0.0f;
    for (; position < peakCount; ++position) {
        const DLOrderedPeak& o = ordered[position];
        if (o.pitch <= pn - 1.0f && o.frequency <= fn - floorHz) continue;
        if (o.pitch >= pn + 1.0f && o.frequency >= fn + floorHz) break;
        if (!cursorSet) {
            *cursor = position;
            cursorSet = true;
        }
        const int32_t k = o.peak;
        const DLSpectralPeak& q = peaks[k];
        if (std::abs(o.pan - pan) >= kPanApart || q.slotUseCounts[n - 1] > 2) continue;
        const float value = DLPartialMatchScoreIn(low, pn, o.pitch, fn, o.frequency) * q.level;
        if (value > best) {
            best = value;
            m->peak[n - 1] = k;
            m->level[n - 1] = value;
        }
    }
}

// Sums the matched levels and the harmonic model of them (m->count harmonics).
void ModelMatch(const DLRunSettings& run, float fundamental, Match* m) {
    m->total = 0.0f;
    m->modelScore = 0.0f;
    std::fill(m->model, m->model + kRecordHarmonics, 0.0f);
    if (m->count == 0) return;
    DLPickPeaks(run, m->level, m->model, static_cast<int32_t>(m->count), 0, fundamental);
    for (uint32_t n = 0; n < m->count; ++n) {
        m->total += m->level[n];
        m->modelScore += m->model[n];
    }
}

// Matches harmonics 1..48 (up to kCandidateTopHz) of one hypothesis to the peaks.
void MatchHarmonics(const DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount,
                    const Hypothesis& h, int16_t pan, Match* m) {
    const float floorHz = FloorHz(state->run);
    const bool low = state->run.modeLow != 0;
    const DLOrderedPeak* ordered = state->candidateTable.orderedPeaks;
    m->count = 0;
    m->pendingFrom = kRecordHarmonics + 1;
    std::fill(m->peak, m->peak + kRecordHarmonics, -1);
    std::fill(m->level, m->level + kRecordHarmonics, 0.0f);
    uint32_t cursor = 0;
    for (uint32_t n = 1; n <= kRecordHarmonics; ++n) {
        const float fn = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(n), h.inharmonicity, h.fundamental);
        if (fn > kCandidateTopHz) {
            if (n == 1) m->pitch[0] = PitchOfHarmonic(fn, state->run.highestFrequency);
            m->pendingFrom = std::max<uint32_t>(n, 2);
            break;
        }
        const float t = std::max(floorHz, fn / kSemitoneDown);
        uint32_t position = std::max<uint32_t>(cursor, DLPeakBucketStart(state, fn - t));
        if (position >= peakCount && n > 1) {
            m->pendingFrom = n;
            break;
        }
        const float pn = DLFrequencyToPitchF(fn);
        m->pitch[n - 1] = pn;
        MatchHarmonic(ordered, peaks, peakCount, position, fn, pn, n, pan, floorHz, low, &cursor, m);
        if (m->peak[n - 1] >= 0) m->count = n;
    }
    ModelMatch(state->run, h.fundamental, m);
}

// The match of record c's own hypothesis (the one it was written with) now: each harmonic keeps the
// peak it matched, but one whose peak carries changedFlag is matched afresh. Exact while no other peak
// gained level or slot uses since c was matched: the others' values can only have fallen, so the one
// that scored best still does, and a window that scored nothing still scores nothing.
void RematchChanged(const DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount,
                    const DLFundamentalCandidate& c, uint8_t changedFlag, Match* m) {
    const float floorHz = FloorHz(state->run);
    const bool low = state->run.modeLow != 0;
    const uint32_t count = std::min<uint32_t>(c.harmonicCount, kRecordHarmonics);
    m->count = 0;
    m->pendingFrom = kRecordHarmonics + 1;
    for (uint32_t n = 1; n <= kRecordHarmonics; ++n) {
        const DLCandidateSlot& slot = c.slots[n - 1];
        m->pitch[n - 1] = slot.pitch;
        m->peak[n - 1] = n <= count ? slot.peak : -1;
        m->level[n - 1] = n <= count ? slot.rawAmplitude : 0.0f;
        const int32_t k = m->peak[n - 1];
        if (k >= 0 && static_cast<uint32_t>(k) < peakCount && (peaks[k].flags & changedFlag) != 0) {
            m->peak[n - 1] = -1;
            m->level[n - 1] = 0.0f;
            const float fn = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(n), c.inharmonicity, c.frequency);
            const float t = std::max(floorHz, fn / kSemitoneDown);
            uint32_t cursor = 0;
            MatchHarmonic(state->candidateTable.orderedPeaks, peaks, peakCount, DLPeakBucketStart(state, fn - t), fn,
                          slot.pitch, n, c.pan, floorHz, low, &cursor, m);
        }
        if (m->peak[n - 1] >= 0) m->count = n;
    }
    ModelMatch(state->run, c.frequency, m);
}

// Fills the pitches MatchHarmonics left out, as it would have worked them out: a harmonic within
// kCandidateTopHz was searched up to the frame's highest peak, one above it was never searched.
void PitchesOfUnsearched(const Hypothesis& h, float highest, Match* m) {
    for (uint32_t n = m->pendingFrom; n <= kRecordHarmonics; ++n) {
        const float fn = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(n), h.inharmonicity, h.fundamental);
        m->pitch[n - 1] = fn > kCandidateTopHz ? PitchOfHarmonic(fn, highest) : DLFrequencyToPitchF(fn);
    }
    m->pendingFrom = kRecordHarmonics + 1;
}

bool SameMatchedPeaks(const DLFundamentalCandidate& c, const Match& m) {
    for (uint32_t n = 0; n < kRecordHarmonics; ++n) {
        if (c.slots[n].peak != m.peak[n]) return false;
    }
    return true;
}

// For a new hypothesis: -2 when a related record is at least as strong (the hypothesis is dropped),
// else the weakest related record (the later one of equals), or -1 when none is related.
int32_t RelatedTarget(const DLCandidateState& table, const DLSpectralPeak* peaks, const Match& m, float f1) {
    const float frequency1 = m.peak[0] >= 0 ? peaks[m.peak[0]].frequency : f1;
    int32_t target = -1;
    float targetScore = 0.0f;
    for (int32_t i = static_cast<int32_t>(table.count) - 1; i >= 0; --i) {
        const DLFundamentalCandidate& c = table.candidates[i];
        if (c.frequency == 0.0f) continue;
        // The pitch test first: most records lie far off in pitch, and both tests only read.
        if (!DLCloseEnough(m.pitch[0], c.slots[0].pitch, frequency1, c.frequency, 0.5f, 6.5f)) continue;
        const uint32_t reach = std::max<uint32_t>(m.count, std::min<uint32_t>(kRecordHarmonics, c.harmonicCount));
        // From the top down: records this close in pitch mostly share the low harmonics' peaks and part
        // in the high ones.
        bool related = true;
        for (uint32_t n = reach; n > 0 && related; --n) {
            related = c.slots[n - 1].peak == m.peak[n - 1] || c.slots[n - 1].peak == -1;
        }
        if (!related) continue;
        // Whether both matched the same peaks decides only a tie of the sums, so it is asked only then.
        const bool tie = m.total == c.amplitudeSum || m.modelScore == c.amplitudeSum;
        if (m.total < c.amplitudeSum || m.modelScore < c.amplitudeSum || (tie && SameMatchedPeaks(c, m))) return -2;
        if (target < 0 || c.amplitudeSum < targetScore) {
            target = i;
            targetScore = c.amplitudeSum;
        }
    }
    return target;
}

void WriteRecord(DLFundamentalCandidate& c, const Hypothesis& h, const Match& m, const int32_t* seeds, int16_t pan) {
    c = DLFundamentalCandidate{};
    c.frequency = h.fundamental;
    c.inharmonicity = h.inharmonicity;
    c.amplitudeSum = m.modelScore;
    c.pan = pan;
    c.harmonicCount = static_cast<uint8_t>(m.count);
    c.historyLength = 255;
    c.flags = kCandidateNew;
    // The harmonics the match counts, then the rest: no peak, no seed, the cleared levels and the pitch.
    const uint32_t count = std::min<uint32_t>(m.count, kRecordHarmonics);
    for (uint32_t n = 0; n < count; ++n) {
        DLCandidateSlot& slot = c.slots[n];
        slot.peak = m.peak[n];
        slot.secondPeak = n < kSeedHarmonics ? seeds[n] : -1;
        slot.amplitude = m.model[n];
        slot.pitch = m.pitch[n];
        slot.rawAmplitude = m.level[n];
    }
    for (uint32_t n = count; n < kRecordHarmonics; ++n) {
        DLCandidateSlot& slot = c.slots[n];
        slot.peak = -1;
        slot.secondPeak = -1;
        slot.pitch = m.pitch[n];
    }
}

}  // namespace

// A direct-mapped store: a try whose place holds another hypothesis (or one of an earlier search) is
// matched afresh and takes the place.
struct DLHypothesisMatches {
    static constexpr uint32_t kPlaces = 1024;
    struct Place {
        uint32_t search;  // the search that filled it; 0 never
        uint32_t fundamentalBits;
        uint32_t inharmonicityBits;
        int16_t pan;
        int32_t written;  // the record last written from the match in the open search, -1 none
        // 1 + the search's overwrites when a related record dropped a try of the match; 0 none.
        uint32_t dropped;
        Match match;
    };
    uint32_t search;  // the open search, 0 when closed
    uint32_t overwrites;  // records the open search has written over (a related one or a rebuilt one)
    uint32_t lastSearch;
    Place places[kPlaces];
};

namespace {

// Matches h as MatchHarmonics does, reusing the open search's earlier match of the same hypothesis:
// the match in its store place (own when there is no open search), which the caller may complete (the
// pitches left out) but must be done with before the next call. *reused is the store place (null with
// own).
Match* MatchOrReuse(DLHypothesisMatches* store, const DLBlockState* state, const DLSpectralPeak* peaks,
                    uint32_t peakCount, const Hypothesis& h, int16_t pan, Match* own,
                    DLHypothesisMatches::Place** reused) {
    *reused = nullptr;
    if (store == nullptr || store->search == 0) {
        MatchHarmonics(state, peaks, peakCount, h, pan, own);
        return own;
    }
    const uint32_t fb = BitsOf(h.fundamental);
    const uint32_t bb = BitsOf(h.inharmonicity);
    const uint32_t hash = (fb * 0x9E3779B1u) ^ (bb * 0x85EBCA77u) ^ (static_cast<uint32_t>(pan) * 0xC2B2AE3Du);
    DLHypothesisMatches::Place& place = store->places[(hash >> 16) % DLHypothesisMatches::kPlaces];
    *reused = &place;
    if (place.search == store->search && place.fundamentalBits == fb && place.inharmonicityBits == bb &&
        place.pan == pan) {
        return &place.match;
    }
    MatchHarmonics(state, peaks, peakCount, h, pan, &place.match);
    place.search = store->search;
    place.fundamentalBits = fb;
    place.inharmonicityBits = bb;
    place.pan = pan;
    place.written = -1;
    place.dropped = 0;
    return &place.match;
}

// Whether record index of the open search still holds hypothesis h on pan: the search writes a
// hypothesis only from its one match, so such a record carries that match's peaks, count and score.
bool StillHolds(const DLCandidateState& table, int32_t index, const Hypothesis& h, int16_t pan) {
    if (index < 0 || index >= static_cast<int32_t>(table.count)) return false;
    const DLFundamentalCandidate& c = table.candidates[index];
    return BitsOf(c.frequency) == BitsOf(h.fundamental) && BitsOf(c.inharmonicity) == BitsOf(h.inharmonicity) &&
           c.pan == pan;
}

}  // namespace

DLHypothesisMatches* DLHypothesisMatchesMake() {
    return static_cast<DLHypothesisMatches*>(std::calloc(1, sizeof(DLHypothesisMatches)));
}

void DLHypothesisMatchesFree(DLHypothesisMatches* matches) { std::free(matches); }

void DLHypothesisMatchesOpen(DLHypothesisMatches* matches) {
    if (matches == nullptr) return;
    if (matches->lastSearch == UINT32_MAX) {
        // The search numbers wrapped: forget every place so that no old one can pass for the new.
        std::fill(std::begin(matches->places), std::end(matches->places), DLHypothesisMatches::Place{});
        matches->lastSearch = 0;
    }
    matches->search = ++matches->lastSearch;
    matches->overwrites = 0;
}

void DLHypothesisMatchesClose(DLHypothesisMatches* matches) {
    if (matches != nullptr) matches->search = 0;
}

bool DLRebuildFundamentalCandidate(DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount,
                                   const int32_t* seeds, int32_t candidateIndex, uint8_t changedFlag) {
    if (candidateIndex < 0 || static_cast<uint32_t>(candidateIndex) >= kMaxFrameCandidates) return false;
    DLFundamentalCandidate& c = state->candidateTable.candidates[candidateIndex];
    Seeds fitted;
    float free = 0.0f;
    float freeB = 0.0f;
    // A fit outside the range writes nothing.
    const bool inRange = FitSeeds(state, peaks, peakCount, seeds, &fitted, &free, &freeB) &&
                         free >= state->fundamentalMin && free <= state->fundamentalMax;
    const Hypothesis fit{free, freeB};
    Match m;
    if (inRange && BitsOf(free) == BitsOf(c.frequency) && BitsOf(freeB) == BitsOf(c.inharmonicity)) {
        RematchChanged(state, peaks, peakCount, c, changedFlag, &m);
        if (m.count > 0) {
            // The history a record traces depends on its fundamental, first pitch and pan (all kept)
            // and on the frame's note window, not on this pass: a traced one holds, its maxima for the
            // harmonics the record still counts (no more than before: no new peak is matched).
            const uint8_t history = c.historyLength;
            float maxima[kRecordHarmonics];
            std::copy(c.historyMaxima, c.historyMaxima + kRecordHarmonics, maxima);
            WriteRecord(c, fit, m, seeds, c.pan);
            if (history != 255) {
                c.historyLength = history;
                std::copy(maxima, maxima + std::min<uint32_t>(m.count, kRecordHarmonics), c.historyMaxima);
            }
            return true;
        }
        c = DLFundamentalCandidate{};
        return false;
    }
    // The full rebuild DLFindFundamentalCandidates would make, from the fit already worked out. The
    // matching reads the peaks only, so the record is cleared once: by the write, or as it leaves.
    if (inRange) {
        MatchHarmonics(state, peaks, peakCount, fit, c.pan, &m);
        if (m.count > 0) {
            PitchesOfUnsearched(fit, state->run.highestFrequency, &m);
            WriteRecord(c, fit, m, seeds, c.pan);
            return true;
        }
    }
    c = DLFundamentalCandidate{};
    return false;
}

bool DLFindFundamentalCandidates(DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount,
                                 const int32_t* seeds, int16_t pan, int32_t candidateIndex, bool* overwrote) {
    DLCandidateState& table = state->candidateTable;
    if (overwrote != nullptr) *overwrote = false;
    const bool rebuild = candidateIndex >= 0;
    if (rebuild && static_cast<uint32_t>(candidateIndex) >= kMaxFrameCandidates) return false;
    Seeds fitted;
    float free = 0.0f;
    float freeB = 0.0f;
    if (!FitSeeds(state, peaks, peakCount, seeds, &fitted, &free, &freeB)) return false;

    Hypothesis hypotheses[2];
    uint32_t count = 0;
    hypotheses[count++] = {free, freeB};
    if (!rebuild && fitted.frequencies[0] > 0.0f) {
        float held = fitted.frequencies[0];
        const float heldB =
            InharmonicityFitWeighted(fitted.weighted, fitted.used, &held, fitted.frequencies, fitted.levels, true);
        if (!(held == free && heldB == freeB)) hypotheses[count++] = {held, heldB};
    }

    bool written = false;
    Match own;
    for (uint32_t i = 0; i < count; ++i) {
        const Hypothesis& h = hypotheses[i];
        if (!(h.fundamental >= state->fundamentalMin && h.fundamental <= state->fundamentalMax)) continue;
        Match* matched = &own;
        DLHypothesisMatches::Place* place = nullptr;
        DLHypothesisMatches* store = table.matches;
        if (rebuild) MatchHarmonics(state, peaks, peakCount, h, pan, &own);
        else matched = MatchOrReuse(store, state, peaks, peakCount, h, pan, &own, &place);
        Match& m = *matched;
        if (m.count == 0) continue;
        int32_t index = candidateIndex;
        bool appended = false;
        if (!rebuild) {
            // The relatedness test drops a try of a match the open search has tried before (the same
            // match) while the record written from it stands: a related record as strong as the match
            // (the same peaks, the same score). It drops it too when a related record dropped the last
            // try and no record has been written over since: that record still stands, and the records
            // appended since can only drop the try or be passed over.
            if (place != nullptr &&
                (StillHolds(table, place->written, h, pan) || place->dropped == store->overwrites + 1))
                continue;
            const float f1 = DLHarmonicFrequency(kPartialHarmonic, 1.0f, h.inharmonicity, h.fundamental);
            index = RelatedTarget(table, peaks, m, f1);
            if (index == -2) {
                if (place != nullptr) place->dropped = store->overwrites + 1;
                continue;
            }
            if (index >= 0 && overwrote != nullptr) *overwrote = true;
            if (index < 0) {
                if (table.count >= kMaxFrameCandidates) continue;
                index = table.count;
                appended = true;
                table.count = static_cast<uint16_t>(table.count + 1);
                if (table.count == kMaxFrameCandidates) ShowMessageByKey(0, kFullCandidateTableKey);
            }
        }
        PitchesOfUnsearched(h, state->run.highestFrequency, &m);
        if (!appended && store != nullptr && store->search != 0) ++store->overwrites;
        WriteRecord(table.candidates[index], h, m, seeds, pan);
        if (place != nullptr) place->written = index;
        written = true;
    }
    return written;
}
