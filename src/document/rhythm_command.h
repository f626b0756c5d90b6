// The bar-line steps that end a file fep: the detect-rhythm command, which finds the track's bar lines
// from its notes, and the default bar lines used when a stopped fep skips the detection. Fepping task
// or main thread.
#pragma once

#include <cstdint>

// The detect-rhythm command: sets the track's start time (bar line 0) to 0 and detects its bar lines
// from scratch. keepBars and ignored are passed on; track -1 = current. Nothing for a bad track.
// Interim: the bar-line detection and its progress overlay are not built; only the start time is set.
void DLDetectRhythmCommand(int32_t keepBars, int32_t ignored, int32_t track);

// Gives the current track default bar lines.
// Interim: the default bar-line layout is not built; the track's bar lines stay as they are.
void DLDefaultBarLines(int32_t first, int32_t second);
