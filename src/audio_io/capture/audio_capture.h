// Audio capture: takes 16-bit (or 8-bit) PCM from the chosen recording device and writes it, in whole
// analysis hops, into the recording track's growing temporary wave file while the fepping task
// analyses it. Three threads meet here: SDL's audio thread runs DLCaptureInputCallback, which appends
// to the capture FIFO under CaptureFifoMutex and signals the capture semaphore; the capture thread
// (DLCaptureThreadMain) drains the FIFO into the file under RenderFileMutex, then moves the write
// position under WaveFileMutex and wakes the fepping task; the main thread sets up, starts and stops.
// The device is an SDL capture device named by the recorded input's UID, opened at the wanted rate
// (SDL converts), one channel asked for as two. Relies on SDL2, media/ (wave header), engine/ (fepping).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "document/wave/wave_format.h"
#include "platform/mutex.h"

// The capture FIFO's lock (rank kLockRankCaptureFifo): held for one append or one take-all.
extern MutexHandle CaptureFifoMutex;

// Formats codes 0..19 (DLWaveFormatFromCode): whether the recording device's slot is marked, as
// DLProbeInputDevices leaves it (fewer than 2 channels at a rate other than 48000 Hz).
extern bool DeviceNeedsConversion[20];

// The capture's state shared by its threads.
extern std::atomic<bool> CaptureUnitRunning;     // the device has been started by the capture
extern std::atomic<bool> CaptureFirstInputSeen;  // set by the first input after the set-up
extern std::atomic<bool> CaptureFinishing;       // both threads stop at their next wake-up
extern std::atomic<bool> CaptureLevelMeterOn;    // the input level is measured
extern std::atomic<float> CaptureInputLevel;     // NoteLoudness of the last drained hops, 0 while armed
// Bytes still to record before a timed stop, -1 when none is pending.
extern std::atomic<int64_t> CaptureTimedStopBytes;
// The format of the recording (format tag 1), as the file holds it.
extern WaveFormat CaptureFormat;

// Where the drain asks for the free space of the shared folder's volume; tests install their own.
using FreeSpaceSource = uint64_t (*)();
FreeSpaceSource SetCaptureFreeSpaceSource(FreeSpaceSource source);

// Checks that a recording device is chosen (the rate itself is SDL's to convert to). 0, else 1 with
// "SetSampleRate - failed to get current input device. %i\n" on the error stream when report is set.
int32_t SetSampleRate(uint32_t rate, bool report);
// Opens the SDL capture device of the recorded input for format (one channel asked as two) with
// DLCaptureInputCallback; -1 when it cannot be opened, 1 without a recording device.
int32_t ConfigureAU(const WaveFormat* format);
// The whole set-up: sample rate, carry buffer, device, FIFO and its mutex, level state. 0 or a status.
int32_t CreateCaptureBuffer(const WaveFormat* format);
// Starts (start set) or pauses the device; 0, or 1 when there is no device. CaptureUnitRunning is
// raised before the device starts and lowered after it stopped.
int32_t DLStartCaptureUnit(bool start);
// The format being recorded: the device's channels and bits at its rate, two channels reported as
// one. Failures show "Could not get the hardware device format" or "Could not get the current input
// device".
void GetCurrentCaptureFormat(WaveFormat* format);
// Chooses CaptureFormat: the current track's own when it has frames, else a standard format code by
// what the device slots allow. 1 (with a message) when no usable format is found.
int32_t DLSelectCaptureFormat(bool forRecording);
// Marks the device slots of the format codes (DeviceNeedsConversion).
void DLProbeInputDevices();
// The device's callback: appends the delivered frames to the FIFO and signals the capture thread.
void DLCaptureInputCallback(void* userData, uint8_t* stream, int length);
// Starts the capture thread (DLCaptureThreadMain on the capture semaphore), which first waits for a
// signal (the device's first input or a stop); false when it cannot.
bool DLStartCaptureThread();
// The capture thread's entry: after its first wake-up it drains the FIFO while it holds input and,
// once it is empty, ends when the device stopped (else waits for the next wake-up); it ends at once
// when finishing is raised. It frees the FIFO and the semaphore. Ending on finishing while the
// recording runs finishes it (DLFinishRecording); ending after a stop asks the main thread to finish it.
void DLCaptureThreadMain(void* parameter);
// One drain step (see the .cpp); 1 when it ended early, 0 when hops were written.
int32_t DLRecordCapturedDataThread();
// Signals the capture semaphore (a stop wakes the thread this way).
void DLSignalCaptureThread();
// Whether the capture thread is running.
bool DLCaptureThreadAlive();
// Closes the device and frees the buffers (the thread frees the FIFO itself).
void DLCloseCaptureDevice();
// 10^(dB / 20), the correctly rounded value at whole decibels.
float DLDecibelToGain(float dB);
