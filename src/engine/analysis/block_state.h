// The analysis run's engine globals (mode flags, run geometry, window table, unpitched band table) and
// the per-worker block state that the band filters, spectral frames, measurement and synthesis work on.
// The globals are written on the starting thread by DLAnalysisStart before any worker runs and are
// read by the workers without a lock; the run's mode and sizes reach a worker as the copy of the run
// record in its DLBlockState, and everything a worker changes lives there too.
// Relies on the track table (current track's rate and frame step) and the analysis parameters.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_fft.h"
#include "engine/analysis/analysis_records.h"
#include "engine/analysis/candidate_state.h"
#include "engine/analysis/fir_band_filters.h"
#include "engine/analysis/point_pools.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/run_settings.h"

// ---- Analysis mode settings ----
// A worker reads the run's voices, pass budget, mode flags and fundamental range from its copy of the
// run record (DLBlockState::run), never from the process-wide views of engine/fepping/analysis_modes.h.

// ---- Run geometry, set by DLAnalysisStart ----

// Copy of DLOverlapFrames taken when the run starts: frames kept before (and after) a block.
extern uint32_t DLRunOverlapFrames;
// Analysis bin count: the largest power of two not above rate / 15 + 0.5001, within 2 .. 32768
// (2048 at 44100 Hz).
extern uint32_t DLRunBinCount;
// Frames analysed past a block's end frame. This is also the block frame span of the run: the peak
// map holds DLLookaheadFrames + DLBlockFrames rows and measurement windows stay that many frames
// inside the look-back margin.
// max(1, trunc(0.09 s / time step + 0.5)).
extern uint32_t DLLookaheadFrames;
// Frames of look-back history kept before a block's first frame in the band-record ring:
// max(1, trunc(0.2 s / time step + 0.5)).
extern uint32_t DLHistoryFrames;
// Samples of one channel's block buffer: (DLBlockFrames + 2 x DLRunOverlapFrames) x frame size.
extern uint32_t DLBlockBufferSamples;
// Bin width of the spectrum bins, Hz: sample rate x 0.5 / DLRunBinCount; 15 until a run sets it.
extern float DLRunBinWidth;
// Spectrum bins of a frame that are used: min(DLRunBinCount, trunc(highest analysed frequency of the
// run / DLRunBinWidth + 1.5)); 0 until a run sets it.
extern uint32_t binCount;
// The analysis window table: a Hann window of DLAnalysisWindowLength floats,
// 2 x frame size x max(1, trunc(0.065 s / time step + 0.5)). Null before the first start.
extern float* DLAnalysisWindowTable;
extern uint32_t DLAnalysisWindowLength;

// ---- Unpitched band table ----

// Bands of one bin width grouped into entries of at most 48, in rising frequency; entry ids start at
// 192. An entry with kind 0 ends the table.
struct DLBandTableEntry {
    uint8_t kind;    // 192 + entry index; 0 ends the table
    float low;       // Hz
    float high;      // Hz: low + binCount x bin width
    float binCount;  // bands in [low, high), 1..48
};
constexpr uint32_t kMaxBandTableEntries = 64;  // kinds 192 .. 255
struct DLBandTableRecord {
    float binWidth;  // Hz: the current track's bin width when the table was built
    DLBandTableEntry entries[kMaxBandTableEntries + 1];
};
extern DLBandTableRecord DLBandTable;

// Rebuilds DLBandTable for the current track: the first entry from half a bin width to 1500 Hz, the
// second to 3200 Hz, later ones 48 bin widths each, while the bands stay below 20000 Hz minus half a
// bin width. Without a prepared current track the table is empty. Starting thread only.
void DLBuildBandTable();

// ---- Block state ----

constexpr uint32_t kMaxChannelGroups = 3;
// Signal slots of one channel group: 0 the input block, 1..4 the band signals of bands 0..3,
// 5 the input copy; the last three are unused.
constexpr uint32_t kBandSignalSlots = 9;
constexpr uint32_t kInputCopySlot = 5;
constexpr uint32_t kMeasureSlots = 6;
constexpr uint32_t kSpectrumModes = 3;
constexpr uint32_t kPeakBuckets = 320;
// Entries of each quicksort stack: a sorted list pushes one segment per entry, plus the first.
constexpr uint32_t kSortStackEntries = 3072 + 1;

struct DLBandSignalGroup {
    float* slots[kBandSignalSlots];
};

// Spectral work arrays of one channel group.
struct DLSpectralGroup {
    DLSpectrumBin* peakMap;      // the group's spectrum bins: one row of DLRunBinCount, the frame
                                 // being prepared (frames are measured and picked one by one)
    double* timeBuffers[3];      // 4 x DLRunBinCount doubles each
    double* spectrumBuffers[3];  // 4 x DLRunBinCount complex values each
};

// Ring entry states.
constexpr uint32_t kRingEmpty = 0;
constexpr uint32_t kRingComputing = 1;
constexpr uint32_t kRingStoreOnce = 2;
constexpr uint32_t kRingStored = 3;

struct DLSpectrumRingEntry {
    double* spectrum;  // room for the n bin magnitudes of the ring's mode; holds those the picking reads
    uint32_t state;
};

// Energy cache of one signal slot for the current measurement range.
struct DLMeasureCacheEntry {
    uint8_t plainComputed;
    uint8_t windowedComputed;
    double plainEnergy;
    double windowedEnergy;
    float meanWeight;
    uint32_t frame;  // the frame the windowed values belong to
};

struct DLFrameLists;
struct DLFrameEntry;

// The state one analysis worker keeps for the block it works on: the block it holds (taken over from
// the worker's hand-over record by DLWorkerTakeBlock) and the work arrays of the per-frame passes.
struct DLBlockState {
    int32_t block;        // block number within the run
    int32_t firstBlock;   // first block of the block's section (0 on the capture road)
    int32_t section;      // section index, -1 on the capture road
    uint32_t startFrame;  // run frame of the block's first frame
    uint8_t last;         // the block is the last of its section or of the run
    // The block's group id range (engine/analysis/group_ids.h): its first id, 0 while ids come from the
    // process-wide counter; the block's place in the run and the ids taken from the range so far.
    uint32_t groupIdBase;
    uint32_t groupIdSlot;
    uint32_t groupIdsTaken;
    DLRunSettings run;    // the run's settings, copied when the state is set up and when a block is taken
    float fundamentalMin;       // Hz, from the mode settings when the block was taken
    float fundamentalMax;       // Hz
    float choiceFrequencyMax;   // Hz
    uint32_t firstFrame;  // the block's first frame in its buffer (= DLRunOverlapFrames)
    int32_t endFrame;     // exclusive (= first frame + DLBlockFrames)
    uint32_t channelGroupCount;  // 1 for mono, 3 for stereo (mix, left, right)
    DLBandSignalGroup bandSignals[kMaxChannelGroups];      // first set
    DLBandSignalGroup windowedSignals[kMaxChannelGroups];  // second set: windowed copies
    DLSpectralGroup spectral[kMaxChannelGroups];
    DLSpectrumRingEntry* rings[kMaxChannelGroups][kSpectrumModes];
    uint32_t ringEntries;   // entries of each ring, fixed when the rings are made
    uint32_t measureStart;  // measurement range [start, end), full-rate samples
    uint32_t measureEnd;
    DLMeasureCacheEntry measureCache[kMaxChannelGroups][kMeasureSlots];
    double* fftChunkSpectrum;   // 512 complex
    double* fftChunkSamples;    // 512 doubles
    double* fftFilterSpectrum;  // 512 complex
    DLFftPlan* splitForward;    // the band split's 512-point plan, made with the state
    // Each band's inverse plan (512 / its decimation points), made on the split's first use of it.
    DLFftPlan* splitInverse[kMaxFilterBands];
    uint16_t peakOrder[512];            // peaks of the frame in frequency order
    uint16_t peakBuckets[kPeakBuckets]; // first position at or above 50 k Hz
    uint16_t largestBucket;
    uint32_t sortStackStart[kSortStackEntries];
    uint32_t sortStackEnd[kSortStackEntries];
    // Band-record ring of the segmentation: bandRingSlots slots of kMaxFrameBandRecords records and
    // a count each; frame f of the block sits in slot DLHistoryFrames + f - firstFrame, so slot 0
    // holds the oldest look-back frame.
    // Sized DLHistoryFrames + DLBlockFrames + DLLookaheadFrames when the state is set up; the look-back
    // slots are filled from the previous block's segment history (DLHandoverGetSegmentHistory).
    DLBandRecord* bandRecords;       // bandRingSlots x kMaxFrameBandRecords records
    uint16_t* bandRecordCounts;      // bandRingSlots counts, 0..kMaxFrameBandRecords
    uint32_t bandRingSlots;
    // The peak and selection stages (block_tables.h makes and frees them with the state). Frame f of
    // the block is row f - firstFrame of the per-frame tables, which hold tableFrames rows
    // (DLBlockFrames + DLLookaheadFrames).
    uint32_t tableFrames;
    uint32_t* binOrder;              // DLRunBinCount bin indexes, strongest first after the sort
    uint32_t* binStackStart;         // the bin sort's two range stacks, DLRunBinCount + 1 entries each
    uint32_t* binStackEnd;
    DLSpectralPeak* peaks;           // kMaxFramePeaks a row
    uint16_t* peakCounts;            // one a row, 0..kMaxFramePeaks
    const DLSpectralPeak* previousPeaks;  // the frame before the first: the previous block's list
    uint32_t previousPeakCount;           // (borrowed from its hand-over record), 0 without one
    float* humLevels;                // one a row, scratch of the hum removal
    DLHarmonicGroup* groups;         // the group list of the frame being grouped: kMaxFrameGroups records,
                                     // refilled frame by frame (a frame's groups are read only in its turn)
    uint16_t* groupCounts;           // one a row: the count each frame's list had, 0..kMaxFrameGroups
    DLPartialTrack* tracks;          // kMaxBlockTracks records
    uint32_t trackCount;             // records in use (free ones among them carry kTrackClosed)
    DLPointPool longPool;            // runs of DLRunOverlapFrames + tableFrames points
    DLPointPool shortPool;           // runs of kShortRunPoints points
    DLFrameLists* frameLists;        // per-frame lists of the tracks' points; null until built
    DLCandidateState candidateTable; // the frame's fundamental candidates and their order
    uint32_t passCounter;            // selection passes run in the current frame
    // The slice store's frame entry buffers (engine/analysis/frame_groups.h): entryFrames rows of
    // kMaxFrameEntries entries with a count each, row f - from for the stored range [from, to). Made on
    // first use, freed with the tables.
    DLFrameEntry* frameEntries;
    uint32_t* frameEntryCounts;
    uint32_t entryFrames;
};

// Sets up a zeroed block state for the run record it holds (state->run): channel groups, the block's
// frames, band signals, scratch, spectral buffers and rings, the band-record ring and the tables of the
// peak and selection stages, sized by the record's geometry. Returns false, with everything released
// again, when memory runs out. Call after DLAnalysisStart, on the worker's thread; the workers hand
// their state the run's own record (DLWorkerRun) first.
bool DLWorkerContextInitForRun(DLBlockState* state);
// DLWorkerContextInitForRun on a copy of the record last published (DLCurrentRun): for a block state
// made outside the workers, on a run prepared just before.
bool DLWorkerContextInit(DLBlockState* state);
// Releases what DLWorkerContextInit made; the state may be initialised again.
void DLWorkerContextFree(DLBlockState* state);

// The first frame whose spectra, peaks, groups and links a block analyses. A file section's lead-in
// (the first block of any section after the first: the previous section's last block analysed again)
// stores nothing; its successor stores from the block's middle on. The lead-in starts, cold as any
// block without a predecessor, the longest look-back of the stages before that middle: the note
// history (DLHistoryFrames) or the onset marking's (DLOnsetLookBackFrames: a track's first point is
// an onset and holds off the next for 0.2 s), so a stroke at or after the middle is judged as in a
// warm block. Every other block starts at its first frame.
int32_t DLBlockAnalysisStart(const DLBlockState* state);

// The run constants for the current track and the run's record: DLRunOverlapFrames, DLRunBinCount,
// DLLookaheadFrames, DLHistoryFrames, DLBlockBufferSamples, binCount (up to the run's highest analysed
// frequency), the analysis window table and the band table. Nothing without a prepared current track.
// Starting thread, before any worker runs.
void DLAnalysisSetRunConstants(const DLRunSettings& run);
// The run's shared spectral state: region ids, the band filter bank, the spectrum rings and the
// spectral frame windows. Starting thread, before any worker runs.
void DLAnalysisSetupRunSpectra();
// Releases the per-block shared state of a worker's block state once its block is stored: the
// previous block's hand-over record, whose borrowed peaks, history and tracks it no longer reads
// (null: every hand-over record, the engine's stop after all workers went idle).
void DLBlockStateRelease(DLBlockState* state);
// Frees the run's shared tables once every worker has stopped: the band filter bank, the spectral
// frame windows and the analysis window table (the next run's start makes them again). The band
// table and the run geometry are plain values and stay as they are.
void DLAnalysisFreeRunTables();

// DLAnalysisStart and the workers that use this state.
#include "engine/fepping/analysis_workers.h"
