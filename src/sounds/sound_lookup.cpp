// Finding the track that holds a sound (see sound_lookup.h).
#include "sounds/sound_lookup.h"

#include "document/feps/fep_cuts.h"
#include "document/feps/fep_view_state.h"
#include "render/effects/effect_key.h"
#include "render/effects/palette_step_entry.h"
#include "platform/clocks.h"
#include "document/effects/palette_entry.h"
#include "document/tracks/track_content_hash.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"

namespace {

// Bounds the recursion of Resolve, so a combo whose steps lead back to itself ends instead of
// exhausting the stack. Combos at depths 0 to 15 are walked.
constexpr uint32_t kComboDepthLimit = 16;

// The FepCut of the category Fep at index whose stored fingerprint is the key's, or null.
const FepCutEntry* CutOfKey(int32_t index, EffectKey key) {
    const FepListEntry& fep = FepListEntries[index];
    // Cast to the signed type of the stored field, the reverse of the cast made when the sound
    // library builds the key.
    const auto fingerprint = static_cast<int64_t>(SoundFingerprintFromKey(key));
    for (uint32_t c = 0; c < fep.cutCount && fep.cuts != nullptr; ++c) {
        if (fep.cuts[c].fingerprint == fingerprint) return &fep.cuts[c];
    }
    return nullptr;
}

// The FepList index of the palette entry's category Fep, -1 when it is not listed.
int32_t CategoryFep(const PaletteEntry* entry) {
    // Starts at -1, so an id that is not found fails the range test below.
    int32_t index = -1;
    FepListFindById(entry->sourceFepId, &index, nullptr);
    return index >= 0 && static_cast<uint32_t>(index) < FepListCount ? index : -1;
}

// Loads the Fep and reports whether a track came of it. The start value 0x7fffffff stands for
// "none", as does a negative index.
bool LoadsToTrack(uint32_t fepId) {
    int32_t track = 0x7fffffff;
    FepIdToTrack(fepId, &track, 0);
    return track != 0x7fffffff && track >= 0;
}

// Calls itself for the steps of a combo and handles a sound directly. Only the sound branch can
// give true.
bool Resolve(const EffectEntry* entry, uint32_t depth) {
    const uint32_t type = EffectKeyType(entry->key);
    if (type == kEffectTypeCombo) {
        const PaletteEntry* combo = PaletteEntryFind(entry->key);
        if (combo == nullptr || combo->steps == nullptr || depth >= kComboDepthLimit) return false;
        for (uint16_t s = 0; s < combo->stepCount; ++s) {
            const uint32_t stepType = EffectKeyType(combo->steps[s].key);
            if (stepType != kEffectTypeSound && stepType != kEffectTypeCombo) continue;
            EffectEntry step{};
            // The result of a step is ignored, so one sound that can't be loaded does not keep the
            // remaining steps from being tried.
            if (DLEffectFromPaletteStep(&step, entry, combo, s, true, -1.0f)) Resolve(&step, depth + 1);
            // The step is zero-initialised above, and it is freed whether or not it could be
            // built.
            DLEffectEntryFree(&step);
        }
        return false;
    }
    if (type != kEffectTypeSound) return false;
    // Only a constant zero is skipped. With an envelope the level can rise above the slot's value,
    // so the sound is still loaded.
    if (entry->currentSlots != nullptr && entry->currentSlots[0].value == 0.0f &&
        entry->currentSlots[0].envelope == nullptr) {
        return false;
    }
    const PaletteEntry* sound = PaletteEntryFind(entry->key);
    if (sound == nullptr) return false;
    const int32_t index = CategoryFep(sound);
    // With the Fep unlisted there are no cuts to search, so the answer rests on whether loading by
    // id gives a track.
    if (index < 0) return LoadsToTrack(sound->sourceFepId);
    const FepCutEntry* cut = CutOfKey(index, entry->key);
    if (cut == nullptr) return false;
    if (cut->track >= 0) return true;
    // The id is copied out before loading, because the load may move the FepList and leave cut
    // pointing at old memory.
    const uint32_t cutId = cut->fepId;
    return LoadsToTrack(sound->sourceFepId) && TrackOfFepId(cutId, false) >= 0;
}

// The loaded FepCut of the key in the listed category Fep: its track (the Fep's last-use time becomes
// now, *fepOut its index), -1 when it is not found or not loaded.
int32_t LoadedCutTrack(int32_t index, EffectKey key, int32_t* fepOut) {
    if (index < 0) return -1;
    const FepCutEntry* cut = CutOfKey(index, key);
    if (cut == nullptr || cut->track < 0) return -1;
    // Stamped only when a loaded cut was found, so a failed lookup does not make the Fep look
    // recently used.
    FepListEntries[index].loadTime = GetTime100ths();
    if (fepOut != nullptr) *fepOut = index;
    return cut->track;
}

}  // namespace

MutexHandle SoundLoadMutex = nullptr;

int32_t DLSoundSourceTrack(const EffectKey* key, bool allowLoad, int32_t lockMode, int32_t* fepOut) {
    if (fepOut != nullptr) *fepOut = -1;
    if (key == nullptr) return -1;
    const PaletteEntry* entry = PaletteEntryFind(*key);
    if (entry == nullptr) return -1;
    int32_t index = CategoryFep(entry);
    // The Fep is listed but has no cut with this fingerprint, so the function gives up before any
    // load. An unlisted Fep (index -1) goes on, as its cuts are not known yet.
    if (index >= 0 && CutOfKey(index, *key) == nullptr) return -1;
    const int32_t track = LoadedCutTrack(index, *key, fepOut);
    // The usual case ends here without taking SoundLoadMutex.
    if (track >= 0 || !allowLoad) return track;
    // Both tests come before the lock is requested, so a thread that may not load never waits for
    // it.
    if (!IsMainTask() || !MutexOrderAllows(&SoundLoadMutex)) return -1;
    MutexGuard guard(&SoundLoadMutex, lockMode == kSoundLoadWait ? kWaitForever : 0);
    if (!guard.IsHeld()) return -1;
    const uint32_t fepId = entry->sourceFepId;
    // The result is not needed: the lookup below decides whether the wanted cut itself is loaded.
    LoadsToTrack(fepId);
    // The load may have moved the palette and the FepList: look both up again.
    entry = PaletteEntryFind(*key);
    index = entry != nullptr ? CategoryFep(entry) : -1;
    // An index of -1 passes straight through as -1, and *fepOut then keeps the -1 set at the
    // start.
    return LoadedCutTrack(index, *key, fepOut);
}

bool DLResolveSoundSource(const EffectEntry* entry) { return entry != nullptr && Resolve(entry, 0); }

double DLSoundDuration(EffectKey key, uint8_t* loaded) {
    // Cleared first, so the caller reads a defined value when the sound is not found.
    if (loaded != nullptr) *loaded = 0;
    const PaletteEntry* sound = PaletteEntryFind(key);
    const int32_t index = sound != nullptr ? CategoryFep(sound) : -1;
    const FepCutEntry* cut = index >= 0 ? CutOfKey(index, key) : nullptr;
    if (cut == nullptr) return 0.0;
    return FepGetDuration(cut->fepId, loaded);
}

// The pointer leads into the FepList's own storage, so use it before anything that may load or
// change the list, and don't keep it.
const FepCutEntry* SoundFepCut(EffectKey key) {
    const PaletteEntry* sound = PaletteEntryFind(key);
    const int32_t index = sound != nullptr ? CategoryFep(sound) : -1;
    return index >= 0 ? CutOfKey(index, key) : nullptr;
}
