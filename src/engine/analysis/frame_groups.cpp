// The frame entry buffers (see frame_groups.h). Rows are allocated zeroed and only counts are reset per
// block, so pages of rows never filled cost nothing.
#include "engine/analysis/frame_groups.h"

#include <cstdlib>
#include <cstring>

// The buffers only grow, and a reused buffer keeps the entries of earlier blocks, so a row's count
// alone tells which of its entries are valid.
bool DLFrameEntriesPrepare(DLBlockState* state, uint32_t frames) {
    if (state->frameEntries == nullptr || state->entryFrames < frames) {
        std::free(state->frameEntries);
        std::free(state->frameEntryCounts);
        state->frameEntries =
            static_cast<DLFrameEntry*>(std::calloc(static_cast<size_t>(frames) * kMaxFrameEntries, sizeof(DLFrameEntry)));
        state->frameEntryCounts = static_cast<uint32_t*>(std::calloc(frames == 0 ? 1 : frames, sizeof(uint32_t)));
        state->entryFrames = frames;
        // If either allocation fails, both are released and the row total becomes 0, so
        // DLFrameEntryRow returns null and the next call allocates again.
        if (state->frameEntries == nullptr || state->frameEntryCounts == nullptr) {
            std::free(state->frameEntries);
            std::free(state->frameEntryCounts);
            state->frameEntries = nullptr;
            state->frameEntryCounts = nullptr;
            state->entryFrames = 0;
            return false;
        }
    }
    std::memset(state->frameEntryCounts, 0, sizeof(uint32_t) * frames);
    return true;
}

DLFrameEntry* DLFrameEntryRow(DLBlockState* state, uint32_t row) {
    if (state->frameEntries == nullptr || row >= state->entryFrames) return nullptr;
    // The index is widened before multiplying because row * 15360 passes 32 bits from row 279621
    // on; row 2 starts at entry 30720.
    return state->frameEntries + static_cast<size_t>(row) * kMaxFrameEntries;
}
