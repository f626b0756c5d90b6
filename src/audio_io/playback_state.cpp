// Playback state read by the mixer (see playback_state.h).
#include "audio_io/playback_state.h"

bool PreviewPlaying = false;
bool PlaybackFirstBlock = false;
bool PlaybackLastBlock = false;
