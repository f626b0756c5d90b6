// Finding the track that holds a sound: a sound key names its palette entry (whose category Fep holds
// the sound's FepCuts) and, through its fingerprint, the FepCut whose notes are the sound; making sure
// that track is loaded, and the sound's stored duration. Relies on document/effects/palette_entry.h,
// document/tracks/track_content_hash.h (fingerprints), render/effects/palette_step_entry.h (a combo's steps) and
// the FepList (storage/). The palette table and the FepList change on the main thread; DLSoundSourceTrack
// is also called by render workers, which only read (and never load).
#pragma once

#include <cstdint>

#include "platform/mutex.h"
#include "document/effects/effect_entry.h"

struct FepCutEntry;

// Serialises loading a sound's category Fep (rank kLockRankSoundLoad: before the documents lock, which
// the loading takes). Created with its rank by the start-up routine (app/global_locks.h).
extern MutexHandle SoundLoadMutex;

// Lock mode of DLSoundSourceTrack that waits for the loading lock instead of trying it once.
constexpr int32_t kSoundLoadWait = 9;

// The track index of the FepCut that holds the sound of *key, or -1: the palette entry of the key
// (type and id; none gives -1), its category Fep in the FepList, and the first of that Fep's FepCuts
// whose stored fingerprint is the key's. When the FepCut is loaded, the category Fep's last-use time
// (its load time field) becomes now and *fepOut (when not null) its FepList index; *fepOut is -1 first.
// When the FepCut is not loaded (or its Fep not listed) and allowLoad is set, the category Fep is loaded
// by its id under SoundLoadMutex (lockMode kSoundLoadWait waits for it, any other mode tries once; -1
// when it is not had) and the FepCut searched again. Loading happens only on the main task and only
// when the lock order allows SoundLoadMutex (the thread holds no lock ranked after it): elsewhere, as
// on a render worker under the render-cache lock, the answer is -1 and the note renders without it.
int32_t DLSoundSourceTrack(const EffectKey* key, bool allowLoad, int32_t lockMode, int32_t* fepOut);

// Makes sure the track of a sound entry (type 224) is loaded: false for a sound at level 0 (slot 0 the
// constant 0 without envelope), which is never loaded, for a key without palette entry or FepCut, or
// when loading the category Fep gives no track; true when the FepCut's track is (now) loaded. A combo
// (type 240) resolves every sound and combo among its steps and gives false; other types give false.
bool DLResolveSoundSource(const EffectEntry* entry);

// The stored duration (seconds) of the FepCut that holds the sound of key, and in *loaded (when not
// null) whether the FepCut is loaded; 0.0 when the palette entry, its Fep or the FepCut is missing.
double DLSoundDuration(EffectKey key, uint8_t* loaded);

// The FepCut that holds the sound of key (its palette entry's category Fep, the first FepCut with the
// key's fingerprint); null when the palette entry, its Fep or the FepCut is missing. Main thread.
const FepCutEntry* SoundFepCut(EffectKey key);
