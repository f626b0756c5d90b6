// The worker's band-record ring as the segmentation reads it: which slot holds a frame, the records
// and counts of a frame, the band frequencies of the block's first frame, and the amplitude columns
// a per-channel write touches. Relies on the ring in engine/analysis/block_state.h and on
// AnalysisChannelSlots (document/notes/note_record.h). Only the worker that owns the ring calls these.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/block_state.h"

// The ring slot of a frame: DLHistoryFrames + frame - the block's first frame; -1 outside the ring.
int32_t DLBandRingSlot(const DLBlockState* worker, int32_t frame);

// The records of a frame and their count in *count (0 and null outside the ring).
DLBandRecord* DLBandRingFrame(DLBlockState* worker, int32_t frame, uint32_t* count);

// Record k of a frame, or null when the frame lies outside the ring or has fewer than k + 1 records.
DLBandRecord* DLBandRingRecord(DLBlockState* worker, int32_t frame, uint32_t k);

// The band count of the block's first frame, which bounds every per-band loop of the segmentation.
uint32_t DLBandRingBandCount(const DLBlockState* worker);

// The centre frequency in Hz of band k, read from the block's first frame; 0 beyond its count.
float DLBandRingFrequency(const DLBlockState* worker, uint32_t k);

// The amplitude columns (4 or 5 within a layer) that a per-channel write touches, written to
// columns[]: column 4 alone with one channel slot; 4 and 5 for stereo (left and right modes).
// Returns the count, 1 or 2. Each column appears once, so a move never runs twice over one column.
uint32_t DLBandChannelColumns(uint32_t columns[2]);
