// Conversions between a track's analysis frames, seconds and samples, its frame count, the centre
// frequency of a band of the current track and the duration of the longest track. Relies on
// document/tracks/track_table.h (time step, frame count, rate and band grid of a track) and
// document/notes/note_access.h (DLTimeToFrame). Reads only; main thread, or analysis workers while the main
// thread does not change the track table.
#pragma once

#include <cstdint>

// Track arguments below: an index, negative = the current track.

// The track's analysis frame count; 0 when the index names no track.
uint32_t DLTrackFrameCount(int32_t track);

// Seconds at the start of frame: frame x time step; 0.0 when the index names no track.
double DLFrameToTime(uint32_t frame, int32_t track);

// Seconds at the end of frame: (frame + 1) x time step. Callers pass a valid track; a bad one gives
// 0.0 rather than reading past the table.
double DLFrameEndTime(uint32_t frame, int32_t track);

// The fractional frame at a time: max((seconds + 0.001) / time step, 0.0); 0.0 when the index names no
// track or its time step is 0.
double DLTimeToFrameExact(int32_t track, double seconds);

// The sample at the start of frame: trunc(DLFrameToTime x rate + 0.5001). Callers pass a valid track;
// a bad one gives 0. Held at the u32 range.
uint32_t DLFrameToSample(uint32_t frame, int32_t track);

// The frame holding a sample: DLTimeToFrame(track, samples / rate), that is trunc((t + 0.0005) / time
// step); 0 when the step or the rate is 0 or the index names no track.
uint32_t DLSamplesToFrame(uint32_t samples, int32_t track);

// Centre frequency of a band of the current track's band grid, Hz: (band + 0.5001) x band step + band
// origin; 0 without a current track.
float DLBinToFrequency(uint32_t band);

// Seconds covered by the frames of the track DLBestTrackIndex chooses (the one with the most bars);
// 0.0 without tracks.
double DLLongestTrackDuration();
