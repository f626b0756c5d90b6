// The sound sources of an effect entry: for a sound, the track that holds it; for a combo, those of the
// sounds among its steps (through nested combos). Relies on sounds/sound_lookup.h and the palette table
// (sounds/palette_entry.h). Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "render/effects/effect_entry.h"

// One sound an entry plays: its key and the track that holds it.
struct SoundSource {
    EffectKey key;
    int32_t track;
};

// The sources of entry in order. mode 0 takes only sounds whose category Fep is already loaded.
// Interim: every mode works as mode 0 (one source per sound whose track is loaded, combos through their
// steps); the sample playback that loads sounds and reads their voices is not built.
std::vector<SoundSource> DLCollectSoundSources(const EffectEntry* entry, int32_t mode);

// The strongest frequency (Hz) of the notes of the track, by which an unpitched sound is placed.
// Interim: always 0 (the sound keeps the requested pitch); the sample playback's measure is not built.
float DLTrackStrongestFrequency(int32_t track);
