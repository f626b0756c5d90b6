// The process-wide state of audio capture that other subsystems reset or read: the capture format
// record and the format actually in use, the stereo-capture setting, the capture's work buffers, the
// size of the captured data and the bytes the capture writer has written so far. The capture code owns their use; resetting a track's audio puts them
// back to their defaults. Relies on platform/memory_blocks.h. Main thread, while no capture runs.
#pragma once

#include <cstdint>

#include "document/wave/wave_format.h"

// Work buffers the capture keeps between blocks.
constexpr uint32_t kCaptureWorkBufferCount = 7;

// The default capture format: PCM, 16 bits, 48,000 Hz, one or (with StereoCaptureSetting) two channels.
extern WaveFormat CaptureFormatRecord;
// The format the capture uses: &CaptureFormatRecord, or a HeapAlloc block of the device's own format.
extern WaveFormat* CaptureFormatInUse;
// Whether captures record two channels; off at start.
extern bool StereoCaptureSetting;
// HeapAlloc blocks of the capture (null when none).
extern void* CaptureWorkBuffers[kCaptureWorkBufferCount];
// Bytes of audio in the capture's wave file's data chunk.
extern uint32_t CaptureDataSize;
// Bytes of sample data the capture writer has written to the capture file so far. Written and read
// under WaveFileMutex (engine/fepping/engine_mutexes.h).
extern uint64_t CapturedByteCount;

// Frees the work buffers (pointers become null), frees CaptureFormatInUse when it is a block of its
// own and points it back at CaptureFormatRecord, then sets the record to the default capture format.
void CaptureStateReset();
