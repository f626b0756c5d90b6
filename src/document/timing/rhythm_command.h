// Re-detecting a track's bar lines from its notes (after a fep, a merge of finished Feps, a new time
// signature or the activation of an old separation Fep). The detection itself (and the default bar lines
// a stopped fep takes instead, recognition/bar_detection.h) belongs to recognition, reached through
// document/tracks/track_command_hooks.h; the script objects hear of the bars that go and come through
// document/script_index_notices.h. Fepping task or main thread.
#pragma once

#include <cstdint>

// Detects the bar lines of track (-1 = current; nothing for a bad track) again: its start time becomes
// 0; with notes, the text "MGS_DLDetectRhythm" is shown in the progress overlay when showProgress,
// the script objects of the track's Fep are told that all bars go (unless FeppingInProgress), the
// detection runs with mode, and they are told of the new bars (unless FeppingInProgress). Without
// notes only the start time changes.
void DLTrackDetectRhythm(bool showProgress, int32_t mode, int32_t track);
