// Editor state routines (see editor_state_routines.h).
#include "storage/editor_state_routines.h"

uint32_t PlaybackModeSetting = kPlaybackModeAudio;

void SetViewStateWord(uint32_t mode, uint32_t suppress) {
    if ((suppress & 1) != 0) return;
    PlaybackModeSetting = mode;
}
