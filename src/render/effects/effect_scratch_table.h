// Scratch amplitude buffers shared by every render: a process-wide table of 256 slots, each a float
// buffer that grows and is never shrunk. A buffer holds two arrays of (harmonics x frames) floats: the
// summed amplitude of every harmonic at every frame, and a second array of the same size that the
// repair appliers use. The slot search and busy flags are guarded by the scratch mutex (unlimited
// wait); the buffer itself belongs to the slot's owner until it is released, without a lock.
// Relies on platform/mutex.h and document/notes/note_data.h. Main thread and export render tasks.
#pragma once

#include <cstdint>

#include "platform/mutex.h"

struct DLNoteData;

// Guards the slot search and the busy flags (rank kLockRankScratch: inside the render-cache lock).
// Made with its rank by the start-up routine (app/global_locks.h).
extern MutexHandle ScratchMutex;

// Slots of the table.
constexpr uint32_t kScratchSlotCount = 256;

// Takes the first free slot for the body's frames x harmonics values and returns its buffer (the
// first array); *second receives the second array. Grows the slot's buffer to twice that many floats
// when it is smaller (a failed growth frees the buffer, releases the slot and returns null). Null when
// every slot is busy or body is null.
float* ScratchAmplitudeBufferAcquire(const DLNoteData* body, float** second);

// Marks the slot whose buffer is buffer free again. Nothing for a buffer no slot holds.
void ScratchAmplitudeBufferRelease(const float* buffer);

// Acquires a scratch buffer for the body and fills it, harmonic by harmonic and frame within harmonic,
// with the sum of each harmonic's layer amplitudes at each frame in the compressed amplitude domain
// (DLCompressAmplitude); copies that array into the second. Returns the buffer (the slot stays busy
// until DLRepairBufferWriteBack) or null when no slot or memory can be had.
float* DLRepairBufferFill(const DLNoteData* body, float** second);

// Turns each value of the buffer back into a linear amplitude (DLExpandAmplitude) and rescales the
// harmonic's layer amplitudes at that frame in proportion so that they sum to it (each rounded and
// held to 0..65535; a frame whose layers sum to 0 stays silent), then releases the slot. Nothing but
// the release for a null body.
void DLRepairBufferWriteBack(DLNoteData* body, float* buffer);

// The sum of the amplitudes of every layer of the harmonic at body-relative frame position frame, kept
// in float so that loud harmonics of several layers never wrap; 0 for a harmonic without layers.
// harmonic below the body's harmonic count, frame in [0, F).
float HarmonicLayerSum(const DLNoteData* body, uint32_t harmonic, int32_t frame);

// Slots busy now; for tests and asserts.
uint32_t ScratchSlotsBusy();
