// The current frequency limits: the range in Hz that pitch edits clamp a note's fundamental to.
// Owns FrequencyLimitLow and FrequencyLimitHigh; the analysis keeps them in step with the current
// track's frequency range (DLTrackSetFrequencyRange). Written on the main thread; read on any thread.
#pragma once

// The engine's current frequency limits in Hz, the range pitch edits clamp to: 33 and 2217 until the
// current track's frequency range is first set, then the pitch axis's extent (FullFreqRange: 21 and
// 4434, or 20000 in the unpitched edit mode), kept in step by DLTrackSetFrequencyRange. Main thread
// writes; readers any thread.
extern float FrequencyLimitLow;
extern float FrequencyLimitHigh;
