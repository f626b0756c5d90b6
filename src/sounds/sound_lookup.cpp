// Finding the track that holds a sound (see sound_lookup.h).
#include "sounds/sound_lookup.h"

#include "document/fep_cuts.h"
#include "platform/clocks.h"
#include "sounds/palette_entry.h"
#include "sounds/track_content_hash.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"

int32_t DLSoundSourceTrack(const EffectKey* key, bool /*allowLoad*/, int32_t /*lockMode*/, int32_t* fepOut) {
    if (fepOut != nullptr) *fepOut = -1;
    if (key == nullptr) return -1;
    const PaletteEntry* entry = PaletteEntryFind(*key);
    if (entry == nullptr) return -1;
    int32_t index = -1;
    FepListFindById(entry->sourceFepId, &index, nullptr);
    if (index < 0 || static_cast<uint32_t>(index) >= FepListCount) return -1;
    FepListEntry& fep = FepListEntries[index];
    const auto fingerprint = static_cast<int64_t>(SoundFingerprintFromKey(*key));
    for (uint32_t c = 0; c < fep.cutCount && fep.cuts != nullptr; ++c) {
        const FepCutEntry& cut = fep.cuts[c];
        if (cut.fingerprint != fingerprint) continue;
        if (cut.track < 0) return -1;
        fep.loadTime = GetTime100ths();
        if (fepOut != nullptr) *fepOut = index;
        return cut.track;
    }
    return -1;
}
