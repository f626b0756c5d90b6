// The playback mode word (see playback_mode.h). Main thread.
#include "document/timing/playback_mode.h"

uint32_t PlaybackModeSetting = kPlaybackModeAudio;
uint32_t PlaybackModeTarget = kPlaybackModeAudio;
uint32_t PlaybackModeChangeTime = 0;
