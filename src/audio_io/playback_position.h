// What the mixer reads of the running playback besides its block flags: the duration of one output
// buffer (which sets the mixer's time budget), the loop switch, and the playback position published
// after each block. Written by the playback side; read without locks by the mixer on the playback
// thread and by effect code on the main thread (single values, one writer).
#pragma once

#include <cstdint>

// Interim: nothing plays yet, so these keep their idle values outside tests.
extern float PlaybackBufferDuration;  // seconds: bytes of one output buffer / the output rate; 0 = none
extern bool PlaybackLoopingOn;        // the user's loop switch
extern float PlaybackTimeSeconds;     // position after the last block; kNoPlaybackTime when none runs

// The playback time while no playback runs.
constexpr float kNoPlaybackTime = 2147483648.0f;

// True when looping is on, no preview plays, and the current range ends (at or after 0) more than 1 ms
// after the playback start and is longer than 1 ms.
bool DLIsLoopPlayback();

// The playback position in seconds published after each block; kNoPlaybackTime when no playback runs.
// reserved: callers pass 0.
float DLPlaybackTime(int32_t reserved);
