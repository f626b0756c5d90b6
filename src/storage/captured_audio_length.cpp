// The byte length of the current track's captured audio (see captured_audio_length.h).
#include "storage/captured_audio_length.h"

uint32_t CapturedAudioByteLength = 0;
