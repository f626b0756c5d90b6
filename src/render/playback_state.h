// The playback globals: what the rest of the program reads of the running playback (is it active, what
// does it play, what time is it, which blocks are being rendered, how long is one output buffer). The
// output playback object writes them under PlaybackStateMutex; the mixer reads them on the playback
// task and the transport's queries on the main thread without a lock, so each one is an atomic; the
// played track, which the transport sets before a start, is the one plain value.
#pragma once

#include <atomic>
#include <cstdint>

struct NoteSet;

// The playback time while no playback runs (2^31 seconds).
constexpr float kNoPlaybackTime = 2147483648.0f;

// The running playback is a preview (set by the transport at each start).
extern std::atomic<bool> PlaybackPreviewing;
// The output queue runs: set when it starts, cleared when it stops, pauses or is disposed.
extern std::atomic<bool> PlaybackActive;
// The playing object's source set while PlaybackActive; null otherwise or for a track playback.
extern std::atomic<const NoteSet*> PlaybackActiveSource;
// Seconds of playback time when the queue started and after each buffer fill; kNoPlaybackTime idle.
extern std::atomic<float> PlaybackTimeCache;
// GetTickCount when PlaybackTimeCache was taken.
extern std::atomic<uint32_t> PlaybackTimeCacheTick;
// Bytes of one output buffer divided by the sample rate (as the mixer's time budget reads it); 0 = none.
extern std::atomic<float> PlaybackBufferDuration;
// The block range being rendered begins at the playback's start block / ends at its end block (never
// while looping); the mixer fades the very edges.
extern std::atomic<bool> PlaybackChunkAtStart;
extern std::atomic<bool> PlaybackChunkAtEnd;

// Index of the track played; -1 before the first start. Not an atomic: the transport writes it on the
// main thread when a playback starts, before the output queue runs that reads it.
extern int32_t PlaybackTrack;
