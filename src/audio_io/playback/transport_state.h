// Transport state of the audio output side that other subsystems read, the edit-lock refusal that
// goes with it, and the restart lock that keeps the current player while a script's edits are sorted.
// PlaybackListenerFlag is written only by the output queue's end-of-playback listener (set just before
// the end-of-playback clean-up runs, cleared right after) and read without locking by the refusal
// below, which the mutex code calls on every wait; it is atomic so that those unlocked reads are well
// defined.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/mutex.h"

// Raised by the output queue's listener while it runs the end-of-playback clean-up.
extern std::atomic<uint8_t> PlaybackListenerFlag;

// The mutex wait refusal of the transport (platform/mutex.h), installed by the start-up routine:
// true, so the wait answers 0x102 at once, when the mutex is EditMutex, the end-of-playback listener
// runs and the calling thread is not the main task. Reads EditMutex and the flag without locking.
// Any thread.
bool EditMutexWaitRefused(MutexHandle mutex);

// Guards the transport's current player (CurrentPlayback) against a restart; the outermost script
// leave holds it while it sorts the notes a script changed. Created with its rank by the start-up
// routine of the global locks.
extern MutexHandle PlaybackRestartMutex;

// Starts a playback whose start was deferred while a script ran. Returns whether one started. Called
// by the outermost script leave. Main thread.
bool DLStartPendingPlayback();
