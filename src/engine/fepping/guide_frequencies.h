// The guide frequencies of a fep: an optional per-frame fundamental (Hz) that the candidate search
// keeps each frame's fundamental near, loaded from a vocal-synthesiser part's pitch file before the
// fep starts. One process-wide array; written on the main thread while no fep runs, read by the
// analysis workers without a lock.
#pragma once

#include <cstdint>

// DLGuideFrameCount values, one per analysis frame of the current track; 0 means no guide in that
// frame. Null (and a count of 0) when no guide is loaded.
extern float* DLGuideFrequencies;
extern uint32_t DLGuideFrameCount;

// Loads the guide from the text file at path, or clears it (path null or empty). Each line of the file
// is "time,frequency" (seconds, Hz); a line's frequency covers the frames after the previous line's
// frame up to its own frame, trunc(time / time step) of the current track, so a line with frequency 0
// leaves its stretch without a guide. The guide runs to the frame of the last line whose frequency is
// above 0, but never past the analysed audio (the current track's frames, or when it has none yet the
// frames of FeppingSourceDuration): frames past it are ignored. Frames are indexed in 32 bits and every
// frame no positive line reaches holds 0. A missing file, a file without a positive line, a current
// track without a time step, no known length of the analysed audio or an array too large to make leave
// no guide. Main thread, while no fep runs.
void DLLoadGuideFrequencies(const char16_t* path);
