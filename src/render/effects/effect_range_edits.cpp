// Effect edits over a time range (see effect_range_edits.h).
#include "render/effects/effect_range_edits.h"

#include <cstdlib>
#include <cstring>

#include "document/note_data.h"

// Interim: appends a whole copy of every source entry (slot arrays shared, as entries own none yet);
// the window, mode and soundsOnly are not looked at and entries are not merged by key.
int DLNoteDataCopyEffects(const DLNoteData* source, DLNoteData* destination, int mode, int soundsOnly,
                          float start, float end) {
    (void)mode;
    (void)soundsOnly;
    (void)start;
    (void)end;
    if (source == nullptr || destination == nullptr || source->effectCount == 0 || source->effects == nullptr) {
        return 1;
    }
    const uint32_t needed = uint32_t{destination->effectCount} + source->effectCount;
    if (needed > 0xFFFF) return 0;
    if (needed > destination->effectCapacity) {
        void* grown = std::realloc(destination->effects, needed * sizeof(EffectEntry));
        if (grown == nullptr) return 0;
        destination->effects = static_cast<EffectEntry*>(grown);
        destination->effectCapacity = static_cast<uint16_t>(needed);
    }
    std::memcpy(destination->effects + destination->effectCount, source->effects,
                source->effectCount * sizeof(EffectEntry));
    destination->effectCount = static_cast<uint16_t>(needed);
    return 1;
}
