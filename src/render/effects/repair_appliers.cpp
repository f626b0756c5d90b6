// The repair appliers across the harmonics of a frame and the repair dispatch (see repair_appliers.h).
// No state between calls.
#include "render/effects/repair_appliers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_frame_walk.h"
#include "render/effects/effect_scratch_table.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/repair_buffer.h"
#include "render/effects/repair_bump_cuts.h"

namespace {

// Reworks the levels in the repair buffer, where each harmonic is a run of frames, so that a
// frame's harmonics lie one frame count apart. RepairApplyEntry picks the applier by type and
// hands it the pass state's buffer, and entries run one after another on that buffer, each finding
// what the last one left. The appliers here walk the frames within the entry's time limits and
// change one column at a time. Tones & Hum and Overtone Level then finish with RepairBufferBlend,
// while Fundamental Level writes its result directly.
constexpr uint32_t kRepairType50 = 50;
constexpr uint32_t kTonesHum = 51;
constexpr uint32_t kOvertoneLevel = 52;
constexpr uint32_t kFundamentalLevel = 53;
constexpr uint32_t kPurify = 54;
// Overtone Level boosts a standing-out overtone by this factor, up to full scale.
constexpr float kOvertoneBoost = 8.0f;
constexpr float kOvertoneCeiling = 32767.0f;
// The shaped harmonic series always holds this many levels.
constexpr int32_t kShapedSeriesLength = 48;

// The frequency of harmonic k at pitch frame fi: its first layer's, or for a pitched body whose first
// layer reads 0 the harmonic series' at the body's target pitch.
float EdgeFrequency(const DLNoteData* body, uint32_t k, int32_t fi) {
    const DLHarmonicData* harmonic = body->harmonics[k];
    // Missing harmonics, missing frequency data and harmonics without layers all read as 0 here,
    // which sends a pitched body on to the computed series below.
    const float f = harmonic != nullptr && harmonic->frequency != nullptr && body->layerCounts[k] > 0
                        ? harmonic->frequency[fi]
                        : 0.0f;
    if (f != 0.0f || NoteDataIsPercussion(body) || body->pitch == nullptr) return f;
    // Index 0 is the fundamental, which is number 1 in the harmonic series, hence k + 1.
    return DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(k + 1), body->inharmonicity, body->pitch[fi]);
}

// Cuts the peaks of one frame's levels c (H values) narrower than width Hz out of column b (stride rows).
void CutNarrowPeaks(const DLNoteData* body, const float* c, float* b, size_t rows, int32_t fi, float width) {
    const int32_t count = body->harmonicCount;
    // The lowest harmonic that may be cut: 1 keeps a pitched body's fundamental out of both the
    // peak search and the writes.
    const int32_t m = NoteDataIsPercussion(body) ? 0 : 1;
    for (int32_t h = m; h < count; ++h) {
        const float prev = h > 0 ? c[h - 1] : 0.0f;
        const float next = h + 1 < count ? c[h + 1] : 0.0f;
        const float cur = c[h];
        // A peak must reach both neighbours and exceed at least one. Both harmonics of a flat top
        // two wide therefore count, while the middle of a wider one does not.
        if (!(cur > 0.0f && ((cur >= prev && cur > next) || (cur > prev && cur >= next)))) continue;
        const float half = cur / 2.0f;
        // The marker lies far below zero because -1 is a real result here: h - 1 when h is 0.
        constexpr int32_t kUnset = -0x7FFF;
        // lo and hi are the nearest harmonics on each side below half the peak's height; they set
        // its width, while a and z mark the valleys where the levels stop falling.
        int32_t lo = prev < half ? h - 1 : kUnset;
        int32_t hi = next < half ? h + 1 : kUnset;
        int32_t a = m - 1;
        float left = 0.0f;
        for (int32_t k = h - 2; k >= m; --k) {
            // The valley test comes before the half-height test, so the search never runs on into
            // the next peak. If the level has not dropped below half by then, the valley itself
            // serves as the edge.
            if (c[k] >= c[k + 1]) {
                a = k + 1;
                left = c[a];
                break;
            }
            if (lo == kUnset && c[k] < half) lo = k;
        }
        if (lo == kUnset) lo = a;
        int32_t z = count;
        float right = 0.0f;
        for (int32_t k = h + 2; k < count; ++k) {
            if (c[k] >= c[k - 1]) {
                z = k - 1;
                right = c[z];
                break;
            }
            if (hi == kUnset && c[k] < half) hi = k;
        }
        if (hi == kUnset) hi = z;
        // lo can be -1 and hi can equal count when the slope runs off the end of the spectrum, so
        // both are clamped before they are used as indices.
        const float fl = EdgeFrequency(body, static_cast<uint32_t>(std::max(0, lo)), fi);
        const float fh = EdgeFrequency(body, static_cast<uint32_t>(std::min(count - 1, hi)), fi);
        // A side without a valley borrows the smaller of its outermost level and the other side's
        // valley. With no valley on either side and no negative levels, both ends are 0 and the
        // whole stretch is silenced.
        if (a < m) {
            left = std::min(c[m], right);
        } else if (z >= count) {
            right = std::min(c[count - 1], left);
        }
        if (!(fh - fl < width)) continue;
        // a is at most h - 1 and z at least h + 1, so the span is 2 or more and the division below
        // cannot be by zero.
        const float span = static_cast<float>(z - a);
        for (int32_t k = std::max(m, a); k <= std::min(count - 1, z); ++k) {
            float& level = b[static_cast<size_t>(k) * rows];
            // Levels are only ever lowered. For a pitched body with levels 9, 2, 8, 3, 5, the peak
            // of 8 has a = 0, z = 3, left = 2 and right = 3, so it drops to about 2.67, while the
            // 2 and the 3 stay.
            level = std::min(level, left + (right - left) * static_cast<float>(k - a) / span);
        }
    }
}

// Silences harmonic h's layers at frames whose sum stands alone between silent frames (under 1).
void ClearIsolatedFrames(DLNoteData* body, const EffectEntry* entry, uint32_t h, float offset) {
    DLHarmonicData* harmonic = body->harmonics[h];
    if (harmonic == nullptr || harmonic->amplitude == nullptr) return;
    const int32_t frames = NoteDataFrameCount(body);
    // Starting from 0 makes the first frame walked count as having silence before it; the last
    // frame of the body likewise has silence after it.
    float prev = 0.0f;
    EffectWalkFrames(body, entry, 0, frames, 1, offset, 0, 0, [&](int32_t f, const float*) {
        const float sum = HarmonicLayerSum(body, h, f);
        const float next = f + 1 < frames ? HarmonicLayerSum(body, h, f + 1) : 0.0f;
        // Sums of 0, 5, 0 lose the 5, but in 0, 5, 6, 0 both sounding frames stay, since each has
        // a sounding neighbour.
        if (prev < 1.0f && sum > 0.0f && next < 1.0f) {
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
                harmonic->amplitude[size_t{l} * static_cast<size_t>(frames) + static_cast<size_t>(f)] = 0;
            }
            // The frame has just been silenced, so the next one must see silence before it.
            prev = 0.0f;
            return;
        }
        prev = sum;
    });
}

}  // namespace

bool TonesHumApply(DLNoteData* body, const EffectEntry* entry, float* buffer, float* copy, float offset) {
    if (!RepairEntryRuns(body, entry, buffer)) return false;
    const int32_t frames = NoteDataFrameCount(body);
    const size_t rows = static_cast<size_t>(frames);
    const float* p = copy != nullptr ? copy : buffer;
    const uint32_t harmonics = body->harmonicCount;
    float column[kMaxHarmonics] = {};
    EffectWalkFrames(body, entry, 0, frames, 1, offset, 1, 0, [&](int32_t f, const float* values) {
        // The column is copied out before cutting, so each peak is judged on uncut levels even
        // when there is no copy and p is the buffer being written.
        for (uint32_t h = 0; h < harmonics; ++h) column[h] = p[h * rows + static_cast<size_t>(f)];
        // A percussion body's edge frequencies are read at index 0 for every frame.
        const int32_t fi = NoteDataIsPercussion(body) ? 0 : std::min(f, frames - 1);
        CutNarrowPeaks(body, column, buffer + static_cast<size_t>(f), rows, fi, values[0]);
    });
    RepairBufferBlend(body, entry, buffer, copy, 1, offset, 1.0f, 0.0f);
    return true;
}

bool OvertoneLevelApply(DLNoteData* body, const EffectEntry* entry, float* buffer, float* copy, int32_t step,
                        float offset) {
    if (!RepairEntryRuns(body, entry, buffer)) return false;
    const int32_t frames = NoteDataFrameCount(body);
    const size_t rows = static_cast<size_t>(frames);
    const uint32_t harmonics = body->harmonicCount;
    // Keeps a value for the blend below in case the walk visits no frame; otherwise the last frame
    // visited sets it.
    float last = RepairFirstConstant(entry);
    EffectWalkFrames(body, entry, 0, frames, step, offset, 1, 0, [&](int32_t f, const float* values) {
        last = values[0];
        float* column = buffer + static_cast<size_t>(f);
        if (last >= 0.0f) {
            float prev = 0.0f;
            for (uint32_t h = 0; h < harmonics; ++h) {
                float& cur = column[h * rows];
                const float next = h + 1 < harmonics ? column[(h + 1) * rows] : 0.0f;
                // The fundamental is never boosted but still serves as a neighbour. Levels 10, 30,
                // 12 turn the 30 into 240. Past the last harmonic next is 0, so there any sounding
                // overtone at least as strong as the one before it qualifies.
                if (h >= 1 && cur >= prev && cur >= next && (cur > 2.0f * prev || cur > 2.0f * next)) {
                    cur = std::min(kOvertoneCeiling, kOvertoneBoost * cur);
                }
                prev = cur;
            }
            return;
        }
        // The shaping call takes a fixed length, so shorter bodies are padded with zeros, and
        // harmonics beyond the 48th keep their levels.
        float series[kShapedSeriesLength] = {};
        float shaped[kShapedSeriesLength] = {};
        for (uint32_t h = 0; h < harmonics && h < kShapedSeriesLength; ++h) series[h] = column[h * rows];
        // Frames past the end of the pitch data use its last value; with no pitch data at all the
        // pitch passed on is 0.
        const int32_t pitchFrame = std::min(f, NoteDataPitchFrameCount(body) - 1);
        const float pitch = body->pitch != nullptr && pitchFrame >= 0 ? body->pitch[pitchFrame] : 0.0f;
        EffectServiceSpectrumPickPeaks(series, shaped, kShapedSeriesLength, pitch);
        // Starts at 1, so the fundamental keeps its own level whatever the shaped series holds.
        for (uint32_t h = 1; h < harmonics && h < kShapedSeriesLength; ++h) column[h * rows] = shaped[h];
    });
    // One limit serves the whole blend: a value of 20 gives a factor of 4, and -20 gives 0.25.
    RepairBufferBlend(body, entry, buffer, copy, step, offset, -1.0f, std::exp2(last / 10.0f));
    // The blip test compares adjacent frames, so it runs only when every frame was processed. It
    // changes the body's layers, not the buffer.
    if (step == 1 && harmonics >= 2) {
        for (uint32_t h = 1; h < harmonics; ++h) ClearIsolatedFrames(body, entry, h, offset);
    }
    return true;
}

bool FundamentalLevelApply(DLNoteData* body, const EffectEntry* entry, float* buffer, float*, int32_t step,
                           float offset) {
    if (!RepairEntryRuns(body, entry, buffer) || body->harmonicCount == 0) return false;
    const int32_t frames = NoteDataFrameCount(body);
    const size_t rows = static_cast<size_t>(frames);
    const uint32_t harmonics = body->harmonicCount;
    EffectWalkFrames(body, entry, 0, frames, step, offset, 1, 0, [&](int32_t f, const float* values) {
        const float percent = values[0];
        float& fundamental = buffer[static_cast<size_t>(f)];
        if (percent < 0.0f) {
            // -40 scales the level by 0.6; at -100 and below the factor stops at 0, so the level
            // cannot turn negative.
            fundamental *= std::max(0.0f, 1.0f + percent / 100.0f);
            return;
        }
        float overtones = 0.0f;
        for (uint32_t h = 1; h <= 2 && h < harmonics; ++h) overtones += buffer[h * rows + static_cast<size_t>(f)];
        // Overtones of 200 and 100 at 50 percent set a floor of 150: a fundamental of 120 rises to
        // it and one of 300 is left alone. At 0 percent nothing changes.
        fundamental = std::max(fundamental, percent * overtones / 100.0f);
    });
    return true;
}

void RepairApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    // Without a repair buffer the entry is passed over. The second array may be null, which
    // TonesHumApply allows for.
    if (state->repairBuffer == nullptr) return;
    float* buffer = state->repairBuffer;
    float* copy = state->repairSecond;
    switch (EffectKeyType(entry->key)) {
        case kRepairType50:
            RepairType50Apply(body, entry, buffer, copy, state->noteStart);
            return;
        case kTonesHum:
            TonesHumApply(body, entry, buffer, copy, state->noteStart);
            return;
        case kOvertoneLevel:
            // Only this repair and Fundamental Level are given the frame step; the other three get
            // just the note's start.
            OvertoneLevelApply(body, entry, buffer, copy, state->frameStep, state->noteStart);
            return;
        case kFundamentalLevel:
            FundamentalLevelApply(body, entry, buffer, copy, state->frameStep, state->noteStart);
            return;
        case kPurify:
            PurifyApply(body, entry, buffer, copy, state->noteStart);
            return;
        default:
            return;
    }
}
