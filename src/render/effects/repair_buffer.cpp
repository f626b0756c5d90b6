// The repair buffer's shared rules (see repair_buffer.h). No state.
#include "render/effects/repair_buffer.h"

#include <algorithm>
#include <cstddef>

#include "document/notes/note_data.h"
#include "render/effects/effect_frame_walk.h"
#include "document/effects/effect_neutrality.h"

bool RepairEntryRuns(const DLNoteData* body, const EffectEntry* entry, const float* buffer) {
    // The null tests come first because the flag test reads the body and EffectEntryIsActive is
    // handed the entry.
    return body != nullptr && entry != nullptr && buffer != nullptr && (body->flags & kNoteDataRefreshRender) != 0 &&
           EffectEntryIsActive(entry);
}

float RepairFirstConstant(const EffectEntry* entry) {
    // Takes the slot's stored value with no time lookup; the entry itself must not be null.
    return entry->currentSlots != nullptr ? entry->currentSlots[0].value : 0.0f;
}

void RepairBufferBlend(const DLNoteData* body, const EffectEntry* entry, float* buffer, float* copy, int32_t step,
                       float offset, float mix, float limit) {
    // The entry is not tested here; the repair appliers have already passed it through
    // RepairEntryRuns.
    if (copy == nullptr || buffer == nullptr || body == nullptr) return;
    const int32_t frames = NoteDataFrameCount(body);
    const size_t rows = static_cast<size_t>(frames);
    const uint32_t harmonics = body->harmonicCount;
    // With mix 0.5, a buffer level of 1000 over a copy level of 3000 becomes 2000.
    if (mix < 1.0f && frames > 0) {
        EffectWalkFrames(body, entry, 0, frames, step, offset, 0, 0, [&](int32_t f, const float*) {
            for (uint32_t h = 0; h < harmonics; ++h) {
                const size_t i = h * rows + static_cast<size_t>(f);
                if (mix >= 0.0f) {
                    buffer[i] = buffer[i] * mix + (1.0f - mix) * copy[i];
                } else if (limit >= 1.0f) {
                    // Limit 1.2 over a copy level of 1000 caps the buffer at 1200; limit 0.5 takes
                    // the other branch and keeps it at 500 or more.
                    buffer[i] = std::min(copy[i] * limit, buffer[i]);
                } else {
                    buffer[i] = std::max(copy[i] * limit, buffer[i]);
                }
            }
        });
    }
    // Copies every frame, including those the walk skipped, so copy and buffer end up identical.
    std::copy(buffer, buffer + harmonics * rows, copy);
}
