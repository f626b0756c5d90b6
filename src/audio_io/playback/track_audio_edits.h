// Whether a track's visible notes carry edits that change their audio beyond the analysed sound: an
// effect entry of type 7 on a note body, or sound in a harmonic's added layers (layers after the
// first). The source-update command asks before it replaces a track's source audio. Relies on the
// track table, the note bodies and note visibility. Main thread, or under the edit lock.
#pragma once

#include <cstdint>

// The effect type that counts as an audio edit.
constexpr uint32_t kAudioEditEffectType = 7;

// 0 for an invalid track (-1 = current); 2 as soon as a visible note has an effect entry of type 7 or
// a non-zero amplitude in a harmonic's layers after the first; 1 otherwise.
int32_t DLTrackHasAudioEdits(int32_t track);
