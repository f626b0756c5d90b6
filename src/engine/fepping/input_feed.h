// The file road of the fepping input: the file's fep range is cut into sections whose blocks are read
// one after another (each with L lead frames before and after it, zeros past the file's ends) and
// handed to idle workers, so several parts of the file are analysed at once. Also the pieces the
// capture road shares: reading one analysed channel of interleaved samples, converting a block to
// floats and handing it on, and the feed's continue test. Fepping task; WaveFileMutex around every
// open and read, SectionMutex and WorkerMutex never held while it is waited for.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/mmio.h"

struct DLRunSettings;

// Reads and queues every block of the read path's fep range, ends the run (every worker has stored
// its blocks), joins the section seams and, unless a stop was asked for, detects the range's onsets
// (DLDetectSourceOnsets). False when the file cannot be opened, holds no
// samples, is neither 8- nor 16-bit, or no worker could set up its block state ("MGS_DLcoreramreq");
// the run is ended on those paths too.
bool DLOpenFullWaveFileInConcurrentSections();

// Reads bytes / (bits / 8) frames of interleaved samples from stream and writes one analysed channel
// to destination: channel 0 the mix (16-bit: the frame's sum, one further from zero for exactly two
// channels, divided by the channel count; 8-bit: the sum divided by the channel count), channel 1 the
// first channel, channel 2 the second (the first for a mono source). Uses DLSourceWave's format; a
// source of more than 16 channels delivers nothing. Returns the per-channel bytes delivered.
uint32_t DLReadChannelBlock(HMMIO stream, void* destination, uint32_t bytes, uint32_t channel);

// Reads the samples [start, end) of the read path as channel 0 gives them (the mix), converted to
// floats in 16-bit units, and hands them to take in order, a chunk of at most 32768 at a time. Under
// WaveFileMutex (take runs with it held). False when the file cannot be opened or is neither 8- nor
// 16-bit.
bool DLReadSourceMix(uint32_t start, uint32_t end, const std::function<void(const float*, uint32_t)>& take);

// Queues a block of a section: its first block, last = a stop was asked for or it is the section's
// final block, start frame F x block. Returns DLQueueBlock's answer.
bool DLQueueSectionBlock(int32_t section, int32_t block);
// Converts each analysed channel buffer of DLSourceWave (16-bit s as s, 8-bit u as (u - 128) x 256)
// into a float buffer of DLBlockBufferSamples (DLTakeChannelBuffer: every sample written, zeros for a
// channel without data) and hands them to DLAssignBlockToWorker.
bool DLQueueBlock(uint32_t startFrame, int32_t firstBlock, int32_t block, bool last, int32_t section);

// False when a stop was asked for; true while no capture runs; during an input-layer recording with a
// known total, false once less than one block is left; otherwise true. readStartTick is not used.
bool DLFeedContinue(uint32_t ignored, uint32_t readStartTick);

// After a run of 2 or more sections: sorts the current track's notes and joins those that meet at each
// seam frame, F x (end block of section i) - F / 2 of the run, F the block frames of the run's record
// (AnalysisStartFrame further on in the track), then clears the note image cache so the joined notes
// are drawn anew. Takes SliceStoreMutex, then LayerCacheMutex (and the edit lock inside them).
// Fepping task, after the last block is queued.
void DLJoinSectionSeams(const DLRunSettings& run);
