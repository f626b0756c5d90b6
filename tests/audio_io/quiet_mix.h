// A playback mixer that mixes nothing: the player's tests that install it (through SetPlaybackMixer)
// run the transport without rendering any notes, and every block reports itself mixed.
#pragma once

#include <cstdint>

#include "audio_io/playback/wave_playback.h"

inline int32_t QuietMix(float* const*, int32_t, int32_t, uint32_t, const NoteSet*, bool, bool, int32_t, RenderChunk*,
                        uint8_t, int32_t, uint32_t) {
    return 1;
}
