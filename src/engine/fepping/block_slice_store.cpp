// Storing an analysed block into the slice store (see block_slice_store.h). Relies on the slice store
// and note builder of the document model, the analysis parameters and the current track's record.
#include "engine/fepping/block_slice_store.h"

#include <algorithm>

#include "document/notes_from_slices.h"
#include "document/slice_store.h"
#include "document/track_table.h"
#include "engine/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/fepping/fepping_state.h"

void DLCollectFrameGroups(DLBlockState* state, int32_t fromFrame, int32_t toFrame) {
    // Interim: no partial tracks exist to collect.
    (void)state;
    (void)fromFrame;
    (void)toFrame;
}

void DLStoreBlockSlices(DLBlockState* state, int32_t fromFrame, int32_t toFrame) {
    if (state->block == state->firstBlock && state->block != 0) return;
    const int32_t half = static_cast<int32_t>(DLBlockFrames / 2);
    const int32_t storeStart = AnalysisStartFrame + static_cast<int32_t>(DLBlockFrames) * state->block -
                               (state->block != state->firstBlock ? half : 0);
    SliceStoreFirstFrame = storeStart;
    SliceStoreEndFrame = storeStart;
    const int32_t frames = std::max(0, toFrame - fromFrame);
    // Interim: every stored slice is left without groups.
    for (int32_t s = 0; s < frames && DLSliceStore != nullptr; ++s) {
        if (static_cast<uint32_t>(s) < DLSliceStoreLength) DLSliceStore[s].groupCount = 0;
    }
    SliceStoreEndFrame += frames;
    DLBuildNotesFromSlices(state->block != 0);
    DLTrack* track = DLTrackRecord(-1);
    if (state->section < 0) {
        if (track != nullptr) track->frameCount += static_cast<uint32_t>(frames);
        if (state->last != 0) AnalysisSliceStoreFree();
        return;
    }
    if (track != nullptr) track->frameCount = std::max<uint32_t>(track->frameCount, static_cast<uint32_t>(std::max(0, SliceStoreEndFrame)));
}
