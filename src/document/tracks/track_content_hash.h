// The content fingerprint of a track: a 48-bit value that stays the same as long as the durations,
// per-frame data, harmonic data and effect entries of its notes do, stored with each FepCut so that a
// sound keeps its key while its content is unchanged; the 64-bit byte hash beneath it and the
// conversions between fingerprints and sound keys. Relies on document/tracks/track_table.h and
// document/notes/note_data.h. Reads the track; the caller holds the edit lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/effects/effect_entry.h"

// Feeds count bytes into *state: for each byte b, state = T[(state ^ b) & 0xFF] ^ (state >> 8), T being
// the fixed table of 256 values that every fingerprint uses.
void DLHash64Update(uint64_t* state, const void* bytes, size_t count);

// The fingerprint of the track (the top 16 bits always 0): 0 for a negative or bad index (no "current"),
// 0xFFFFFFFFFFFF for an empty first note list. Each note of list 0 with a body of at least one frame
// adds its placement duration, its pitch and formant rows, each harmonic's amplitude, frequency, phase
// and pan rows and its effect entries (keys, constants and envelope points); a percussion body adds one
// pitch and one frequency value per layer. A row the body has not allocated counts as zeros of its
// size, so making it later changes nothing.
uint64_t DLTrackContentHash(int32_t track);

// The sound key of a fingerprint: type 224, sub-key = fingerprint bits 32-47, id = bits 0-31.
EffectKey SoundKeyFromFingerprint(uint64_t fingerprint);

// The fingerprint a sound key carries; 0 for a key of any other type.
uint64_t SoundFingerprintFromKey(EffectKey key);
