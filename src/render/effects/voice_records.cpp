// Voice records of the added-sound effects (see voice_records.h).
#include "render/effects/voice_records.h"

#include <cmath>
#include <cstdlib>

#include "document/effect_type_constants.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/timing/scale_harmony_offsets.h"
#include "render/effects/effect_key.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/palette_step_entry.h"
#include "document/effects/palette_entry.h"

namespace {

// Turns an effect entry into voice records: entries that can add nothing are filtered out, a
// requested type is recorded, and a combo is opened into its palette steps by recursion. All
// levels share the caller's array and count, and the count rises only after a record is filled.
// Entries made for combo steps are temporary, so each is either released at once or left to a
// record. The owned and copied marks carry that decision to EffectVoiceListFree, which has to run
// before the array is reused.
constexpr uint32_t kTypeHarmony = 0;
constexpr uint32_t kTypeReverb = 8;
constexpr uint32_t kTypeDelay = 12;
constexpr uint32_t kTypeChord = 19;
// Chord voices asked of the chord tables.
constexpr uint32_t kChordVoiceLimit = 8;

// Echo voices of a Reverb or Delay: |second constant| to the nearest whole number, within the room.
uint16_t EchoVoices(const EffectEntry& entry, float* parameters) {
    const double rounded = std::round(std::fabs(static_cast<double>(entry.currentSlots[1].value)));
    uint32_t n = 0;
    // The comparison is made in double, before the cast, because converting a value too large for
    // uint32_t is undefined. 2.5 gives 3 and -3.4 gives 3; NaN fails both tests and gives 0.
    if (rounded >= kEffectVoiceParameterRoom) {
        n = kEffectVoiceParameterRoom;
    } else if (rounded > 0.0) {
        n = static_cast<uint32_t>(rounded);
    }
    // Four voices get 0.25, 0.5, 0.75 and 1; with n at 0 the loop does not run, so nothing is
    // divided by zero.
    for (uint32_t i = 0; i < n; ++i) parameters[i] = static_cast<float>(i + 1) / static_cast<float>(n);
    return static_cast<uint16_t>(n);
}

// Writes up to kEffectVoiceParameterRoom parameters, so the array must have that room. Harmony
// leaves them as they were, which is zero after the reset in Collect.
uint16_t VoicesOf(const DLNoteData* body, const DLNote* note, const EffectEntry& entry, float* parameters) {
    const uint32_t type = EffectKeyType(entry.key);
    if (entry.currentSlots == nullptr) return 0;
    switch (type) {
        case kTypeHarmony:
            return 1;
        case kTypeReverb:
        case kTypeDelay:
            return EchoVoices(entry, parameters);
        case kTypeChord: {
            if (note == nullptr) return 0;
            const float v = entry.currentSlots[0].value;
            // The magnitude gives the size and the sign only sets the flag passed along: -4 asks
            // for size 4 with the flag true.
            const auto size = static_cast<uint32_t>(std::round(std::fabs(v)));
            // The chord is taken at the note's start from the note's stored mean pitch.
            const uint16_t voices = ScaleHarmonyOffsets(note->placementStart, body, note->part.pitch,
                                                        static_cast<int32_t>(size), v < 0.0f, parameters,
                                                        kChordVoiceLimit, -1);
            return voices > kChordVoiceLimit ? static_cast<uint16_t>(kChordVoiceLimit) : voices;
        }
        default:
            return 0;
    }
}

bool IsRequested(uint32_t type, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return type == a || type == b || type == c || type == d;
}

// Releases a temporary entry made from a combo step: its slots unless a record's copy now holds them,
// and the record.
void DropStepEntry(EffectEntry* step, bool slotsTaken) {
    if (!slotsTaken) DLEffectEntryFree(step);
    std::free(step);
}

// Combos nest at most this deep; steps of deeper (or cyclic) nestings are not offered.
constexpr uint32_t kComboDepthLimit = 8;

bool Collect(const DLNoteData* body, const DLNote* note, EffectEntry* entry, const uint32_t (&types)[4],
             EffectVoiceRecord* records, uint16_t* count, bool owned, bool copy, uint32_t depth) {
    const uint32_t typeA = types[0];
    const uint32_t typeB = types[1];
    const uint32_t typeC = types[2];
    const uint32_t typeD = types[3];
    if (entry == nullptr || records == nullptr || count == nullptr) return false;
    if (*count >= kEffectVoiceRecordLimit) return false;
    if (EffectEntryIsNeutral(entry, true)) return false;
    if (body != nullptr && NoteDataIsPercussion(body) && !EffectKeyAppliesToPercussion(entry->key)) return false;
    const uint32_t type = EffectKeyType(entry->key);

    // Tested before the combo branch, so a combo whose own type is requested is recorded as it
    // stands and not opened.
    if (IsRequested(type, typeA, typeB, typeC, typeD)) {
        // An inactive entry still passes when it was made from a combo step and its type adds
        // sound.
        if (!EffectEntryIsActive(entry) && !(owned && DLEffectAddsSound(type))) return false;
        EffectVoiceRecord& record = records[*count];
        record = EffectVoiceRecord{};
        record.entry = entry;
        if (copy) {
            record.entry = static_cast<EffectEntry*>(std::malloc(sizeof(EffectEntry)));
            // A shallow copy: the slots stay shared with the source, so they must outlive the
            // record unless the record owns them. If the allocation failed, the record still
            // counts, with a null entry.
            if (record.entry != nullptr) *record.entry = *entry;
        }
        record.owned = owned ? 1 : 0;
        record.copied = copy ? 1 : 0;
        record.voiceCount = VoicesOf(body, note, *entry, record.voiceParameters);
        ++*count;
        return true;
    }

    // The outermost entry has depth 0, so combos at depths 0 to 7 are opened and a palette that
    // leads back to itself comes to an end.
    if (type != kEffectTypeCombo || depth >= kComboDepthLimit) return false;
    const PaletteEntry* palette = PaletteEntryFind(entry->key);
    if (palette == nullptr || palette->steps == nullptr) return false;
    for (uint32_t s = 0; s < palette->stepCount && *count < kEffectVoiceRecordLimit; ++s) {
        const uint32_t stepType = EffectKeyType(palette->steps[s].key);
        if (stepType != kEffectTypeCombo && !IsRequested(stepType, typeA, typeB, typeC, typeD)) continue;
        auto* step = static_cast<EffectEntry*>(std::malloc(sizeof(EffectEntry)));
        if (step == nullptr) continue;
        *step = EffectEntry{};
        if (!DLEffectFromPaletteStep(step, entry, palette, s, false, -1.0f)) {
            DropStepEntry(step, false);
            continue;
        }
        // If the step is taken, its record lands at this index.
        const uint16_t before = *count;
        // A nested combo answers false even when its steps were recorded, so its own temporary
        // entry is released here while those records hold the entries made for the inner steps.
        if (!Collect(body, note, step, types, records, count, true, copy, depth + 1)) {
            DropStepEntry(step, false);
            continue;
        }
        // Taken: without copy the record holds step itself; with copy its private copy holds the slots
        // (or, when that copy could not be made, nothing does and they are released here).
        if (copy) DropStepEntry(step, records[before].entry != nullptr);
    }
    return false;
}

}  // namespace

bool EffectVoiceListCollect(const DLNoteData* body, const DLNote* note, EffectEntry* entry, uint32_t typeA,
                            uint32_t typeB, uint32_t typeC, uint32_t typeD, EffectVoiceRecord* records,
                            uint16_t* count, bool owned, bool copy) {
    const uint32_t types[4] = {typeA, typeB, typeC, typeD};
    return Collect(body, note, entry, types, records, count, owned, copy, 0);
}

void EffectVoiceListFree(EffectVoiceRecord* records, uint16_t* count) {
    if (records == nullptr || count == nullptr) return;
    for (uint32_t i = 0; i < *count && i < kEffectVoiceRecordLimit; ++i) {
        EffectVoiceRecord& record = records[i];
        // The slots go before the entry record that points to them. An entry neither owned nor
        // copied belongs to someone else and is left alone.
        if (record.owned && record.entry != nullptr) DLEffectEntryFree(record.entry);
        if (record.owned || record.copied) {
            std::free(record.entry);
            record.entry = nullptr;
        }
    }
    *count = 0;
}
