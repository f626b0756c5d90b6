// The fepping state: the process-wide flags, paths and positions of the one fep (or capture) that
// runs at a time, and the record of the source wave being read. Written by DLOpenWaveFile on the main
// thread, by the fepping task, by the capture start and finish and by the stop command; the flags are
// read by the feed, the workers and the drawing code without a lock, so each is an atomic with one
// writer at a time. The paths and the source record are written only while no fepping task runs, or
// by the task itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "document/wave/wave_format.h"
#include "platform/task.h"

// Units of each path buffer of the fepping state, the terminator included.
constexpr uint32_t kFeppingPathUnits = 1024;

// Values of FeppingProgress.
constexpr uint32_t kFeppingIdle = 0;
constexpr uint32_t kFeppingRunning = 1;
constexpr uint32_t kFeppingRecognising = 8;
constexpr uint32_t kFeppingNotesFinalised = 10;

extern std::atomic<uint8_t> FeppingActive;          // a file is being fepped
extern std::atomic<uint8_t> RecordingActive;        // a capture feeds the task
extern std::atomic<uint8_t> FeppingStopRequested;   // stop command or Escape while loading
extern std::atomic<uint32_t> FeppingProgress;       // kFepping* values above
extern TaskHandle* FeppingTask;                     // the running task, null when idle
extern SemaphoreId FeppingSemaphore;                // start semaphore; the capture writer signals it too
extern char16_t FeppingLastWavePath[kFeppingPathUnits];  // used when DLOpenWaveFile is given no path
extern char16_t FeppingSourcePath[kFeppingPathUnits];    // the file the user asked to fep
extern char16_t FeppingReadPath[kFeppingPathUnits];      // the file read: the source or its 16-bit copy
extern std::atomic<int32_t> FeppingInputLayerRecording;  // input layer being recorded, -1 none
extern int32_t AnalysisStartFrame;                  // track frame at which the first analysed frame lands
extern std::atomic<uint8_t> AnalysisInputFinished;  // the input stage has ended
extern std::atomic<uint8_t> LayerFepFinished;       // a layer fep has ended
extern uint8_t RhythmAfterFep;                      // 1 from start-up: a file fep ends with bar lines
extern uint8_t DefaultBarsOption;                   // 0 from start-up; read by the bar-line fallback
extern float FeppingSourceDuration;                 // seconds of the file being fepped

// Feed positions of the running fep (samples are sample frames of the source).
struct DLFeedPositions {
    uint32_t startSample;    // where the run began
    uint32_t currentSample;  // the next block's first sample; grows by F x hop per block
    uint32_t bytePosition;   // bytes of sample data consumed (capture road)
    uint32_t totalSamples;   // samples to analyse; 0 while a plain capture runs
    uint32_t lastReadBytes;  // bytes read for the last block, per channel
    uint32_t readStartTick;  // GetTickCountLow32 when the last block was read
};
extern DLFeedPositions DLFeed;

// The wave being fepped or captured. format points at DLDefaultSourceFormat (20 zero bytes with tag
// 1) while no source is open, otherwise at a malloc-family block of formatSize bytes.
struct DLSourceWaveRecord {
    WaveFormat* format;
    uint32_t formatSize;        // bytes of the format block
    uint32_t heldBytes;         // bytes kept in each channel buffer after the last read
    uint32_t heldSamples;       // the same in samples
    uint32_t totalBytes;        // bytes read so far
    uint32_t totalSamples;      // samples read so far
    uint8_t* buffers8[3];       // analysed channels of an 8-bit source (malloc-family, or null)
    int16_t* buffers16[3];      // analysed channels of a 16-bit source
    uint32_t bufferBytes[3];    // bytes allocated in each channel buffer (8- or 16-bit alike)
};
extern DLSourceWaveRecord DLSourceWave;
extern WaveFormat DLDefaultSourceFormat;

// Points DLSourceWave's format back at the built-in default block, freeing a copied block.
void DLSourceWaveResetFormat();
// Frees the channel buffers of the analysed channels 0 .. count - 1 (count at most 3).
void DLSourceWaveFreeBuffers(uint32_t count);

// Copies at most kFeppingPathUnits - 1 units of text into a path buffer and terminates it.
void FeppingCopyPath(char16_t* destination, const char16_t* text);

// The idle-sleep assertion of the running fep.
extern uint8_t PowerAssertionHeld;   // 1 while held
extern int32_t PowerAssertionId;     // the system's id of the assertion (its inhibitor descriptor)
// 1 from the creation of the fepping task until its last step; other threads wait on it.
extern std::atomic<uint8_t> FeppingTaskExists;

// Wakes the fepping task through FeppingSemaphore; nothing when there is none. Any thread: the task
// deletes its semaphore as it ends, while the capture thread and the main thread may still wake it, so
// the semaphore is made and deleted only under LockFeppingSemaphore and woken only here.
void SignalFeppingTask();
// Held while FeppingSemaphore is made or deleted; a leaf lock, taken with no other lock held.
std::unique_lock<std::mutex> LockFeppingSemaphore();
