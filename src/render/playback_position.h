// The transport's playback-position queries: whether the running playback loops, and the playback time
// extrapolated from the time cache the output callback publishes. Reads the playback globals
// (playback_state.h) without locks; never waits. Any thread.
#pragma once

#include <cstdint>

#include "render/playback_state.h"

// The loop switch of the transport: on at start-up, flipped by the transport's loop command.
extern bool PlaybackLoopingOn;

// True when looping is on, no preview plays, and the current range ends (at or after 0) more than 1 ms
// after the playback start and is longer than 1 ms.
bool DLIsLoopPlayback();

// The playback time in seconds: kNoPlaybackTime unless PlaybackActive; with tick 0 PlaybackTimeCache;
// else PlaybackTimeCache plus the seconds since PlaybackTimeCacheTick when those lie strictly between
// 0 and 0.1, and PlaybackTimeCache otherwise. Callers pass GetTickCount() or 0.
float DLPlaybackTime(uint32_t tick);
