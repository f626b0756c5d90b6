// Transport state of the audio output side that other subsystems read.
// PlaybackStopListenerActive is written only by the output queue's end-of-playback listener (set just
// before the end-of-playback clean-up runs, cleared right after) and read without locking by the
// platform mutex code; it is atomic so that those unlocked reads are well defined.
#pragma once

#include <atomic>
#include <cstdint>

// Interim: only the end-of-playback flag; the playback and capture state is not built yet.
extern std::atomic<uint8_t> PlaybackStopListenerActive;
