// The repair appliers (see repair_appliers.h). No state.
#include "render/effects/repair_appliers.h"

#include <algorithm>

#include "document/note_data.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_frame_walk.h"
#include "render/effects/effect_neutrality.h"

namespace {

constexpr uint32_t kFundamentalLevel = 53;

bool RepairRuns(const DLNoteData* body, const EffectEntry* entry, const float* buffer) {
    return body != nullptr && entry != nullptr && buffer != nullptr && (body->flags & kNoteDataRefreshRender) != 0 &&
           EffectEntryIsActive(entry);
}

}  // namespace

bool FundamentalLevelApply(DLNoteData* body, const EffectEntry* entry, float* buffer, float*, int32_t step,
                           float offset) {
    if (!RepairRuns(body, entry, buffer) || body->harmonicCount == 0) return false;
    const int32_t frames = NoteDataFrameCount(body);
    const size_t rows = static_cast<size_t>(frames);
    const uint32_t harmonics = body->harmonicCount;
    EffectWalkFrames(body, entry, 0, frames, step, offset, 1, 0, [&](int32_t f, const float* values) {
        const float percent = values[0];
        float& fundamental = buffer[static_cast<size_t>(f)];
        if (percent < 0.0f) {
            fundamental *= std::max(0.0f, 1.0f + percent / 100.0f);
            return;
        }
        float overtones = 0.0f;
        for (uint32_t h = 1; h <= 2 && h < harmonics; ++h) overtones += buffer[h * rows + static_cast<size_t>(f)];
        fundamental = std::max(fundamental, percent * overtones / 100.0f);
    });
    return true;
}

void RepairApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    if (state->repairBuffer == nullptr) return;
    switch (EffectKeyType(entry->key)) {
        case kFundamentalLevel:
            FundamentalLevelApply(body, entry, state->repairBuffer, state->repairSecond, state->frameStep,
                                  state->noteStart);
            return;
        // Interim: type 50, Tones & Hum, Overtone Level and Purify are not built yet and change nothing.
        default:
            return;
    }
}
