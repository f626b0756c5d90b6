// The Sound Palette block of project and status files (see palette_block.h).
// Sections: marking the used combos; writing; the comparisons; reading and merging; the remap list.
// The file belongs to the calling thread; the table is changed on the main thread only.
#include "storage/palette_block.h"

#include <cstdlib>
#include <cstring>

#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "platform/buffered_file.h"
#include "platform/byte_order_io.h"
#include "platform/file_string_io.h"
#include "document/effects/palette_table.h"
#include "document/effects/effect_list_record.h"
#include "platform/record_fields.h"

namespace {

// The first layout version that carries the block.
constexpr int32_t kPaletteBlockVersion = 113;
constexpr uint32_t kComboType = 240;

// Fewest bytes a stored record of each kind can take: an entry part (key, reserved byte, an empty name
// line, icons, slider count, aux flag), a slider part (empty label line, icon, seven floats, colour,
// envelope count) and a combo record (entry part, step count, flags, category).
constexpr uint64_t kLeastEntryPartBytes = 8 + 1 + 4 + 2 + 2 + 1 + 2;
constexpr uint64_t kLeastSliderPartBytes = 4 + 2 + 7 * 4 + 4 + 4;
constexpr uint64_t kLeastComboBytes = kLeastEntryPartBytes + 2 + 2 + 2;

// The remap list: (old id, new id) pairs of the last read, 64 pairs at first and 64 more at a time.
struct RemapPair {
    uint32_t oldId;
    uint32_t newId;
};
constexpr uint32_t kRemapGrowth = 64;
RemapPair* RemapPairs = nullptr;
uint32_t RemapCount = 0;
uint32_t RemapCapacity = 0;

bool AddRemapPair(uint32_t oldId, uint32_t newId) {
    if (oldId == newId) return true;
    if (RemapCount >= RemapCapacity) {
        const uint32_t capacity = RemapCapacity + kRemapGrowth;
        auto* grown = static_cast<RemapPair*>(std::realloc(RemapPairs, sizeof(RemapPair) * capacity));
        if (grown == nullptr) return false;
        RemapPairs = grown;
        RemapCapacity = capacity;
    }
    RemapPairs[RemapCount++] = {oldId, newId};
    return true;
}

// ---- Marking ----

void MarkKey(EffectKey key);

void MarkEntry(PaletteEntry* entry) {
    if ((entry->flags & kPaletteUsed) != 0) return;
    entry->flags |= kPaletteUsed;
    if (EffectKeyType(entry->key) != kComboType || entry->steps == nullptr) return;
    for (uint32_t s = 0; s < entry->stepCount; ++s) MarkKey(entry->steps[s].key);
}

void MarkKey(EffectKey key) {
    auto* entry = const_cast<PaletteEntry*>(PaletteEntryFind(key));
    if (entry != nullptr) MarkEntry(entry);
}

// ---- Writing ----

template <typename Record>
void WriteEntryPart(FieldWriter& out, const Record& record) {
    out.I64(static_cast<int64_t>(record.key));
    out.U8(record.reserved & 0xFF);
    out.Note(WriteWideLine(out.file, record.name));
    out.U16(static_cast<uint16_t>(record.iconIndex));
    out.U16(record.iconGlyph);
    out.U8(record.sliderCount);
    for (uint32_t k = 0; k < record.sliderCount; ++k) {
        const PaletteSlider& slider = record.sliders[k];
        out.Note(WriteWideLine(out.file, slider.label));
        out.U16(static_cast<uint16_t>(slider.iconIndex));
        out.F32(slider.position);
        out.F32(slider.reserved);
        out.F32(slider.clickAmount);
        out.F32(slider.stepAmount);
        out.F32(slider.neutral);
        out.F32(slider.fullScale);
        out.F32(slider.envelopeSpan);
        out.Note(WriteRGBColor8(out.file, slider.markColour));
        if (WriteEffectEnvelope(out.file, slider.envelope) == 0) out.failed = true;
    }
    out.U16(record.auxFlag);
}

void WriteCombo(FieldWriter& out, const PaletteEntry& entry) {
    WriteEntryPart(out, entry);
    out.U16(entry.stepCount);
    for (uint32_t s = 0; s < entry.stepCount; ++s) WriteEntryPart(out, entry.steps[s]);
    out.U16(entry.flags);
    out.U16(static_cast<uint16_t>(entry.category));
}

// Writes the count of the entries that pass, then each of them in table order.
template <typename Test>
int32_t WriteCombos(FILE* file, Test passes) {
    FieldWriter out{file};
    uint32_t count = 0;
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        if (passes(PaletteTable[i])) ++count;
    }
    out.U16(static_cast<uint16_t>(count));
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        if (passes(PaletteTable[i])) WriteCombo(out, PaletteTable[i]);
    }
    return out.Result();
}

bool IsCombo(const PaletteEntry& entry) { return EffectKeyType(entry.key) == kComboType; }

// ---- Reading ----

// Reads fields of a block and notes the first one that the rest of the file cannot hold.
struct BlockReader {
    FILE* file;
    bool failed = false;

    // Refuses when fewer than count bytes remain (a file whose length cannot be had is trusted).
    bool Need(uint64_t count) {
        if (!failed && !StoredCountFits(file, 1, count)) failed = true;
        return !failed;
    }
};

template <typename Record>
bool ReadEntryPart(BlockReader& in, Record* record, int32_t version) {
    if (!in.Need(kLeastEntryPartBytes)) return false;
    record->key = static_cast<EffectKey>(ReadInt64(in.file));
    record->reserved = static_cast<uint32_t>(ReadFileByte(in.file)) & 0xFF;
    ReadWideLine(in.file, record->name, kPaletteNameCapacity);
    if (!in.Need(2 + 2 + 1 + 2)) return false;
    record->iconIndex = ReadUInt16(in.file);
    record->iconGlyph = ReadUInt16(in.file);
    const auto sliders = static_cast<uint8_t>(ReadFileByte(in.file));
    if (sliders > 0) {
        if (!StoredCountFits(in.file, sliders, kLeastSliderPartBytes)) return false;
        record->sliders = static_cast<PaletteSlider*>(std::calloc(sliders, sizeof(PaletteSlider)));
        if (record->sliders == nullptr) return false;
        record->sliderCapacity = sliders;
    }
    for (uint32_t k = 0; k < sliders; ++k) {
        PaletteSlider& slider = record->sliders[k];
        if (!in.Need(kLeastSliderPartBytes)) return false;
        ReadWideLine(in.file, slider.label, kPaletteNameCapacity);
        if (!in.Need(2 + 7 * 4 + 4 + 4)) return false;
        slider.iconIndex = ReadUInt16(in.file);
        slider.position = ReadFloat32(in.file);
        slider.reserved = ReadFloat32(in.file);
        slider.clickAmount = ReadFloat32(in.file);
        slider.stepAmount = ReadFloat32(in.file);
        slider.neutral = ReadFloat32(in.file);
        slider.fullScale = ReadFloat32(in.file);
        slider.envelopeSpan = ReadFloat32(in.file);
        slider.markColour = ReadRGBColor8(in.file);
        // Counted before the envelope is read, so a refused envelope is freed with the record.
        record->sliderCount = static_cast<uint8_t>(k + 1);
        if (ReadEffectEnvelope(in.file, &slider.envelope, version) == 0) return false;
    }
    if (!in.Need(2)) return false;
    record->auxFlag = static_cast<uint8_t>(ReadUInt16(in.file) & 0xFF);
    return true;
}

// Reads one combo record into a cleared scratch entry; on false the scratch may own arrays.
bool ReadCombo(BlockReader& in, PaletteEntry* scratch, int32_t version) {
    if (!ReadEntryPart(in, scratch, version) || !in.Need(2)) return false;
    const uint16_t steps = ReadUInt16(in.file);
    if (steps > 0) {
        if (!StoredCountFits(in.file, steps, kLeastEntryPartBytes)) return false;
        scratch->steps = static_cast<PaletteStep*>(std::calloc(steps, sizeof(PaletteStep)));
        if (scratch->steps == nullptr) return false;
        scratch->stepCapacity = steps;
    }
    for (uint32_t s = 0; s < steps; ++s) {
        // Counted first, so the step's sliders are freed with the scratch whatever happens.
        scratch->stepCount = static_cast<uint16_t>(s + 1);
        if (!ReadEntryPart(in, &scratch->steps[s], version)) return false;
    }
    if (!in.Need(4)) return false;
    scratch->flags = static_cast<uint8_t>(ReadUInt16(in.file) & 0xFF);
    scratch->category = ReadUInt16(in.file);
    return true;
}

// The first combo of the table whose steps equal the scratch's. Only combos are compared: a stored
// combo without steps must not match a built-in effect, which has none either.
PaletteEntry* FindEqualCombo(const PaletteEntry* scratch) {
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        if (IsCombo(PaletteTable[i]) && PaletteComboStepsEqual(&PaletteTable[i], scratch)) return &PaletteTable[i];
    }
    return nullptr;
}

bool MergeCombo(PaletteEntry* scratch) {
    const uint32_t storedId = PaletteKeyId(scratch->key);
    if (const PaletteEntry* same = FindEqualCombo(scratch)) {
        const bool added = AddRemapPair(storedId, PaletteKeyId(same->key));
        PaletteEntryFree(scratch);
        return added;
    }
    if (!PaletteTableReserve()) return false;
    if (PaletteEntryFind(scratch->key) != nullptr) {
        const uint32_t freshId = PaletteNewComboId();
        if (!AddRemapPair(storedId, freshId)) return false;
        scratch->key = MakePaletteKey(EffectKeyType(scratch->key), PaletteKeySubKey(scratch->key), freshId);
    }
    PaletteTable[PaletteCount++] = *scratch;
    std::memset(scratch, 0, sizeof *scratch);
    return true;
}

bool EnvelopesEqual(const EffectEnvelope* a, const EffectEnvelope* b) {
    const uint32_t countA = a != nullptr ? a->count : 0;
    const uint32_t countB = b != nullptr ? b->count : 0;
    if (countA != countB) return false;
    for (uint32_t i = 0; i < countA; ++i) {
        if (a->points[i].time != b->points[i].time || a->points[i].value != b->points[i].value) return false;
    }
    return true;
}

bool NamesEqual(const char16_t* a, const char16_t* b) {
    for (uint32_t i = 0; i < kPaletteNameCapacity; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

}  // namespace

void PaletteMarkUsed(const EffectEntry* entries, uint16_t count) {
    if (entries == nullptr) return;
    for (uint16_t i = 0; i < count; ++i) MarkKey(entries[i].key);
}

int32_t DLWritePaletteBlock(FILE* file, int32_t track) {
    DLTrack* record = track >= 0 ? DLTrackRecord(track) : nullptr;
    if (record == nullptr) return WriteUInt16(file, 0) == nullptr ? 1 : 0;
    for (uint32_t i = 0; i < PaletteCount; ++i) PaletteTable[i].flags &= static_cast<uint8_t>(~kPaletteUsed);
    PaletteMarkUsed(record->effects, record->effectCount);
    for (uint32_t l = 0; l < record->listCount && l < 2; ++l) {
        const DLNoteList& list = record->noteLists[l];
        for (uint32_t j = 0; j < list.count; ++j) {
            const DLNoteData* body = list.notes[j].part.body;
            if (body != nullptr) PaletteMarkUsed(body->effects, body->effectCount);
        }
    }
    for (const NoteGroupNode* group = record->groupHead; group != nullptr; group = group->next) {
        PaletteMarkUsed(group->effects, group->effectCount);
    }
    return WriteCombos(file, [](const PaletteEntry& entry) {
        return IsCombo(entry) && (entry.flags & kPaletteUsed) != 0;
    });
}

int32_t DLWriteStatusPaletteBlock(FILE* file) { return WriteCombos(file, IsCombo); }

bool DLReadPaletteBlock(FILE* file, int32_t version) {
    RemapCount = 0;
    if (version < kPaletteBlockVersion) return true;
    BlockReader in{file};
    if (!in.Need(2)) return false;
    const uint16_t combos = ReadUInt16(file);
    if (!StoredCountFits(file, combos, kLeastComboBytes)) return false;
    const uint32_t firstAppended = PaletteCount;
    for (uint32_t c = 0; c < combos; ++c) {
        PaletteEntry scratch{};
        const bool read = ReadCombo(in, &scratch, version);
        if (!read || !MergeCombo(&scratch)) {
            PaletteEntryFree(&scratch);
            return false;
        }
    }
    // Stored combos that hold other stored combos follow those that were given new ids.
    for (uint32_t i = firstAppended; i < PaletteCount; ++i) {
        PaletteEntry& entry = PaletteTable[i];
        for (uint32_t s = 0; s < entry.stepCount; ++s) {
            PaletteStep& step = entry.steps[s];
            uint32_t newId = 0;
            if (EffectKeyType(step.key) != kComboType || !PaletteRemapLookup(PaletteKeyId(step.key), &newId)) continue;
            step.key = MakePaletteKey(kComboType, PaletteKeySubKey(step.key), newId);
        }
    }
    return true;
}

bool PaletteRemapLookup(uint32_t oldId, uint32_t* newId) {
    for (uint32_t i = 0; i < RemapCount; ++i) {
        if (RemapPairs[i].oldId == oldId) {
            if (newId != nullptr) *newId = RemapPairs[i].newId;
            return true;
        }
    }
    return false;
}

bool PaletteRemapIsEmpty() { return RemapCount == 0; }

bool PaletteSliderEqual(const PaletteSlider* a, const PaletteSlider* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->position == b->position && a->reserved == b->reserved && a->clickAmount == b->clickAmount &&
           a->stepAmount == b->stepAmount && a->neutral == b->neutral && a->fullScale == b->fullScale &&
           a->envelopeSpan == b->envelopeSpan && EnvelopesEqual(a->envelope, b->envelope);
}

bool PaletteStepEqual(const PaletteStep* a, const PaletteStep* b) {
    if (a == nullptr || b == nullptr) return a == b;
    if (EffectKeyType(a->key) == kComboType) {
        if (EffectKeyType(b->key) != kComboType || !NamesEqual(a->name, b->name)) return false;
    } else if (a->key != b->key) {
        return false;
    }
    if (a->auxFlag != b->auxFlag || a->sliderCount != b->sliderCount) return false;
    for (uint32_t k = 0; k < a->sliderCount; ++k) {
        if (!PaletteSliderEqual(&a->sliders[k], &b->sliders[k])) return false;
    }
    return true;
}

bool PaletteComboStepsEqual(const PaletteEntry* entry, const PaletteEntry* combo) {
    if (entry == nullptr || combo == nullptr || entry->stepCount != combo->stepCount) return false;
    for (uint32_t s = 0; s < entry->stepCount; ++s) {
        if (!PaletteStepEqual(&entry->steps[s], &combo->steps[s])) return false;
    }
    return true;
}

namespace {

// Gives every type-240 key of the list whose id the remap list names its new id.
void RemapComboKeys(EffectEntry* entries, uint16_t count) {
    if (entries == nullptr) return;
    for (uint16_t i = 0; i < count; ++i) {
        const EffectKey key = entries[i].key;
        uint32_t newId = 0;
        if (EffectKeyType(key) != kComboType || !PaletteRemapLookup(PaletteKeyId(key), &newId)) continue;
        entries[i].key = MakePaletteKey(kComboType, PaletteKeySubKey(key), newId);
    }
}

}  // namespace

void DLRemapTrackCombos(int32_t track) {
    if (track < 0 || PaletteRemapIsEmpty()) return;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    RemapComboKeys(record->effects, record->effectCount);
    for (uint32_t l = 0; l < record->listCount && l < 2; ++l) {
        DLNoteList& list = record->noteLists[l];
        for (uint32_t j = 0; j < list.count; ++j) {
            DLNoteData* body = list.notes[j].part.body;
            if (body != nullptr) RemapComboKeys(body->effects, body->effectCount);
        }
    }
    for (NoteGroupNode* group = record->groupHead; group != nullptr; group = group->next) {
        RemapComboKeys(group->effects, group->effectCount);
    }
}
