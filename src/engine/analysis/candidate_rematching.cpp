// Candidate re-matching (see candidate_rematching.h). Peak matching scans the frame's peaks in
// frequency order from the 50 Hz bucket of each harmonic's lower edge; re-measurement builds a
// measurement record per missing harmonic and measures it on the block's band signals.
#include "engine/analysis/candidate_rematching.h"

#include <algorithm>
#include <cmath>

#include "document/harmonics/frequency_pitch.h"
#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "document/tracks/pan_compatibility.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/harmonic_model_weights.h"
#include "engine/analysis/harmonic_series_shaping.h"
#include "engine/analysis/index_sorts.h"
#include "engine/analysis/measurement_windows.h"
#include "engine/analysis/partial_match_score.h"
#include "engine/analysis/sinusoid_measurement.h"

namespace {

// Matching stops at the first harmonic above this limit, so the slots of later harmonics get no
// peak.
constexpr float kHighestMatchedHarmonic = 16100.0f;
constexpr float kHighestMeasuredHarmonic = 16000.0f;
constexpr uint32_t kRemeasuredSlots = 16;
constexpr float kStrongSlot = 62.0f;
// Once a side's list is full, further harmonics are still measured and written to their slots;
// they are just not kept for reuse.
constexpr uint32_t kMeasuredPerSide = 128;
constexpr uint32_t kRecentFrames = 8;

// The slot pointer refers into the state's candidate array, so an entry is good only while no
// candidate record is moved or reused. The lists live for a single DLRemeasureCandidateHarmonics
// call, which appends no candidates.
struct MeasuredHarmonic {
    float frequency;
    DLCandidateSlot* slot;
};

struct SideList {
    MeasuredHarmonic entries[kMeasuredPerSide];
    uint32_t count;
};

// Measures harmonic slot index of cand at frame, or takes the value of the same frequency measured
// before on the same side.
void RemeasureSlot(DLCandidateState* ctx, DLFundamentalCandidate* cand, uint32_t index, float fh, uint32_t frame,
                   SideList* side) {
    DLCandidateSlot& slot = cand->slots[index];
    for (uint32_t i = 0; i < side->count; ++i) {
        // The comparison is exact on purpose: a stored value is reused only for an equal
        // frequency, as when two candidates share both fundamental and inharmonicity. Anything
        // merely close is measured afresh.
        if (side->entries[i].frequency != fh) continue;
        slot.rawAmplitude = side->entries[i].slot->rawAmplitude;
        slot.amplitude = side->entries[i].slot->amplitude;
        return;
    }
    const DLTrack* track = DLTrackRecord(-1);
    DLPartialRecord r{};
    r.bandSelector = static_cast<int32_t>(DLBandForFrequency(1, fh));
    r.panSide = static_cast<uint32_t>(DLPanSide(cand->pan));
    uint32_t firstFrame = 0;
    uint32_t endFrame = 0;
    // The window depends on the harmonic's frequency as well as on the frame, so it has to be
    // worked out for each harmonic measured.
    DLMeasureFrameRange(frame, 0, fh, &r.windowStart, &r.windowEnd, &firstFrame, &endFrame);

    // Frequencies of this harmonic over the window's frames: the candidate's recent ones before frame.
    float freqs[kPartialChangeFrames + 1] = {};
    // The end is compared with the start before subtracting because both are unsigned and an empty
    // range would otherwise wrap to a huge span. The array holds one frequency more than there are
    // changes, as each change needs two neighbouring frames.
    const uint32_t span = std::min<uint32_t>(kPartialChangeFrames + 1, endFrame > firstFrame ? endFrame - firstFrame : 0);
    const uint32_t recent = std::min<uint32_t>(kRecentFrames, ctx->noteWindowCount);
    // The frame itself takes fh and earlier frames take the candidate's stored values, row 0 being
    // the frame just before. With frame 10 and firstFrame 7, j = 0 is frame 7 and reads row 2.
    // Later frames, and those beyond the recent rows, stay 0, meaning unknown.
    for (uint32_t j = 0; j < span; ++j) {
        const uint32_t f = firstFrame + j;
        if (f == frame) freqs[j] = fh;
        else if (f < frame && frame - f - 1 < recent) freqs[j] = cand->recentHarmonicFrequencies[frame - f - 1][index];
    }
    const double frameSize = track != nullptr && track->frameSize > 0 ? track->frameSize : 512.0;
    const double rate = track != nullptr && track->sourceFormat.sampleRate > 0 ? track->sourceFormat.sampleRate : 44100.0;
    r.frequency = fh;
    bool haveFrequency = false;
    // The record's start frequency becomes the earliest known one in the window, with fh as the
    // fallback. A change is written only between two known neighbours and otherwise stays 0. It is
    // in radians per sample, per sample: a rise of 1 Hz over a 512-sample frame at 44100 Hz gives
    // about 2.8e-7.
    for (uint32_t j = 0; j < span; ++j) {
        if (freqs[j] != 0.0f && !haveFrequency) {
            r.frequency = freqs[j];
            haveFrequency = true;
        }
        if (j + 1 < span && j < kPartialChangeFrames && freqs[j] != 0.0f && freqs[j + 1] != 0.0f)
            r.frequencyChanges[j] = 2.0 * M_PI / rate * (freqs[j + 1] - freqs[j]) / frameSize;
    }

    // The cache is reset to this record's window before measuring, because the previous harmonic
    // may have used a different one.
    DLResetMeasureCache(ctx->block, r.windowStart, r.windowEnd);
    DLMeasurePartial(ctx->block, frame, &r, 1, 0, 0);
    const float a = DLCompressAmplitude(r.amplitude);
    // Both amplitudes get the compressed value while the slot's peak stays -1, so a measured
    // harmonic can be told from a matched one. A non-zero raw amplitude also stops the second pass
    // from measuring it again.
    slot.rawAmplitude = a;
    slot.amplitude = a;
    // The count can only grow here: filling index 5 makes it at least 6, and a candidate already
    // reaching further keeps its count.
    cand->harmonicCount = static_cast<uint8_t>(std::max<uint32_t>(cand->harmonicCount, index + 1));
    if (side->count < kMeasuredPerSide) side->entries[side->count++] = {fh, &slot};
}

// Whether slot index of cand is a gap worth measuring (all but the strong-neighbour rule).
bool IsMeasurableGap(const DLFundamentalCandidate* cand, uint32_t index, uint32_t minHistory, float* fh) {
    const DLCandidateSlot& slot = cand->slots[index];
    // Even indexes are odd harmonics (index 0 is the fundamental), so this leaves harmonics 2, 4,
    // 6 and so on, and only where neither a peak nor an earlier measurement has filled the slot.
    if (slot.peak >= 0 || slot.rawAmplitude != 0.0f || index % 2 == 0) return false;
    // The candidate must have lasted long enough and its history must show this very harmonic
    // sounding; otherwise there is no evidence that anything is missing.
    if (cand->historyLength < minHistory || cand->historyMaxima[index] == 0.0f) return false;
    *fh = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(index + 1), cand->inharmonicity, cand->frequency);
    return *fh <= kHighestMeasuredHarmonic;
}

}  // namespace

DLFundamentalCandidate* DLAddCandidate(DLCandidateState* ctx, int16_t pan, float f0, float B) {
    if (ctx->count >= kMaxFrameCandidates) return nullptr;
    DLFundamentalCandidate* c = &ctx->candidates[ctx->count];
    ctx->count++;
    c->frequency = f0;
    c->inharmonicity = B;
    c->amplitudeSum = 0.0f;
    c->pan = pan;
    c->harmonicCount = 0;
    // The record may still hold an earlier candidate's data, so each slot is reset. No peak is -1
    // because 0 is a valid peak index.
    for (uint32_t k = 0; k < kRecordHarmonics; ++k) {
        DLCandidateSlot& s = c->slots[k];
        s.peak = -1;
        s.secondPeak = -1;
        s.amplitude = 0.0f;
        s.pitch = 0.0f;
        s.rawAmplitude = 0.0f;
    }
    // Matching reads this pitch for the first harmonic and does not recompute it, so it must be
    // set before DLMatchCandidatePeaks runs.
    c->slots[0].pitch = FreqToPitch(f0, 440.0f);
    c->historyLength = 255;
    c->flags = static_cast<uint8_t>(c->flags & ~kCandidateDistinct);  // no removal has seen it yet
    return c;
}

void DLMatchCandidatePeaks(DLCandidateState* ctx, DLFundamentalCandidate* cand, const DLSpectralPeak* peaks,
                           uint32_t peakCount, uint32_t keep) {
    keep = std::min<uint32_t>(keep, kRecordHarmonics);
    peakCount = std::min<uint32_t>(peakCount, kMaxFramePeaks);
    uint32_t count = 0;
    // Kept matches count even if the scan adds none: peaks in kept slots 0 and 3 give a starting
    // count of 4.
    for (uint32_t k = 0; k < keep; ++k)
        if (cand->slots[k].peak >= 0) count = k + 1;
    // A pitch of 0 marks a slot still to be filled, which the last loop looks for. Slot 0 is
    // exempt because its pitch belongs to the candidate.
    for (uint32_t k = keep; k < kRecordHarmonics; ++k) {
        DLCandidateSlot& s = cand->slots[k];
        s.peak = -1;
        s.amplitude = 0.0f;
        if (k > 0) s.pitch = 0.0f;
    }

    DLBlockState* block = ctx->block;
    // The scan below relies on the peak order and frequency buckets this builds, so it must run
    // first whenever there is something to scan.
    if (keep < kRecordHarmonics && peakCount > 0) DLIndexPeaksByFrequency(block, peaks, peakCount, 0);
    const float lowTolerance = ctx->block->run.modeLow ? 10.0f : 8.5f;
    uint32_t cursor = 0;
    for (uint32_t h = keep + 1; h <= kRecordHarmonics && peakCount > 0; ++h) {
        const float fh = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(h), cand->inharmonicity, cand->frequency);
        if (fh > kHighestMatchedHarmonic) break;
        const float p = h == 1 ? cand->slots[0].pitch : FreqToPitch(fh, 440.0f);
        // The fixed floor governs low harmonics and the proportional part the rest: with 8.5 Hz
        // the change comes near 151 Hz, and at 440 Hz the tolerance is about 24.7 Hz.
        const float tol = std::max(lowTolerance, fh / 17.817154f);
        // Harmonic frequencies rise with h, so the start never needs to move back. A bucket may
        // begin below the lower edge; the first test in the scan skips those peaks.
        cursor = std::max<uint32_t>(cursor, DLPeakBucketStart(block, fh - tol));
        int32_t winner = -1;
        float bestScore = 0.0f;
        for (uint32_t pos = cursor; pos < peakCount; ++pos) {
            const uint32_t k = block->peakOrder[pos];
            const DLSpectralPeak& q = peaks[k];
            // A peak is in reach if it is close enough in either pitch or frequency, so it is
            // skipped only when too low in both. For fh = 100 Hz and a tolerance of 8.5 Hz, a peak
            // at 92 Hz still qualifies by frequency. Stopping at the first peak too high in both
            // relies on the ascending order.
            if (q.pitch <= p - 1.0f && q.frequency <= fh - tol) continue;
            if (q.pitch >= p + 1.0f && q.frequency >= fh + tol) break;
            if (!DLValuesWithin28672(q.pan, cand->pan)) continue;
            const float score = DLPartialMatchScore(ctx->block->run, p, q.pitch, fh, q.frequency);
            // A score of 0 cannot win, and on a tie the peak met first, the lower one, stays.
            // Nothing marks a peak as taken, so other harmonics and candidates may use it too.
            if (score > bestScore) {
                bestScore = score;
                winner = static_cast<int32_t>(k);
            }
        }
        if (winner < 0) continue;
        DLCandidateSlot& s = cand->slots[h - 1];
        s.amplitude = bestScore * peaks[winner].level;
        s.peak = winner;
        s.pitch = h == 1 ? cand->slots[0].pitch : peaks[winner].pitch;
        count = h;
    }

    // The raw amplitude keeps the match value, which later shaping of the amplitude leaves alone.
    // Slots without a match get the pitch where the harmonic is expected, or 255 at or above the
    // run's highest frequency.
    for (uint32_t k = keep; k < kRecordHarmonics; ++k) {
        DLCandidateSlot& s = cand->slots[k];
        s.secondPeak = -1;
        s.rawAmplitude = s.amplitude;
        if (s.pitch != 0.0f) continue;
        const float fh =
            DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(k + 1), cand->inharmonicity, cand->frequency);
        s.pitch = fh >= ctx->block->run.highestFrequency ? 255.0f : FreqToPitch(fh, 440.0f);
    }
    cand->harmonicCount = static_cast<uint8_t>(count);
}

// Candidates are appended to those already present, and the order list is not touched, so ranking
// has to follow before anything walks the candidates by order.
void DLRebuildCandidatesFromWindow(DLCandidateState* ctx, const DLSpectralPeak* peaks, uint32_t peakCount) {
    if (ctx->noteWindowCount == 0) return;
    const DLFrameNotes& recent = ctx->noteWindow[0];
    for (uint32_t i = 0; i < recent.count && i < kFrameNotesMax; ++i) {
        const DLFrameNote& note = recent.notes[i];
        if (note.valid != 1) continue;
        DLFundamentalCandidate* c = DLAddCandidate(ctx, note.pan, note.f0, note.inharmonicity);
        // Null means the candidate table is full, so the remaining notes could not be added
        // either.
        if (c == nullptr) return;
        DLMatchCandidatePeaks(ctx, c, peaks, peakCount, 0);
        float raw[kRecordHarmonics];
        float shaped[kRecordHarmonics];
        for (uint32_t k = 0; k < kRecordHarmonics; ++k) raw[k] = c->slots[k].rawAmplitude;
        DLSpectrumPickPeaks(ctx->block->run, raw, shaped, kRecordHarmonics, c->frequency);
        for (uint32_t k = 0; k < kRecordHarmonics; ++k) c->slots[k].amplitude = shaped[k];
    }
}

// With every slot kept, nothing is cleared or scanned, and the call only sets the harmonic count
// to the last slot holding a peak. Candidates are reached through the order list, which must be
// valid.
void DLRematchAllCandidates(DLCandidateState* ctx, const DLSpectralPeak* peaks, uint32_t peakCount) {
    for (uint32_t p = 0; p < ctx->count; ++p)
        DLMatchCandidatePeaks(ctx, &ctx->candidates[ctx->order[p]], peaks, peakCount, kRecordHarmonics);
}

void DLRemeasureCandidateHarmonics(DLCandidateState* ctx, uint32_t frame) {
    static_assert(sizeof(SideList) < 4096, "side lists live on the stack");
    // One list per pan side, shared by all candidates of this call, so a harmonic common to
    // several is measured once per side.
    SideList sides[3] = {};
    const uint32_t minHistory = DLCandidateFramesFor(ctx, 0.1);
    for (uint32_t p = 0; p < ctx->count; ++p) {
        DLFundamentalCandidate* cand = &ctx->candidates[ctx->order[p]];
        SideList* side = &sides[std::clamp<int32_t>(DLPanSide(cand->pan), 0, 2)];
        // The upward pass finds gaps above a strong slot and the downward pass those below it:
        // with index 4 strong, the first can fill index 5 and the second index 3.
        for (int32_t pass = 0; pass < 2; ++pass) {
            int32_t strong = -1;
            for (int32_t step = 0; step < static_cast<int32_t>(kRemeasuredSlots); ++step) {
                const int32_t index = pass == 0 ? step : static_cast<int32_t>(kRemeasuredSlots) - 1 - step;
                float fh = 0.0f;
                if (strong >= 0 && std::abs(index - strong) <= 2 &&
                    IsMeasurableGap(cand, static_cast<uint32_t>(index), minHistory, &fh))
                    RemeasureSlot(ctx, cand, static_cast<uint32_t>(index), fh, frame, side);
                // This comes after the measurement so that a slot just filled can itself count as
                // strong and carry the search on: a strong result at index 5 brings index 7 within
                // reach.
                if (cand->slots[index].rawAmplitude >= kStrongSlot) strong = index;
            }
        }
    }
}
