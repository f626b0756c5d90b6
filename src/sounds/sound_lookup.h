// Finding the track that holds a sound: a sound key names its palette entry (whose category Fep holds
// the sound's FepCuts) and, through its fingerprint, the FepCut whose notes are the sound; making sure
// that track is loaded, and the sound's stored duration. Relies on sounds/palette_entry.h,
// sounds/track_content_hash.h (fingerprints), render/effects/palette_step_entry.h (a combo's steps) and
// the FepList (storage/). Main thread (the palette table and the FepList change there).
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

// Makes sure the track of a sound entry (type 224) is loaded: false for a sound at level 0 (slot 0 the
// constant 0 without envelope), which is never loaded, for a key without palette entry or FepCut, or
// when loading the category Fep gives no track; true when the FepCut's track is (now) loaded. A combo
// (type 240) resolves every sound and combo among its steps and gives false; other types give false.
bool DLResolveSoundSource(const EffectEntry* entry);

// The stored duration (seconds) of the FepCut that holds the sound of key, and in *loaded (when not
// null) whether the FepCut is loaded; 0.0 when the palette entry, its Fep or the FepCut is missing.
double DLSoundDuration(EffectKey key, uint8_t* loaded);
