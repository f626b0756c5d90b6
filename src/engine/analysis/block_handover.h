// The block hand-over: the store through which an analysis block publishes, stage by stage, the state
// its successor in the same section needs (band history, seam peaks, the recent-note window, carried
// segmentation regions, open partial tracks), and through which the successor waits for it and takes
// it over. One global list of records under DLHandoverMutex; a reader waits with the mutex released
// until a stage is published (DLHandoverWake, engine/fepping/wake_signal.h). Data handed out by
// pointer stays the predecessor's until DLHandoverFree.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/block_state.h"
#include "platform/mutex.h"

struct DLSegRegion;

// Open partial tracks one hand-over record holds.
constexpr uint32_t kMaxHandoverTracks = 15360;

// Guards the record list and every record. Made on first use; waited on without a time-out.
extern MutexHandle DLHandoverMutex;

// The hand-over fields of a worker: the block key, the per-frame peak store and the open tracks.
// The block analysis binds them from the worker's block state (DLBindBlockHandover) when a block
// starts and again before each stage it publishes from changed lists; a test may bind stores of its
// own. The open tracks are partial tracks whose group fundamental stands for the track's frequency;
// a note-window entry is a DLFrameNotes on the fepping road (a test may hand over smaller entries).
struct DLHandoverWorkerFields {
    uint32_t blockIndex;
    uint32_t sectionFirstBlock;  // a block whose index equals it has no predecessor
    uint32_t sectionKey;
    DLSpectralPeak* peaks;       // 512 per frame, frame f at slot f - first frame
    uint16_t* peakCounts;        // one per frame
    DLPartialTrack* openTracks;  // the block's open tracks
    uint32_t openTrackCount;
    uint32_t noteEntryBytes;     // bytes of one note-window entry
};

// Binds (or rebinds) the hand-over fields to a worker's block state; the pointers stay the caller's.
void DLHandoverBindWorker(const DLBlockState* worker, const DLHandoverWorkerFields& fields);
// Forgets the binding of a worker (after its last block).
void DLHandoverUnbindWorker(const DLBlockState* worker);
// The fields bound to a worker into *out; false (out untouched) when it is not bound.
bool DLHandoverWorkerFieldsOf(const DLBlockState* worker, DLHandoverWorkerFields* out);

// Entries of the note window: trunc(0.2 s / time step + 0.5001) of the current track.
uint32_t DLHandoverNoteWindowEntries();

// Makes the block's record (stage 0, a note window of M entries, count M, read only once published)
// in front of the list, from a freed record's buffers when one of the same sizes is kept.
// Call once per block before its analysis starts. Returns false when memory runs out or the worker is
// not bound.
bool DLHandoverCreate(DLBlockState* worker);

// With a worker: frees the predecessor's record (nothing for the first block of a section). With
// null: frees every record (the engine's stop, after all workers went idle). Both carried buffers are
// released with their end profiles; the record's peak and band lists, note window and open tracks
// are kept for the next record made (with null, released too).
void DLHandoverFree(DLBlockState* worker);

struct DLHandoverRecord;
// The predecessor's record once its stage is at least k, returned with DLHandoverMutex held; null at
// once (mutex not taken) for the first block of a section. Waits without a time-out, but gives up with
// null (mutex not taken) once FeppingStopRequested is set, so no block waits for ever on a
// predecessor that a stop abandoned.
DLHandoverRecord* DLHandoverWaitPrevious(DLBlockState* worker, uint32_t k);
// The block's own record with DLHandoverMutex held; null (mutex released) when it is gone.
DLHandoverRecord* DLHandoverLockOwn(DLBlockState* worker);

// Stage 2 / stage 5: publishes the band records of the frames end frame - DLHistoryFrames .. upTo - 1
// and takes ownership of the carried-region buffer (freeing the one held before).
void DLHandoverPutBandHistory(DLBlockState* worker, int32_t upToFrame, DLSegRegion* buffer, uint32_t count);
void DLHandoverPutSegmentHistory(DLBlockState* worker, int32_t upToFrame, DLSegRegion* buffer, uint32_t count);
// The segment history of the peaks stage's own hand-on, kept in the record without publishing a stage:
// the segmentation publishes the block's real one later (stage 5), and until then a successor must see
// neither this history nor, through a stage it would raise, the block's still empty peak lists. A
// successor waiting for stage 5 takes it only when the segmentation published none (stage 6).
void DLHandoverKeepSegmentHistory(DLBlockState* worker, int32_t upToFrame, DLSegRegion* buffer, uint32_t count);
// Stage 2 / stage 5: waits for the predecessor, copies its band history into the look-back slots of
// the ring and lends its carried buffer (*buffer, *count; null and 0 without a predecessor). Returns
// the first frame the history does not cover (the block's first frame at the least).
int32_t DLHandoverGetBandHistory(DLBlockState* worker, DLSegRegion** buffer, uint32_t* count);
int32_t DLHandoverGetSegmentHistory(DLBlockState* worker, DLSegRegion** buffer, uint32_t* count);

// Stage 3: publishes the peak lists of the frames [fromFrame, toFrame).
void DLHandoverPutPeakFrames(DLBlockState* worker, int32_t fromFrame, int32_t toFrame);
// Stage 3: lends the predecessor's frame-0 peaks (*firstPeaks, *firstCount), copies its later frames
// into peak store slots 0.. and returns the block's first frame + the frame count - 1 (the first
// frame without a predecessor).
int32_t DLHandoverGetPeakFrames(DLBlockState* worker, DLSpectralPeak** firstPeaks, uint32_t* firstCount);

// Stage 4: publishes the note window. Null and 0 publish an empty window. Otherwise the caller's
// window (most recent frame first, M entries) is slid by DLLookaheadFrames in place and its M entries
// are copied (M fixed when the record was made, whatever count an earlier publication left).
void DLHandoverPutNoteWindow(DLBlockState* worker, void* window, uint32_t count);
// Stage 4: lends the predecessor's window and its entry count (null and 0 without a predecessor).
void DLHandoverGetNoteWindow(DLBlockState* worker, void** window, uint32_t* count);

// Stage 6: publishes the open tracks that are not closed, have enough counting points, start before
// the end frame and reach the block's middle; each is re-based by DLBlockFrames (leading points before
// frame DLBlockFrames dropped, first frame 0). At most kMaxHandoverTracks.
void DLHandoverPutOpenTracks(DLBlockState* worker);
// Stage 6: lends the predecessor's open tracks (null and 0 without a predecessor).
void DLHandoverGetOpenTracks(DLBlockState* worker, DLPartialTrack** tracks, uint32_t* count);
// Whether DLHandoverGetOpenTracks would answer at once: the block has no predecessor, the predecessor
// has published its open tracks (stage 6), or a stop was asked for. Never waits.
bool DLHandoverOpenTracksReady(DLBlockState* worker);

// The stage a block's record has reached (0 when it has no record). For tests and diagnostics.
uint32_t DLHandoverStage(DLBlockState* worker);
// Records currently in the list. For tests and diagnostics.
uint32_t DLHandoverRecordCount();
