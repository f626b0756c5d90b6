// The onset curve of a track: one value per analysis frame, large where note energy rises, computed
// from the analysed notes alone (a pitch grid of the notes' loudness, then the rise of each semitone
// band spread over five frames). Bar-line detection scores against it; the editing view snaps dragged
// bar lines to its peaks and keeps one whole-track curve cached while a drag runs. Relies on
// document/ (track table, note bodies, visibility, frame conversions). Reads notes without locks of its
// own (bar-line detection holds the documents mutex); the cache is the main thread's.
#pragma once

#include <cstdint>

// The one cached whole-track curve; none and 0 when empty.
struct OnsetCurveCacheState {
    float* curve;
    uint32_t length;
};
extern OnsetCurveCacheState OnsetCurveCache;

// The curve of the track (-1 = current) for frames DLTimeToFrame(startTime) .. DLTimeToFrame(endTime)
// (a start below 0 is 0, an end below 0 the track's duration), in a malloc-family array the caller
// releases with FreeOnsetCurve; *length gets the frame count whenever the track is valid (0 for a
// reversed window). None for a bad track or an empty window.
float* OnsetCurve(uint32_t* length, int32_t track, float startTime, float endTime);

// The loudness of a grid cell: 0 for a <= 0, else (a / 32767)^0.6020599913 in double precision.
float NoteLoudness(float a);

// Releases the curve when there is one; the pointer becomes none and the length 0.
void FreeOnsetCurve(float** curve, uint32_t* length);

// Replaces the cache with the whole-track curve of the track (-1 = current); nothing for a bad track.
void BuildOnsetCurveCache(int32_t track);
// Releases the cached curve; the cache becomes empty.
void FreeOnsetCurveCache();

// Moves *time (seconds on the current track) to the start of its frame, then to the start of the frame
// before the nearest onset peak (a value above 512 and above its neighbours) within range seconds,
// the earlier one winning between two equal peaks at the same distance. A negative time becomes 0.
void SnapTimeToOnsetPeak(float* time, float range);
