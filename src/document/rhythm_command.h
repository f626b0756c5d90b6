// The detect-rhythm command, which finds the track's bar lines from its notes: the start time (bar
// line 0) becomes 0 and bar-line detection runs from scratch through the hook the recognition side's
// detector is installed in at start-up (recognition/bar_detection.h's DLDetectRhythm); without a hook
// only the start time is set. Fepping task or main thread.
#pragma once

#include <cstdint>

// Bar-line detection: (keepBars, flags, useCachedCurve, track) -> 1 when done.
using DetectRhythmHook = uint32_t (*)(uint32_t keepBars, uint32_t flags, uint32_t useCachedCurve, int32_t track);
// Installs the detector and returns the previous one (null: none, the default).
DetectRhythmHook SetDetectRhythmHook(DetectRhythmHook hook);

// The detect-rhythm command: sets the track's start time to 0 and detects its bar lines from scratch
// (keepBars is passed on; ignored is not used); track -1 = current. Nothing for a bad track.
// Interim: the progress overlay of the command ("MGS_DLDetectRhythm") is not shown.
void DLDetectRhythmCommand(int32_t keepBars, int32_t ignored, int32_t track);
