// Onsets and the input feed of the analysis (see analysis_onsets.h).
#include "engine/analysis/analysis_onsets.h"

#include "engine/fepping/capture_feed.h"

std::vector<float> AnalysisOnsetList;
uint32_t AnalysisInputBlocks = 0;
uint32_t AnalysisInputLastSequence = 0;

void AnalysisInputFeed(const float* const* channels, uint32_t channelCount, uint32_t frames, uint32_t sequence) {
    ++AnalysisInputBlocks;
    AnalysisInputLastSequence = sequence;
    DLQueueCaptureBlock(channels, channelCount, frames, sequence);
}
