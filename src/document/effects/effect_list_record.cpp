// Effect-list and envelope records (see effect_list_record.h). Sections: the small conversions, the
// envelope record, the entry record in the newest layout, the entry record before version 104, and the
// list around them. A failed read releases everything it read, so no caller is left with a list whose
// count does not describe its arrays.
#include "document/effects/effect_list_record.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "document/effect_type_constants.h"
#include "platform/byte_order_io.h"
#include "document/effects/effect_list.h"
#include "platform/record_fields.h"

static_assert(sizeof(EffectPoint) == 8, "envelope points are stored as two packed f32");

namespace {

// Layout gates of the entry record.
constexpr int32_t kVersionNewKeyNumbering = 102;  // from here types are today's numbers
constexpr int32_t kVersionFullKey = 103;          // the whole 64-bit key instead of an i32 type
constexpr int32_t kVersionSlotRecords = 104;      // counted slots with envelopes, companions, times
constexpr int32_t kVersionStoredBand = 111;       // the band in the editing view
constexpr int32_t kVersionEnvelopeExtras = 112;   // envelope scale and note-id list
constexpr uint32_t kMaxReadSlots = 3;

// Old effect types with a meaning of their own for the i32 after the constants.
constexpr uint32_t kOldTypeSelector = 2;   // the i32 selects type 2, 250 or 251
constexpr uint32_t kTypeWholeSecondValue = 8;
constexpr uint32_t kTypeWholeSecondValueToo = 12;
constexpr uint32_t kTypeBitsSecondValue = 14;
constexpr uint32_t kTypeNegatedFirstValue = 9;

void FreeEnvelope(EffectEnvelope*& envelope) {
    if (envelope == nullptr) return;
    std::free(envelope->points);
    std::free(envelope->noteIds);
    std::free(envelope);
    envelope = nullptr;
}

// Releases what the first entries of a list being read own (slotCounts[i] slots each) and the list.
void ReleaseReadList(EffectEntry** entries, LayerIdList** companions, uint16_t* capacity, uint32_t built,
                     const uint8_t* slotCounts) {
    for (uint32_t i = 0; i < built && *entries != nullptr; ++i) {
        EffectEntry& entry = (*entries)[i];
        for (uint32_t k = 0; k < slotCounts[i]; ++k) {
            if (entry.currentSlots != nullptr) FreeEnvelope(entry.currentSlots[k].envelope);
            if (entry.baseSlots != nullptr) FreeEnvelope(entry.baseSlots[k].envelope);
        }
        std::free(entry.currentSlots);
        std::free(entry.baseSlots);
        if (companions != nullptr && *companions != nullptr) std::free((*companions)[i].layerIds);
    }
    std::free(*entries);
    *entries = nullptr;
    if (companions != nullptr) {
        std::free(*companions);
        *companions = nullptr;
    }
    *capacity = 0;
}

void SetConstant(EffectEntry& entry, uint32_t slot, float value) {
    entry.currentSlots[slot].value = value;
    entry.baseSlots[slot].value = value;
}

// A stored band edge in the entry's field: 1/512 units held as 16 bits, 0 to just under 128. The file's
// float is held to that range before it becomes an integer (NaN reads as 0), so a damaged value can
// never wrap into another edge or reach an undefined conversion.
uint16_t StoredBandEdge(float x) {
    if (std::isnan(x)) return 0;
    constexpr float kHighest = 65535.0f / 512.0f;
    return static_cast<uint16_t>(To512ths(std::clamp(x, 0.0f, kHighest)));
}

void SetDefaultBand(EffectEntry& entry) {
    entry.bandTop = static_cast<int16_t>(static_cast<uint16_t>(To512ths(kDefaultEffectBandTop)));
    entry.bandBottom = static_cast<int16_t>(static_cast<uint16_t>(To512ths(kDefaultEffectBandBottom)));
}

bool ReadCompanion(FILE* file, LayerIdList* companion) {
    const uint16_t flag = ReadUInt16(file);
    if (flag == 0) return true;
    if (flag != 1) return false;
    const uint16_t count = ReadUInt16(file);
    if (!StoredCountFits(file, count, sizeof(uint16_t))) return false;
    // A list of no layers is an array of its own: it means "no layer", unlike a missing array.
    auto* ids = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * std::max<uint32_t>(count, 1)));
    if (ids == nullptr) return false;
    ReadRawRow(file, ids, count, count, sizeof(uint16_t));
    companion->layerIds = ids;
    companion->count = count;
    return true;
}

// One entry in the newest layout (versions 104 and later).
bool ReadSlotEntry(FILE* file, EffectEntry& entry, LayerIdList* companion, uint8_t* slotCount, int32_t kind,
                   int32_t version) {
    // The place may still hold pointers of an entry that moved down in the list: start from nothing.
    entry = EffectEntry{};
    entry.key = static_cast<EffectKey>(ReadInt64(file));
    const uint32_t stored = ReadFieldByte(file);
    const uint32_t valueCount = DLEffectValueCount(EffectKeyType(entry.key));
    const uint32_t slots = std::max(stored, valueCount);
    if (slots > kMaxReadSlots) return false;
    if (!EffectEntryAllocSlots(&entry, slots, 0)) return false;
    *slotCount = static_cast<uint8_t>(slots);
    // Slots a file from a program with fewer values per type does not carry keep 0 and no envelope.
    for (uint32_t k = 0; k < stored; ++k) {
        SetConstant(entry, k, ReadFloat32(file));
        if (ReadEffectEnvelope(file, &entry.currentSlots[k].envelope, version) == 0) return false;
        // A slot beyond the type's values is never evaluated, saved or released with the entry: its
        // envelope is read past and dropped.
        if (k >= valueCount) FreeEnvelope(entry.currentSlots[k].envelope);
    }
    entry.start = -1.0f;
    entry.end = -1.0f;
    if (kind == kEffectListOfTrack) {
        if (companion == nullptr || !ReadCompanion(file, companion)) return false;
        entry.start = ReadFloat32(file);
        entry.end = ReadFloat32(file);
    }
    if (version >= kVersionStoredBand) {
        entry.bandTop = static_cast<int16_t>(StoredBandEdge(ReadFloat32(file)));
        entry.bandBottom = static_cast<int16_t>(StoredBandEdge(ReadFloat32(file)));
    } else {
        SetDefaultBand(entry);
    }
    return true;
}

// One entry before version 104: the key or type, two constants and one i32 whose meaning depends on
// the type; files before version 102 number their types the old way.
bool ReadOldEntry(FILE* file, EffectEntry& entry, uint8_t* slotCount, int32_t version) {
    entry = EffectEntry{};
    if (version >= kVersionFullKey) {
        entry.key = static_cast<EffectKey>(ReadInt64(file));
    } else {
        entry.key = static_cast<uint32_t>(ReadInt32(file)) & 0xFFFF;
    }
    float first = ReadFloat32(file);
    const float second = ReadFloat32(file);
    const int32_t word = ReadInt32(file);
    const uint32_t stored = EffectKeyType(entry.key);
    uint32_t type = stored;
    bool secondFromWord = false;
    bool secondFromBits = false;
    bool negateFirst = false;
    if (version >= kVersionNewKeyNumbering) {
        secondFromWord = stored == kTypeWholeSecondValue || stored == kTypeWholeSecondValueToo;
        secondFromBits = stored == kTypeBitsSecondValue;
    } else {
        if (stored == kOldTypeSelector) {
            static constexpr float kOldSelectorConstants[3] = {100.0f, 1.0f, 100.0f};
            if (word == 2) type = 251;
            if (word == 1) type = 250;
            if (version < 88 && word >= 0 && word <= 2) first = kOldSelectorConstants[word];
        } else if (stored == 6 || stored == 10 || stored == 12) {
            secondFromWord = true;
        }
        if (version > 93 || stored != 8) {
            if (type != kOldTypeSelector) type = MapOldEffectType(type);
            negateFirst = type == kTypeNegatedFirstValue;
        } else {
            type = kTypeNegatedFirstValue;  // old type 8 of the oldest files is today's 9, unchanged
        }
    }
    entry.key = (entry.key & ~EffectKey{0xFFFF}) | type;
    // The slots follow the type the entry ends with: the old numbering's value count is the same.
    const uint32_t slots = DLEffectValueCount(type);
    if (!EffectEntryAllocSlots(&entry, slots, 0)) return false;
    *slotCount = static_cast<uint8_t>(slots);
    SetConstant(entry, 0, negateFirst ? -first : first);
    if (slots >= 2) {
        float value = second;
        if (secondFromWord) value = static_cast<float>(word);
        if (secondFromBits) value = std::bit_cast<float>(word);
        SetConstant(entry, 1, value);
    }
    entry.start = -1.0f;
    entry.end = -1.0f;
    SetDefaultBand(entry);
    return true;
}

}  // namespace

uint32_t MapOldEffectType(uint32_t type) {
    if (type <= 2) return type;
    if (type <= 12) return type + 2;
    if (type >= 50 && type <= 56) return type - 2;
    if (type == 57) return 16;
    if (type == 250) return 3;
    if (type == 251) return 4;
    return 65535;
}

int32_t To512ths(float x) {
    if (std::isnan(x)) return 0;
    const float scaled = x * 512.0f + 0.5f;
    // Held to what an int32 can take: converting a float outside it is undefined.
    if (scaled <= -2147483648.0f) return INT32_MIN;
    if (scaled >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(scaled);
}

float From512ths(uint16_t u) { return static_cast<float>(u) * 0.001953125f; }

int WriteEffectEnvelope(FILE* file, const EffectEnvelope* envelope) {
    FieldWriter out{file};
    if (envelope == nullptr || envelope->count == 0 || envelope->count >= kEnvelopePointLimit ||
        envelope->points == nullptr) {
        out.U32(0);
        return out.Result();
    }
    out.U32(envelope->count);
    out.Bytes(envelope->points, uint64_t{envelope->count} * sizeof(EffectPoint));
    out.F32(envelope->scale);
    const bool listInUse = envelope->noteIds != nullptr && envelope->noteIdCount != 65535;
    const uint16_t ids = listInUse ? envelope->noteIdCount : 0;
    out.U16(ids);
    out.Bytes(envelope->noteIds, uint64_t{ids} * sizeof(uint16_t));
    return out.Result();
}

int ReadEffectEnvelope(FILE* file, EffectEnvelope** slot, int32_t version) {
    const auto points = static_cast<uint32_t>(ReadInt32(file));
    if (points == 0) return 1;
    if (points > kEnvelopePointLimit || !StoredCountFits(file, points, sizeof(EffectPoint))) return 0;
    if (slot == nullptr || !EffectEnvelopeReserve(slot, points)) return 0;
    EffectEnvelope* envelope = *slot;
    ReadRawRow(file, envelope->points, points, points, sizeof(EffectPoint));
    envelope->count = points;
    if (version < kVersionEnvelopeExtras) return 1;
    envelope->scale = ReadFloat32(file);
    const uint16_t ids = ReadUInt16(file);
    if (ids == 0) return 1;
    if (!StoredCountFits(file, ids, sizeof(uint16_t))) return 0;
    auto* list = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * ids));
    if (list == nullptr) return 0;
    ReadRawRow(file, list, ids, ids, sizeof(uint16_t));
    std::free(envelope->noteIds);
    envelope->noteIds = list;
    envelope->noteIdCount = ids;
    return 1;
}

int WriteEffectList(FILE* file, const EffectEntry* entries, const LayerIdList* companions,
                    const uint16_t* count, int32_t kind) {
    FieldWriter out{file};
    const uint32_t total = count != nullptr && entries != nullptr ? *count : 0;
    if (total == 0 || total > 255) {
        out.U8(0);
        return out.Result();
    }
    out.U8(total);
    for (uint32_t i = 0; i < total; ++i) {
        const EffectEntry& entry = entries[i];
        out.I64(static_cast<int64_t>(entry.key));
        const uint32_t slots = DLEffectValueCount(EffectKeyType(entry.key));
        out.U8(slots);
        for (uint32_t k = 0; k < slots; ++k) {
            const EffectSlot* slot = entry.currentSlots != nullptr ? &entry.currentSlots[k] : nullptr;
            out.F32(slot != nullptr ? slot->value : 0.0f);
            if (WriteEffectEnvelope(file, slot != nullptr ? slot->envelope : nullptr) == 0) out.failed = true;
        }
        if (kind == kEffectListOfTrack) {
            const LayerIdList* companion = companions != nullptr ? &companions[i] : nullptr;
            if (companion != nullptr && companion->layerIds != nullptr) {
                out.U16(1);
                out.U16(companion->count);
                out.Bytes(companion->layerIds, uint64_t{companion->count} * sizeof(uint16_t));
            } else {
                out.U16(0);
            }
            out.F32(entry.start);
            out.F32(entry.end);
        }
        out.F32(From512ths(static_cast<uint16_t>(entry.bandTop)));
        out.F32(From512ths(static_cast<uint16_t>(entry.bandBottom)));
    }
    return out.Result();
}

EffectEntry* ReadEffectList(FILE* file, EffectEntry** entries, LayerIdList** companions, uint16_t* count,
                            uint16_t* capacity, int32_t kind, int32_t version) {
    if (entries == nullptr || count == nullptr || capacity == nullptr) {
        if (count != nullptr) *count = kEffectListReadFailed;
        return nullptr;
    }
    const uint32_t total = ReadFieldByte(file);
    *count = 0;
    if (total == 0) return *entries;
    LayerIdList** companionStore = kind == kEffectListOfTrack ? companions : nullptr;
    uint8_t slotCounts[256] = {};
    // Entries whose reading began, the failed one included: each may own slots by then.
    uint32_t begun = 0;
    bool ok = EffectListReserve(entries, companionStore, 0, capacity, total);
    while (ok && begun < total) {
        EffectEntry& entry = (*entries)[begun];
        if (version >= kVersionSlotRecords) {
            LayerIdList* companion = companionStore != nullptr ? &(*companionStore)[begun] : nullptr;
            ok = ReadSlotEntry(file, entry, companion, &slotCounts[begun], kind, version);
        } else {
            ok = ReadOldEntry(file, entry, &slotCounts[begun], version);
        }
        ++begun;
    }
    if (!ok) {
        ReleaseReadList(entries, companionStore, capacity, begun, slotCounts);
        *count = kEffectListReadFailed;
        return nullptr;
    }
    *count = static_cast<uint16_t>(total);
    return *entries;
}
