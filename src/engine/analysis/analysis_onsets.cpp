// Onsets and the input feed of the analysis (see analysis_onsets.h).
#include "engine/analysis/analysis_onsets.h"

std::vector<float> AnalysisOnsetList;
uint32_t AnalysisInputBlocks = 0;
uint32_t AnalysisInputLastSequence = 0;

void AnalysisInputFeed(const float* const* channels, uint32_t channelCount, uint32_t frames, uint32_t sequence) {
    (void)channels;
    (void)channelCount;
    (void)frames;
    // Interim: counted until the analysis takes input blocks.
    ++AnalysisInputBlocks;
    AnalysisInputLastSequence = sequence;
}
