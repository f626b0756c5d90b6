// What the analysis hands the document model besides slices: the onset times it detected and the
// feed of input sample blocks. Written by the analysis, read by the new-note passes; guarded by the
// edit lock while the passes run.
#pragma once

#include <cstdint>
#include <vector>

// Onset times in seconds, ascending, left by a file fep's onset detection (engine/fepping/
// source_onsets.h) for the new-note passes; empty otherwise (a capture, or no onset heard).
extern std::vector<float> AnalysisOnsetList;

// Hands a block of input samples to the analysis with its sequence number (0 for the first block
// after the slice store is made). channels: per-channel sample pointers; frames: samples per channel.
// The block goes to an analysis worker of the capture road as block `sequence`
// (engine/fepping/capture_feed.h); it is also counted (AnalysisInputBlocks) and its sequence number
// kept (AnalysisInputLastSequence).
void AnalysisInputFeed(const float* const* channels, uint32_t channelCount, uint32_t frames, uint32_t sequence);
extern uint32_t AnalysisInputBlocks;
extern uint32_t AnalysisInputLastSequence;
