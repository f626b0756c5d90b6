// The mixer: the notes of the document model turned back into audio for a sample range of the output
// timeline, as planar float buffers in 16-bit units. Playback blocks are mixed within a time budget
// under a timed try of RenderCacheMutex, from the mix list loudest first, with loop segments and a tail
// cross-faded into the next block; export ranges are mixed whole, harmonic layer pass by pass, with a
// progress overlay and a cancel test. Relies on render/mix_list.h, render/mixer_export_passes.h,
// render/harmonic_synthesis.h, document/render_cache_lock.h and audio_io/ (playback state and position).
// The playback thread, or export chunk tasks (no render-cache lock; the notes must not change meanwhile).
#pragma once

#include <cstdint>

struct NoteSet;
struct RenderChunk;

// Which tracks a mix that is neither playback nor single-track takes: 0 only the named track, 1 the
// tracks playback would take, 2 every track. Set by the save panel on the main thread; 2 at start.
extern uint8_t ExportScope;

// The tail buffers of playback: the samples of the last block beyond its end, cross-faded into the
// start of the next. Made on a playback's first block; used by the playback thread alone.
extern float* PlaybackTailBuffers[2];
extern int32_t PlaybackTailLength;

// Adds the notes' sound over output samples [start, end) into out (channels buffers of end - start
// samples, plus tail at playback; the caller clears them). channels: 1 or 2. source: a note set whose
// track is the one mixed and whose notes replace the track's (no other track when its id is not 0), or
// null. fromPlayback: a playback block (budget, render-cache lock, loop, tail). singleTrack: only the
// named track (a track given as 0 or more also means it). track: -1 = the playback track. chunk: the
// export chunk, or null. waitFlag bit 0: with no preview playing, wait for the lock without limit and
// allow 500 ms. tail: samples beyond end mixed for the cross-fade (playback; held to the block length).
// t0: GetTickCount when the caller's work began.
// Returns 1 when the range was mixed, or left silent for lack of time or lock; 0 for a bad track, a
// cancelled export (chunk cancel flag or the cancel keys) or channels outside 1..2.
int32_t DLRenderMix(float* const* out, int32_t start, int32_t end, uint32_t channels, const NoteSet* source,
                    bool fromPlayback, bool singleTrack, int32_t track, RenderChunk* chunk, uint8_t waitFlag,
                    int32_t tail, uint32_t t0);
