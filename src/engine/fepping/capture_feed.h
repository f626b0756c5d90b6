// The capture road of the fepping input: a capture file that grows while it is recorded is read
// block by block as soon as a whole block (with its look-ahead) has been written, and each block is
// queued to the workers in order through the slice store's block sequence. Fepping task; InputMutex
// before WaveFileMutex around each read; waits on the fepping semaphore, which the capture writer
// signals after each write.
#pragma once

#include <cstdint>

// Reads and queues the capture's blocks until the capture ends (or its known end is reached, or a
// stop is asked for), then ends the run. True at once without a source format. False when the capture
// file cannot be opened, or no worker could set up its block state ("MGS_DLcoreramreq").
bool DLOpenWaveFileDataThread();

// Advances the road by one block and queues it (last = a stop was asked for); checks the counts and
// adds the block's bytes and samples to DLSourceWave. True when the capture's known end is reached.
bool drellumWaveformData();

// Takes a capture block handed on through the slice store's block sequence: copies the channels into
// new float buffers and gives them to a worker as block `sequence` of the capture road, with the start
// frame and last flag drellumWaveformData set for it. Fepping task.
void DLQueueCaptureBlock(const float* const* channels, uint32_t channelCount, uint32_t frames, uint32_t sequence);

// Hands a block of input samples to the analysis with its sequence number (0 for the first block
// after the slice store is made). channels: per-channel sample pointers; frames: samples per channel.
// The block goes to an analysis worker of the capture road as block `sequence` (DLQueueCaptureBlock);
// it is also counted (AnalysisInputBlocks) and its sequence number kept (AnalysisInputLastSequence).
void AnalysisInputFeed(const float* const* channels, uint32_t channelCount, uint32_t frames, uint32_t sequence);
extern uint32_t AnalysisInputBlocks;
extern uint32_t AnalysisInputLastSequence;

// Hands a block of input samples to the analysis (AnalysisInputFeed) numbered with the slice store's
// block sequence (SliceStoreNextFeedSequence: 0 for the first block after AnalysisSliceStoreAlloc).
// channels: per-channel sample pointers; frames: samples per channel. Fepping task.
void AnalysisFeedSequencedBlock(const float* const* channels, uint32_t channelCount, uint32_t frames);
