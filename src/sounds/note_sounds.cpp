// The sounds acting on a rendered note (see note_sounds.h).
#include "sounds/note_sounds.h"

#include <cstring>

#include "document/note_data.h"

namespace {
// A render body whose flags carry this bit is never re-pitched under its sounds.
constexpr int16_t kRenderBodyKeepsSoundPitch = 0x800;
}  // namespace

// The caller keeps one voice's record array and its count, and the count returned here is what the
// pitch test and the release work from. With 0, DLNoteSoundsKeepPitch answers true at once and
// DLNoteSoundsFree has no entry to clear.
uint16_t DLNoteSoundsGather(const DLNoteData* body, const DLNote* note, NoteSoundRecord* records, int32_t track,
                            const EffectEntry* voiceEffect, int32_t mode) {
    (void)body;
    (void)note;
    (void)records;
    (void)track;
    (void)voiceEffect;
    (void)mode;
    return 0;
}

// A null body gives 0 and leaves both arrays untouched. Either array may be null; one that is
// given needs room for kMaxHarmonics bytes, since the whole table is copied whatever harmonicCount
// is.
uint8_t DLNoteSoundsLayerCounts(const DLNoteData* body, NoteSoundRecord* records, uint16_t* count,
                                uint8_t* neededLayers, uint8_t* ownLayers, int32_t mode) {
    (void)records;
    (void)count;
    (void)mode;
    if (body == nullptr) return 0;
    if (neededLayers != nullptr) std::memcpy(neededLayers, body->layerCounts, kMaxHarmonics);
    if (ownLayers != nullptr) std::memcpy(ownLayers, body->layerCounts, kMaxHarmonics);
    return body->harmonicCount;
}

bool DLNoteSoundsKeepPitch(const NoteSoundRecord* records, const uint16_t* count, const DLNoteData* renderBody) {
    if (records == nullptr || count == nullptr || *count == 0) return true;
    // Tested after the count, so the flag changes nothing for a note without sounds.
    if (renderBody != nullptr && (renderBody->flags & kRenderBodyKeepsSoundPitch) != 0) return false;
    for (uint16_t i = 0; i < *count; ++i) {
        const EffectEntry* entry = records[i].entry;
        if (entry == nullptr || entry->currentSlots == nullptr) continue;
        const EffectSlot& first = entry->currentSlots[0];
        // One matching entry decides for the whole note. A first value of 100 without an envelope
        // gives false; 99, or 100 under an envelope, lets the loop go on.
        if (first.envelope == nullptr && first.value >= 100.0f) return false;
    }
    return true;
}

// Clears the pointers without deleting the entries. The count is reset even when records is null,
// so a second call finds nothing to clear.
void DLNoteSoundsFree(NoteSoundRecord* records, uint16_t* count) {
    if (count == nullptr) return;
    if (records != nullptr) {
        for (uint16_t i = 0; i < *count && i < kNoteSoundRecordLimit; ++i) records[i].entry = nullptr;
    }
    *count = 0;
}

void DLNoteSoundsSynthesise(DLNoteData* renderBody, const NoteSoundRecord* records, uint16_t count,
                            const uint8_t* ownLayerCounts, const float* dataPitchCopy, bool levelOnly,
                            const DLNoteData* reference, int32_t mode, int32_t firstFrame, int32_t endFrame,
                            int32_t frameStep, float noteStart) {
    (void)renderBody;
    (void)records;
    (void)count;
    (void)ownLayerCounts;
    (void)dataPitchCopy;
    (void)levelOnly;
    (void)reference;
    (void)mode;
    (void)firstFrame;
    (void)endFrame;
    (void)frameStep;
    (void)noteStart;
}
