// Candidate ranking and clean-up per frame (see candidate_ranking.h). Amplitudes are shaped on the
// compressed scale; claimed shares are kept on the expanded scale so that they add up. The segmented
// energy near a harmonic comes from the segmentation's band-record ring.
#include "engine/analysis/candidate_ranking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "document/tracks/pan_compatibility.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/harmonic_series_shaping.h"
#include "engine/analysis/index_sorts.h"
#include "engine/analysis/partial_match_score.h"
#include "engine/segmentation/segmentation_drivers.h"

namespace {

constexpr float kSegmentedEnergyFactor = 3.5f;
constexpr uint32_t kAllLayers = 255;
constexpr uint32_t kVoiceEventTag = 64;
// Order positions whose series sums the sharing-out keeps (a frame holds about 45 candidates).
constexpr uint32_t kSeriesSumPlaces = 128;

DLFundamentalCandidate& At(DLCandidateState* ctx, uint32_t position) {
    return ctx->candidates[ctx->order[position]];
}

// Drops removed candidates (f0 0) from the order list, order kept.
void CompactOrder(DLCandidateState* ctx) {
    uint32_t kept = 0;
    for (uint32_t p = 0; p < ctx->count; ++p)
        if (At(ctx, p).frequency != 0.0f) ctx->order[kept++] = ctx->order[p];
    ctx->count = static_cast<uint16_t>(kept);
}

float SlotSum(const DLFundamentalCandidate& c) {
    const uint32_t n = std::max<uint32_t>(1, std::min<uint32_t>(c.harmonicCount, kRecordHarmonics));
    float sum = 0.0f;
    for (uint32_t k = 0; k < n; ++k) sum += c.slots[k].amplitude;
    return sum;
}

void SortByAmplitude(DLCandidateState* ctx) {
    if (ctx->count < 2) return;
    DLSortCandidatesByAmplitude(ctx->order, ctx->candidates, ctx->count, ctx->block->sortStackStart,
                                ctx->block->sortStackEnd);
}

// Re-shapes a candidate's slots after claimed shares changed: the remainder of each slot's expanded
// amplitude bounds the slot amplitudes and sets the envelope amplitudes.
void ReshapeFromClaims(const DLRunSettings& run, DLFundamentalCandidate& c) {
    const int32_t n = std::min<int32_t>(c.harmonicCount, kRecordHarmonics);
    float r[kRecordHarmonics] = {};
    float p[kRecordHarmonics] = {};
    float z[kRecordHarmonics] = {};
    for (int32_t k = 0; k < n; ++k)
        r[k] = std::max(0.0f, DLCompressAmplitude(c.slots[k].expandedAmplitude - c.slots[k].claimedShare));
    DLPickPeaks(run, r, p, n, 0, c.frequency);
    DLHarmonicEnvelopeLimit(r, z, n);
    for (int32_t k = 0; k < n; ++k) {
        c.slots[k].amplitude = std::min(c.slots[k].amplitude, p[k]);
        c.slots[k].envelopeAmplitude = z[k];
    }
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The harmonic indexes j of the proper divisors j + 1 of each harmonic number h + 1 up to
// kSharedHarmonicsMax, smallest first: the lower harmonics whose claims the sharing-out reads.
struct DivisorIndexes {
    uint8_t count;
    uint8_t index[kClaimedHarmonics];
};

constexpr std::array<DivisorIndexes, kSharedHarmonicsMax> MakeDivisorIndexes() {
    std::array<DivisorIndexes, kSharedHarmonicsMax> table{};
    for (uint32_t h = 0; h < kSharedHarmonicsMax; ++h) {
        for (uint32_t j = 0; j < (h + 1) / 2; ++j) {
            if ((h + 1) % (j + 1) == 0) table[h].index[table[h].count++] = static_cast<uint8_t>(j);
        }
    }
    return table;
}

constexpr std::array<DivisorIndexes, kSharedHarmonicsMax> kDivisorIndexes = MakeDivisorIndexes();

float SlotValue(const DLCandidateSlot& s) { return std::max(s.envelopeAmplitude, s.amplitude); }

// Harmonic k's term in a candidate's sum of its own series when it is set against a lower one: a high
// third harmonic counts for no more than the second.
float SeriesTerm(const DLFundamentalCandidate& y, int32_t k) {
    if (k == 3 && y.slots[2].pitch > 123.0f) return std::min(SlotValue(y.slots[1]), SlotValue(y.slots[2]));
    return SlotValue(y.slots[k - 1]);
}

// The record's memo half, or null without a memo.
DLShapedAmplitudes::Half* ShapeMemo(DLCandidateState* ctx, const DLFundamentalCandidate& c, bool wide) {
    if (ctx->shapes == nullptr) return nullptr;
    const ptrdiff_t index = &c - ctx->candidates;
    if (index < 0 || index >= static_cast<ptrdiff_t>(kMaxFrameCandidates)) return nullptr;
    DLShapedAmplitudes& entry = ctx->shapes[index];
    return wide ? &entry.wide : &entry.narrow;
}

// Whether the memo half was worked out from these very inputs.
bool ShapedFrom(const DLShapedAmplitudes::Half& h, const DLRunSettings& run, const float* x, int32_t n, float f) {
    return h.valid != 0 && h.count == n && std::memcmp(&h.frequency, &f, sizeof f) == 0 && h.modes[0] == run.modeWide &&
           h.modes[1] == run.modeVoice && h.modes[2] == run.modeLow &&
           std::memcmp(h.input, x, sizeof(float) * static_cast<size_t>(n)) == 0;
}

// Whether the memo half kept slot k's input with these very bits (its expansion is then the kept one,
// whatever else of the record changed).
bool SameInput(const DLShapedAmplitudes::Half* h, const float* x, int32_t k) {
    return h != nullptr && h->valid != 0 && k < h->count && std::memcmp(&h->input[k], &x[k], sizeof(float)) == 0;
}

void KeepInputs(DLShapedAmplitudes::Half& h, const DLRunSettings& run, const float* x, int32_t n, float f) {
    h.valid = 1;
    h.modes[0] = run.modeWide;
    h.modes[1] = run.modeVoice;
    h.modes[2] = run.modeLow;
    h.count = n;
    h.frequency = f;
    std::copy(x, x + n, h.input);
}

// The trace of DLTraceCandidateHistoryFrom over the first n entries of the note window, with amps taken
// from the matched entries from skip up to (not including) ampsEnd.
uint8_t TraceHistory(DLCandidateState* ctx, const DLFundamentalCandidate* cand, uint32_t n, float* amps, uint32_t skip,
                     uint32_t ampsEnd) {
    if (amps != nullptr) std::fill(amps, amps + kRecordHarmonics, 0.0f);
    if (cand->frequency == 0.0f || ctx->noteWindowCount == 0) return 0;

    float f = cand->frequency;
    float pitch = cand->slots[0].pitch;
    int32_t pan = cand->pan;
    uint32_t misses = 0;
    int64_t missEntry = -1;
    uint8_t length = 0;
    const uint32_t entries = std::min(n, std::min(ctx->noteWindowCount, ctx->noteWindowCapacity));
    const uint32_t harmonics = std::min<uint32_t>(cand->harmonicCount, kRecordHarmonics);
    for (uint32_t e = 0; e < entries; ++e) {
        if (misses > 0 && static_cast<int64_t>(e) == missEntry + 4) misses--;
        const DLFrameNotes& entry = ctx->noteWindow[e];
        const DLFrameNote* nearest = nullptr;
        for (uint32_t i = 0; i < entry.count && i < kFrameNotesMax; ++i) {
            const DLFrameNote& note = entry.notes[i];
            if (note.valid != 1 || !DLValuesWithin28672(note.pan, pan)) continue;
            if (nearest == nullptr || std::fabs(note.f0 - f) < std::fabs(nearest->f0 - f)) nearest = &note;
        }
        if (nearest != nullptr &&
            DLCloseEnough(pitch, nearest->harmonics[0].pitch, f, nearest->f0, 0.75f, -1.0f)) {
            f = nearest->f0;
            pitch = nearest->harmonics[0].pitch;
            pan = nearest->pan;
            length = static_cast<uint8_t>(std::min<uint32_t>(e + 1, 254));
            if (amps != nullptr && e >= skip && e < ampsEnd) {
                const float decay = static_cast<float>(DLDecayFactor(e));
                for (uint32_t k = 0; k < harmonics; ++k)
                    amps[k] = std::max(amps[k], nearest->harmonics[k].amplitude * decay);
            }
            continue;
        }
        misses++;
        missEntry = e;
        if (e == 0 || misses >= 2) break;
    }
    return length;
}

}  // namespace

void DLRankCandidates(DLCandidateState* ctx) {
    for (uint32_t i = 0; i < ctx->count; ++i) {
        DLFundamentalCandidate& c = ctx->candidates[i];
        float sum = 0.0f;
        for (uint32_t k = 0; k < c.harmonicCount && k < kRecordHarmonics; ++k) sum += c.slots[k].amplitude;
        c.amplitudeSum = sum;
        ctx->order[i] = static_cast<uint16_t>(i);
    }
    SortByAmplitude(ctx);
    ctx->frameCandidateTotal = ctx->count;
    DLRemoveDuplicateCandidates(ctx);
}

void DLRemoveDuplicateCandidates(DLCandidateState* ctx) {
    // Two survivors of one removal are never close, and a record keeps its pitch, fundamental and pan
    // until it is built again (which clears its mark): a marked record is compared with unmarked ones only.
    uint16_t unmarked[kMaxFrameCandidates];
    uint32_t unmarkedCount = 0;
    for (uint32_t p = 0; p < ctx->count; ++p) {
        if ((At(ctx, p).flags & kCandidateDistinct) == 0) unmarked[unmarkedCount++] = static_cast<uint16_t>(p);
    }
    const auto removeNear = [ctx](const DLFundamentalCandidate& a, uint32_t j) {
        DLFundamentalCandidate& b = At(ctx, j);
        if (b.frequency == 0.0f) return;
        if (DLValuesWithin28672(a.pan, b.pan) &&
            DLCloseEnough(a.slots[0].pitch, b.slots[0].pitch, a.frequency, b.frequency, 0.4f, 6.5f))
            b.frequency = 0.0f;
    };
    uint32_t nextUnmarked = 0;
    for (uint32_t i = 0; i < ctx->count; ++i) {
        while (nextUnmarked < unmarkedCount && unmarked[nextUnmarked] <= i) ++nextUnmarked;
        const DLFundamentalCandidate& a = At(ctx, i);
        if (a.frequency == 0.0f) continue;
        if ((a.flags & kCandidateDistinct) == 0) {
            for (uint32_t j = i + 1; j < ctx->count; ++j) removeNear(a, j);
        } else {
            for (uint32_t u = nextUnmarked; u < unmarkedCount; ++u) removeNear(a, unmarked[u]);
        }
    }
    CompactOrder(ctx);
    for (uint32_t p = 0; p < ctx->count; ++p) At(ctx, p).flags |= kCandidateDistinct;
}

void DLPruneCandidatesByNoteCount(DLCandidateState* ctx) {
    const uint32_t t = ctx->DLNotesTaken;
    if (t <= 11) return;
    const float below = t >= 20 ? 750.0f : (t >= 16 ? 600.0f : 500.0f);
    for (uint32_t p = 0; p < ctx->count; ++p) {
        DLFundamentalCandidate& c = At(ctx, p);
        if (c.frequency < below) c.frequency = 0.0f;
    }
    CompactOrder(ctx);
}

void DLBuildPeakClaims(DLCandidateState* ctx, uint32_t peakCount) {
    peakCount = std::min<uint32_t>(peakCount, kMaxFramePeaks);
    std::fill(ctx->peakClaimCounts, ctx->peakClaimCounts + static_cast<size_t>(peakCount) * kClaimedHarmonics,
              static_cast<uint8_t>(0));
    for (uint32_t p = 0; p < ctx->count; ++p) {
        const DLFundamentalCandidate& c = At(ctx, p);
        for (uint32_t h = 0; h < kClaimedHarmonics; ++h) {
            const int32_t k = c.slots[h].peak;
            if (k < 0 || static_cast<uint32_t>(k) >= peakCount) continue;
            uint8_t& filled = ctx->peakClaimCounts[static_cast<size_t>(k) * kClaimedHarmonics + h];
            if (filled >= kPeakClaimPlaces) continue;
            DLPeakClaimsOf(ctx, static_cast<uint32_t>(k), h)[filled++] = static_cast<int16_t>(p);
        }
    }
}

uint8_t DLTraceCandidateHistory(DLCandidateState* ctx, const DLFundamentalCandidate* cand, float* amps,
                                uint32_t frames) {
    return DLTraceCandidateHistoryFrom(ctx, cand, amps, frames, 0);
}

uint8_t DLTraceCandidateHistoryFrom(DLCandidateState* ctx, const DLFundamentalCandidate* cand, float* amps,
                                    uint32_t frames, uint32_t skip) {
    const uint32_t n = (frames == 0 ? DLCandidateFramesFor(ctx, 0.1) : frames) + skip;
    return TraceHistory(ctx, cand, n, amps, skip, n);
}

void DLCandidateUpdateHistory(DLCandidateState* ctx, DLFundamentalCandidate* cand) {
    if (cand->historyLength < 255) return;
    // The length over the whole window and the maxima over its first 0.1 s follow one path: the
    // maxima's shorter trace is the start of the longer one.
    const uint32_t maximaFrames = DLCandidateFramesFor(ctx, 0.1);
    const uint32_t frames = ctx->noteWindowCount == 0 ? maximaFrames : ctx->noteWindowCount;
    cand->historyLength = TraceHistory(ctx, cand, frames, cand->historyMaxima, 0, maximaFrames);
}

void DLResolveSharedHarmonics(DLCandidateState* ctx) {
    const bool voice = ctx->block->run.modeVoice != 0;
    const bool low = ctx->block->run.modeLow != 0;
    const uint32_t shortHistory = DLCandidateFramesFor(ctx, 0.035);
    float share[kRecordHarmonics];
    float keep[kRecordHarmonics];
    int32_t owner[kRecordHarmonics];
    // Per record: re-shaped in this pass, and its claimed shares unchanged since. A re-shape is then
    // left out: with the same remainders it bounds the amplitudes by the very bound it set them under.
    uint8_t settled[kMaxFrameCandidates];
    uint16_t positionOf[kMaxFrameCandidates];
    // Per order position: the first harmonic's frequency (the sharing-out never moves a fundamental).
    float firstHarmonic[kMaxFrameCandidates];
    for (uint32_t p = 0; p < ctx->count; ++p) {
        settled[ctx->order[p]] = 0;
        positionOf[ctx->order[p]] = static_cast<uint16_t>(p);
        const DLFundamentalCandidate& c = At(ctx, p);
        firstHarmonic[p] = DLHarmonicFrequency(kPartialHarmonic, 1.0f, c.inharmonicity, c.frequency);
    }
    // Per order position (the first kSeriesSumPlaces): the running sums of a candidate's harmonics 2..K,
    // worked out up to sumsTo; a re-shape changes its levels and starts them again.
    float sums[kSeriesSumPlaces][kSharedHarmonicsMax + 1];
    int32_t sumsTo[kSeriesSumPlaces];
    for (uint32_t p = 0; p < std::min<uint32_t>(ctx->count, kSeriesSumPlaces); ++p) {
        sums[p][0] = 0.0f;
        sums[p][1] = 0.0f;
        sumsTo[p] = 1;
    }
    const auto seriesSum = [&](uint16_t position, const DLFundamentalCandidate& y, int32_t upTo) {
        if (position >= kSeriesSumPlaces) {
            float sum = 0.0f;
            for (int32_t k = 2; k <= upTo; ++k) sum += SeriesTerm(y, k);
            return sum;
        }
        float* running = sums[position];
        for (int32_t k = sumsTo[position] + 1; k <= upTo; ++k) running[k] = running[k - 1] + SeriesTerm(y, k);
        sumsTo[position] = std::max(sumsTo[position], upTo);
        return running[upTo];
    };
    // Per order position: the last overlap list it joined, by that list's stamp (a stamp per X and
    // harmonic), so that a list takes a candidate once however many of its divisors it claims.
    uint32_t listedIn[kMaxFrameCandidates];
    std::fill(listedIn, listedIn + ctx->count, 0u);
    uint32_t stamp = 0;
    const auto reshape = [&](DLFundamentalCandidate& c, int32_t index) {
        if (settled[index] != 0) return;
        ReshapeFromClaims(ctx->block->run, c);
        settled[index] = 1;
        if (positionOf[index] < kSeriesSumPlaces) sumsTo[positionOf[index]] = 1;
    };
    for (int32_t xp = static_cast<int32_t>(ctx->count) - 1; xp >= 0; --xp) {
        DLFundamentalCandidate& x = At(ctx, static_cast<uint32_t>(xp));
        const int32_t xCount = std::min<int32_t>(x.harmonicCount, kRecordHarmonics);
        // The highest harmonic with an amplitude: the clean-up left none past the count.
        int32_t np = 0;
        for (int32_t k = xCount - 1; k >= 0; --k) {
            if (x.slots[k].amplitude != 0.0f) {
                np = k + 1;
                break;
            }
        }

        // Overlap lists: candidates whose lower harmonic (a proper divisor of H) is X's harmonic H.
        std::fill(ctx->overlapCounts, ctx->overlapCounts + kRecordHarmonics, static_cast<uint16_t>(0));
        for (int32_t h = 1; h < std::min<int32_t>(kSharedHarmonicsMax, np); ++h) {
            const int32_t p = x.slots[h].peak;
            if (p < 0 || p >= static_cast<int32_t>(kMaxFramePeaks)) continue;
            uint16_t* list = ctx->overlapLists + static_cast<size_t>(h) * kMaxFrameCandidates;
            uint16_t& listCount = ctx->overlapCounts[h];
            const DivisorIndexes& divisors = kDivisorIndexes[static_cast<uint32_t>(h)];
            ++stamp;
            for (uint32_t d = 0; d < divisors.count; ++d) {
                const uint32_t j = divisors.index[d];
                const int16_t* places = DLPeakClaimsOf(ctx, static_cast<uint32_t>(p), j);
                const uint32_t claims = DLPeakClaimCount(ctx, static_cast<uint32_t>(p), j);
                for (uint32_t i = 0; i < claims; ++i) {
                    if (listCount >= kMaxFrameCandidates) break;
                    const uint16_t pos = static_cast<uint16_t>(places[i]);
                    if (listedIn[pos] == stamp) continue;
                    listedIn[pos] = stamp;
                    list[listCount++] = pos;
                }
            }
        }

        // Per shared harmonic, the candidate that takes the most of it.
        std::fill(share, share + kRecordHarmonics, 0.0f);
        std::fill(keep, keep + kRecordHarmonics, 0.0f);
        std::fill(owner, owner + kRecordHarmonics, -1);
        bool recorded = false;
        for (int32_t m = std::min<int32_t>(kSharedHarmonicsMax - 1, np - 1); m >= 1; --m) {
            if (x.slots[m].peak < 0 || ctx->overlapCounts[m] == 0) continue;
            const int32_t hNum = m + 1;
            const float xFrequency =
                DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(hNum), x.inharmonicity, x.frequency);
            const uint16_t* list = ctx->overlapLists + static_cast<size_t>(m) * kMaxFrameCandidates;
            // X's multiples of hNum up to its count, the same sum whichever candidate it is set against.
            float sumX = 0.0f;
            for (int32_t k = 2; k * hNum <= xCount; ++k) sumX += SlotValue(x.slots[k * hNum - 1]);
            for (uint32_t li = 0; li < ctx->overlapCounts[m]; ++li) {
                const DLFundamentalCandidate& y = At(ctx, list[li]);
                const int32_t yCount = std::min<int32_t>(y.harmonicCount, kRecordHarmonics);
                const float a = y.slots[0].amplitude;
                // A candidate without a fundamental amplitude takes no share: its sums are not needed.
                if (yCount < 1 || a == 0.0f) continue;
                const float sumY = seriesSum(list[li], y, std::min<int32_t>(kRecordHarmonics / hNum, yCount));
                float r;
                if (sumX > 0.0f) r = std::clamp(sumY / sumX - 1.0f, 0.0f, 1.0f);
                else r = sumY > 0.0f ? 1.0f : 0.0f;
                const float s =
                    DLPartialMatchScoreIn(low, x.slots[m].pitch, y.slots[0].pitch, xFrequency, firstHarmonic[list[li]]);
                const float g = (voice && y.historyLength < shortHistory) ? 0.78f : 1.0f;
                const int32_t yIndex = ctx->order[list[li]];
                if (r != 0.0f) {
                    const float v = g * s * a * r;
                    if (share[m] < v) {
                        share[m] = v;
                        owner[m] = yIndex;
                        keep[m] = (1.0f - r) * s;
                        recorded = true;
                    }
                } else if (share[m] == 0.0f && s > keep[m]) {
                    owner[m] = yIndex;
                    keep[m] = s;
                    recorded = true;
                }
            }
        }
        if (!recorded) continue;

        // X gives up what the owners' series support.
        const int32_t xIndex = ctx->order[xp];
        bool added = false;
        for (int32_t m = 1; m < np && m < static_cast<int32_t>(kRecordHarmonics); ++m) {
            if (!(share[m] > 0.0f)) continue;
            const float claimed = x.slots[m].claimedShare + DLExpandAmplitudeRecalled(share[m]);
            if (!SameBits(claimed, x.slots[m].claimedShare)) settled[xIndex] = 0;
            x.slots[m].claimedShare = claimed;
            added = true;
        }
        if (added) reshape(x, xIndex);

        // Each owner's fundamental gives up what X's series supports.
        const int32_t i0 = x.frequency < 65.0f ? 1 : 3;
        for (int32_t i = i0; i <= std::min<int32_t>(kSharedHarmonicsMax - 1, np - 1); ++i) {
            if (owner[i] < 0) continue;
            DLFundamentalCandidate& y = ctx->candidates[owner[i]];
            const float c = std::min(x.slots[i].amplitude, x.slots[i].envelopeAmplitude) * keep[i];
            if (!(c > y.claimedAmounts[i])) continue;
            y.claimedAmounts[i] = c;
            float most = 0.0f;
            for (int32_t k = i0; k <= 6; ++k) most = std::max(most, y.claimedAmounts[k]);
            const float claimed = DLExpandAmplitudeRecalled(most);
            if (!SameBits(claimed, y.slots[0].claimedShare)) settled[owner[i]] = 0;
            y.slots[0].claimedShare = claimed;
            reshape(y, owner[i]);
        }
    }
}

void DLCleanCandidates(DLCandidateState* ctx, uint32_t peakCount, int32_t frameIndex) {
    const DLRunSettings& run = ctx->block->run;
    DLPruneCandidatesByNoteCount(ctx);
    for (uint32_t p = 0; p < ctx->count; ++p) {
        DLFundamentalCandidate& c = At(ctx, p);
        if (c.flags & kCandidateNew) DLCandidateUpdateHistory(ctx, &c);
    }

    for (uint32_t p = 0; p < ctx->count; ++p) {
        DLFundamentalCandidate& c = At(ctx, p);
        const int32_t n = std::min<int32_t>(c.harmonicCount, kRecordHarmonics);
        float x[kRecordHarmonics] = {};
        for (int32_t k = 0; k < n; ++k) {
            x[k] = c.slots[k].rawAmplitude;
            if (!run.modeVoice) continue;
            const float fh = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(k + 1), c.inharmonicity, c.frequency);
            const float level = DLBandEnergyNear(ctx->block, frameIndex, static_cast<uint32_t>(DLPanSide(c.pan)),
                                                 kAllLayers, kVoiceEventTag, fh);
            x[k] = std::max(0.0f, x[k] - kSegmentedEnergyFactor * level);
        }
        float y[kRecordHarmonics] = {};
        float z[kRecordHarmonics] = {};
        DLShapedAmplitudes::Half* memo = ShapeMemo(ctx, c, false);
        const bool reused = memo != nullptr && ShapedFrom(*memo, run, x, n, c.frequency);
        if (reused) {
            std::copy(memo->shaped, memo->shaped + n, y);
            std::copy(memo->envelope, memo->envelope + n, z);
        } else {
            DLPickPeaks(run, x, y, n, 0, c.frequency);
            DLHarmonicEnvelopeLimit(x, z, n);
        }
        // The counted harmonics, then the rest (cleared levels and share, the expanded amplitude kept).
        for (int32_t k = 0; k < n; ++k) {
            DLCandidateSlot& s = c.slots[k];
            s.amplitude = y[k];
            s.envelopeAmplitude = z[k];
            s.claimedShare = 0.0f;
            s.expandedAmplitude = reused || SameInput(memo, x, k) ? memo->expanded[k] : DLExpandAmplitudeRecalled(x[k]);
        }
        for (int32_t k = n; k < static_cast<int32_t>(kRecordHarmonics); ++k) {
            DLCandidateSlot& s = c.slots[k];
            s.amplitude = 0.0f;
            s.envelopeAmplitude = 0.0f;
            s.claimedShare = 0.0f;
        }
        if (memo != nullptr && !reused) {
            KeepInputs(*memo, run, x, n, c.frequency);
            std::copy(y, y + n, memo->shaped);
            std::copy(z, z + n, memo->envelope);
            for (int32_t k = 0; k < n; ++k) memo->expanded[k] = c.slots[k].expandedAmplitude;
        }
        std::fill(c.claimedAmounts, c.claimedAmounts + kRecordHarmonics, 0.0f);
    }

    for (uint32_t p = 0; p < ctx->count; ++p) {
        DLFundamentalCandidate& c = At(ctx, p);
        if (c.flags & kCandidateNew) c.amplitudeSum = SlotSum(c);
    }
    SortByAmplitude(ctx);

    DLRemoveDuplicateCandidates(ctx);
    if (ctx->count >= 2)
        DLSortCandidatesByFrequency(ctx->order, ctx->candidates, ctx->count, ctx->block->sortStackStart,
                                    ctx->block->sortStackEnd);
    // Only the sharing-out reads the claims.
    if (peakCount > 24 || run.modeLow) {
        DLBuildPeakClaims(ctx, peakCount);
        DLResolveSharedHarmonics(ctx);
    }

    for (uint32_t p = 0; p < ctx->count; ++p) {
        DLFundamentalCandidate& c = At(ctx, p);
        const int32_t n = std::min<int32_t>(c.harmonicCount, kRecordHarmonics);
        float raw[kRecordHarmonics] = {};
        float picked[kRecordHarmonics] = {};
        for (int32_t k = 0; k < n; ++k) raw[k] = c.slots[k].rawAmplitude;
        DLShapedAmplitudes::Half* memo = ShapeMemo(ctx, c, true);
        if (memo != nullptr && ShapedFrom(*memo, run, raw, n, c.frequency)) {
            std::copy(memo->shaped, memo->shaped + n, picked);
        } else {
            DLPickPeaks(run, raw, picked, n, 1, c.frequency);
            if (memo != nullptr) {
                KeepInputs(*memo, run, raw, n, c.frequency);
                std::copy(picked, picked + n, memo->shaped);
            }
        }
        const int32_t m = std::max(1, n);
        float sum = 0.0f;
        for (int32_t k = 0; k < m; ++k) sum += std::min(picked[k], c.slots[k].amplitude);
        c.amplitudeSum = sum;
    }
}
