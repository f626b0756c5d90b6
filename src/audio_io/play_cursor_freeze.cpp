// The play cursor's freeze flag (see play_cursor_freeze.h).
#include "audio_io/play_cursor_freeze.h"

uint8_t PlayCursorFrozen = 0;
