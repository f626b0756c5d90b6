// Finding the track that holds a sound: a sound key names its palette entry (whose category Fep holds
// the sound's FepCuts) and, through its fingerprint, the FepCut whose notes are the sound. Relies on
// sounds/palette_entry.h, sounds/track_content_hash.h (fingerprints) and the FepList (storage/). Main
// thread (the palette table and the FepList change there).
#pragma once

#include <cstdint>

#include "render/effects/effect_entry.h"

// Lock mode of DLSoundSourceTrack that waits for the loading lock instead of trying it once.
constexpr int32_t kSoundLoadWait = 9;

// The track index of the FepCut that holds the sound of *key, or -1: the palette entry of the key
// (type and id; none gives -1), its category Fep in the FepList, and the first of that Fep's FepCuts
// whose stored fingerprint is the key's. When the FepCut is loaded, the category Fep's last-use time
// (its load time field) becomes now and *fepOut (when not null) its FepList index; *fepOut is -1 first.
// Interim: a sound whose FepCut is not loaded gives -1 also with allowLoad; loading a category Fep here
// is not built (its lock and the order of that lock against the render workers are not settled).
int32_t DLSoundSourceTrack(const EffectKey* key, bool allowLoad, int32_t lockMode, int32_t* fepOut);
