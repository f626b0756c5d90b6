// The loop state of the running playback as rendering sees it: whether a loop is in force, on which
// track and range, and the re-render flag that edits raise so the loop's next pass renders anew
// instead of replaying what it kept. Relies on document/feps/fep_selected_range.h (the current range) and
// audio_io/ (playback start, preview state). Set at playback start on the main thread; the flag is
// raised by the main thread and read and cleared by the playback side (single bytes, no lock).
#pragma once

#include <cstdint>

// The loop of the running playback.
struct PlaybackLoopState {
    uint8_t active;        // a loop is in force
    int32_t track;         // the loop's track index (playback start resolves -1 to the current track)
    float startSeconds;    // the loop range
    float endSeconds;
    uint8_t rerender;      // the loop's next pass must render anew
};

extern PlaybackLoopState PlaybackLoop;

// True when [t0, t1) overlaps the current Fep's or FepCut's range [rs, re] (rs >= 0, rs < t1, re > t0)
// and the playback starts before re - 0.001.
bool DLRangeTouchesPlaybackLoop(float t0, float t1);

// Raises the re-render flag when the loop is active on this track (-1 = current) and either both times
// are -1 or [t0, t1) (track seconds) touches the loop (DLRangeTouchesPlaybackLoop).
void DLMarkPlaybackRenderDirty(int32_t track, float t0, float t1);

// Called when playback starts: with the current range [rs, re], the loop is active when no preview
// plays, re >= 0, re > rs + 0.001 and the playback starts before re - 0.001; the track (-1 = current)
// and the range are recorded. Then the Fepple cuts of the track's Fep from the next Fepple number on
// are deleted (DLNextFeppleNumber).
// Main thread.
void DLPlaybackLoopBegin(int32_t track);
