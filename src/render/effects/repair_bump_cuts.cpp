// Cutting short bumps out of harmonic levels over time (see repair_bump_cuts.h). Type 50's smoothed
// curve lives for one call. No state between calls.
#include "render/effects/repair_bump_cuts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "document/notes/note_data.h"
#include "render/effects/effect_frame_walk.h"
#include "render/effects/repair_buffer.h"

namespace {

// Type 50 smooths over at most this many frames each side; its window is the value over this divisor.
constexpr int32_t kSmoothingMaxFrames = 4;
constexpr float kSmoothingDivisor = 8.0f;
// Purify: a spike lasts at most this long above its threshold, which never falls below this level.
constexpr float kPurifySpikeSeconds = 0.035f;
constexpr float kPurifyLevelFloor = 1638.35f;

// One bump of a level curve: rising from valley a to peak p, falling to valley v.
struct LevelBump {
    int32_t a;
    int32_t p;
    int32_t v;
};

// Cuts harmonic h's bump (a .. v) down to the line between its valleys when few enough frames of it
// stand above max(floor, half its peak).
void CutPurifySpike(const float* c, float* b, int32_t frames, const LevelBump& bump, int32_t spikeFrames) {
    const float threshold = std::max(kPurifyLevelFloor, c[bump.p] / 2.0f);
    int32_t above = 0;
    for (int32_t k = bump.a; k <= bump.v; ++k) above += c[k] > threshold ? 1 : 0;
    if (above > spikeFrames || bump.v <= bump.a) return;
    const float span = static_cast<float>(bump.v - bump.a);
    for (int32_t k = std::max(0, bump.a); k <= std::min(frames - 1, bump.v); ++k) {
        const float line = c[bump.a] + (c[bump.v] - c[bump.a]) * static_cast<float>(k - bump.a) / span;
        b[k] = std::min(b[k], line);
    }
}

}  // namespace

bool RepairType50Apply(DLNoteData* body, const EffectEntry* entry, float* buffer, float* copy, float offset) {
    if (!RepairEntryRuns(body, entry, buffer)) return false;
    const int32_t frames = NoteDataFrameCount(body);
    const size_t rows = static_cast<size_t>(frames);
    const uint32_t harmonics = body->harmonicCount;
    const float value = RepairFirstConstant(entry);
    const float* p = copy != nullptr ? copy : buffer;
    const int32_t width = std::clamp(
        static_cast<int32_t>(value / kSmoothingDivisor / body->timeStep + 0.5f), 1, kSmoothingMaxFrames);
    if (frames >= 1 && harmonics > 0) {
        std::vector<float> smooth(harmonics * rows, 0.0f);
        for (uint32_t h = 0; h < harmonics; ++h) {
            const float* ph = p + h * rows;
            for (int32_t f = 0; f < frames; ++f) {
                const int32_t lo = std::max(0, f - width);
                const int32_t hi = std::min(frames - 1, f + width);
                float sum = 0.0f;
                for (int32_t k = lo; k <= hi; ++k) sum += ph[k];
                smooth[h * rows + static_cast<size_t>(f)] = sum / static_cast<float>(hi - lo + 1);
            }
        }
        for (uint32_t h = 0; h < harmonics; ++h) {
            const float* s = smooth.data() + h * rows;
            const float* ph = p + h * rows;
            float* bh = buffer + h * rows;
            float prev = 0.0f;
            EffectWalkFrames(body, entry, 0, frames, 1, offset, 0, 0, [&](int32_t f, const float*) {
                const float cur = s[f];
                const float next = f + 1 < frames ? s[f + 1] : 0.0f;
                const float before = prev;
                prev = cur;
                if (!(cur > 0.0f && cur >= before && cur >= next)) return;
                int32_t lo = -1;
                float left = 0.0f;
                if (f < 2) {
                    lo = f - 2;
                } else {
                    for (int32_t k = f - 1; k >= 1; --k) {
                        if (s[k - 1] == 0.0f || s[k - 1] > s[k]) {
                            lo = k;
                            left = ph[k];
                            break;
                        }
                    }
                }
                int32_t hi = frames;
                float right = 0.0f;
                if (f + 2 >= frames) {
                    hi = f + 2;
                } else {
                    for (int32_t k = f + 2; k < frames; ++k) {
                        if (s[k] == 0.0f || s[k] > s[k - 1]) {
                            hi = k - 1;
                            right = ph[k - 1];
                            break;
                        }
                    }
                }
                if (!(static_cast<float>(hi - lo + 1) * body->timeStep < value)) return;
                const float span = static_cast<float>(hi - lo);
                for (int32_t k = std::max(0, lo); k <= std::min(frames - 1, hi); ++k) {
                    bh[k] = left + (right - left) * static_cast<float>(k - lo) / span;
                }
            });
        }
    }
    RepairBufferBlend(body, entry, buffer, copy, 1, offset, 1.0f, 0.0f);
    return true;
}

bool PurifyApply(DLNoteData* body, const EffectEntry* entry, float* buffer, float* copy, float offset) {
    if (!RepairEntryRuns(body, entry, buffer)) return false;
    const int32_t frames = NoteDataFrameCount(body);
    const size_t rows = static_cast<size_t>(frames);
    const float* p = copy != nullptr ? copy : buffer;
    const int32_t spikeFrames = static_cast<int32_t>(kPurifySpikeSeconds / body->timeStep + 0.5f);
    for (uint32_t h = 0; frames >= 2 && h < body->harmonicCount; ++h) {
        const float* c = p + h * rows;
        float* b = buffer + h * rows;
        LevelBump bump{0, 0, 0};
        bool falling = false;
        for (int32_t i = 1; i < frames; ++i) {
            const bool last = i == frames - 1;
            if (!falling) {
                if (last) {
                    if (c[i] > c[i - 1]) bump.p = i;
                    bump.v = i;
                    CutPurifySpike(c, b, frames, bump, spikeFrames);
                } else if (c[i] >= c[i - 1]) {
                    bump.p = i;
                } else {
                    falling = true;
                    bump.v = i;
                }
                continue;
            }
            if (c[i] <= c[i - 1]) {
                bump.v = i;
                if (last) CutPurifySpike(c, b, frames, bump, spikeFrames);
                continue;
            }
            // The fall ends: the bump closes at its valley and the next one rises from there.
            CutPurifySpike(c, b, frames, bump, spikeFrames);
            bump = LevelBump{bump.v, i, bump.v};
            falling = false;
        }
    }
    RepairBufferBlend(body, entry, buffer, copy, 1, offset, RepairFirstConstant(entry) / 100.0f, 0.0f);
    return true;
}
