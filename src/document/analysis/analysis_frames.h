// The analysis numbers the document model reads with the engine: the longest time one analysis frame
// may cover, the analysed frequency range and the block and look-back lengths in frames. The engine
// fixes them for a track before it is analysed (document/analysis/analysis_parameters.h); the slice store
// sizes its window by them and document code that joins or trims note bodies uses half a block as its
// seam margin. Process-wide: written on the main thread before the analysis workers start and read by
// them without a lock.
#pragma once

#include <cstdint>

// Longest time one analysis frame may cover, seconds: 1/64 once set, 0 until the first preparation.
extern float DLTargetFrameTime;
// The analysed frequency range of the track last given one (DLTrackSetFrequencyRange), for what reads it
// outside an analysis run (the editor, harmonic transfer, the unpitched buffers, a track's preparation).
// A run analyses by the range in its own record (engine/fepping/run_settings.h), never by these.
// Lowest analysed frequency, Hz: 21 once a frequency range has been set.
extern float DLLowestFrequency;
// Highest analysed frequency, Hz: min(rate / 2, 24000) of the track last given a range; 22050 when
// none was given or its rate is 0.
extern float DLHighestFrequency;
// Frames in one analysis block (a power of two); 32 until the first preparation sets it.
extern uint32_t DLBlockFrames;
// Frames of the look-back margin kept before a block; set together with DLBlockFrames, to the same count.
extern uint32_t DLOverlapFrames;
