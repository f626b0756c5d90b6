// Random keys and scales for the random segments of a Fep's scale track, drawn anew when playback
// starts and at every loop pass. Only the main thread edits the scale track: a call on another thread
// (the mixer at a loop wrap, on the audio output thread) posts the work to the main-thread queue.
// Relies on the track table, the stored time range of the current Fep and the playback render marks.
#pragma once

#include <cstdint>

// Gives every segment of the track (-1 = current) whose random flag is set a random key (0..11) and
// scale (0..17) from the C library's rand; marks the playing audio for re-rendering when such a segment
// reaches into the part of the current Fep's time range that is still to play, and clears the note
// images (deferred) when any segment changed. Off the main task it only posts itself to the main-thread
// queue (at most one call waits there at a time) and returns.
void RandomizeScales(int32_t track);
