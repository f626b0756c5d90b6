// The play cursor as a frame shows it: the audio clock's time, carried forward by the wall clock when
// the audio clock has not moved since the last frame, wrapped into the loop range, held at the playback's
// end. Pure: the frame hands in what it read and applies the outcome. Main thread.
#pragma once

#include <cstdint>

#include "gui/frame_drawing.h"

// What the frame read for the play cursor.
struct PlayCursorInputs {
    float playbackTime;   // DLPlaybackTime, seconds
    float wallSeconds;    // the hundredths clock / 100
    bool frozen;          // PlayCursorFrozen: PlayCursorTime stays as it is
    bool looping;         // loop playback on
    bool preview;         // the playback is a preview
    float cutStart;       // CutTimeRange, seconds; end < 0: none
    float cutEnd;
    float playStart;      // the playback's start position plus its offset, seconds
    int32_t playEnd;      // the playback's end position, hundredths
};

// What the frame does with it.
struct PlayCursorOutcome {
    int32_t cursor;       // the new PlayCursorTime (hundredths)
    float time;           // the playback time after extrapolation, seconds
    bool wrapped;         // the cursor wrapped into the loop: the playback's start moves to cutStart
    bool insideLoop;      // the cursor lies inside the loop range
    bool reachedEnd;      // no loop and the cursor reached the end: the video window pauses
};

// Advances the cursor from its current value; *sample is the stored {wall, playback} pair, replaced
// unless the audio clock stalled (same playback time as stored, both stored values non-zero).
PlayCursorOutcome AdvancePlayCursor(const PlayCursorInputs& in, int32_t currentCursor, PlayClockPair* sample);
