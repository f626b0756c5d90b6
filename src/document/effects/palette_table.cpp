// The Sound Palette table (see palette_table.h). Main thread.
#include "document/effects/palette_table.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "document/effect_type_constants.h"
#include "platform/collation.h"

// Holds the palette as one contiguous array of entries in display order, with its count and
// capacity, and does the adding, searching, sorting and freeing on it. Adding reserves room,
// resolves the anchor to an index, builds the owned sliders and steps, and only then shifts
// entries. Records are moved as plain bytes, so ownership of their arrays travels with them, and
// entry pointers or indices kept by others may go stale after an add, a removal or a sort. Debug
// asserts check the structure around adds and removals.
PaletteEntry* PaletteTable = nullptr;
uint32_t PaletteCount = 0;
uint32_t PaletteCapacity = 0;

namespace {

// Counts up for the life of the process; ids taken by stored combos are stepped over.
uint32_t ComboIdCounter = 0;

// The temporary slot only lends the pointer to EffectEnvelopeClear. The caller's own pointer is
// not reset, so the caller must null it or discard the slider that holds it.
void FreeEnvelope(EffectEnvelope* envelope) {
    if (envelope == nullptr) return;
    EffectSlot slot{0.0f, envelope};
    EffectEnvelopeClear(&slot, true);
}

}  // namespace

bool PaletteBuildSliders(uint32_t type, PaletteSlider** sliders, uint8_t* count) {
    const PaletteSliderDefinitions definitions = PaletteEntryBuildSliders(type);
    *sliders = nullptr;
    *count = 0;
    // A type without sliders is a success with a null array, so callers must test the return value
    // and not the pointer.
    if (definitions.count == 0) return true;
    // Zeroed memory gives each slider a null envelope, which PaletteFreeSliders relies on.
    auto* array = static_cast<PaletteSlider*>(std::calloc(definitions.count, sizeof(PaletteSlider)));
    if (array == nullptr) return false;
    for (uint32_t k = 0; k < definitions.count; ++k) {
        PaletteSlider& slider = array[k];
        slider.clickAmount = definitions.clickAmount[k];
        slider.stepAmount = definitions.stepAmount[k];
        slider.neutral = DLEffectDefaultPosition(type, k);
        slider.fullScale = DLEffectParamMaximum(type, k);
    }
    *sliders = array;
    *count = definitions.count;
    return true;
}

// Envelopes go first, because the only pointers to them are in the array that is freed after them.
void PaletteFreeSliders(PaletteSlider* sliders, uint8_t count) {
    if (sliders == nullptr) return;
    for (uint32_t k = 0; k < count; ++k) FreeEnvelope(sliders[k].envelope);
    std::free(sliders);
}

// Types below 48 are sorted one by one, with Level taking those not named; above that whole ranges
// decide. Type 6 gives Level, 50 Repair and 100 Nuances, while 176 to 223, 225 to 239 and anything
// above 240 have no category.
uint32_t PaletteTypeCategory(uint32_t type) {
    if (type < 48) {
        switch (type) {
            case 0: case 1: case 2: case 3: case 4: case 5: case 9: case 15: case 19: case 20: case 21: case 22:
                return kPaletteCategoryPitch;
            case 8: case 12: case 13: case 17: case 18: case 23: case 24: case 25: case 32:
                return kPaletteCategoryTime;
            default:
                return kPaletteCategoryLevel;
        }
    }
    if (type <= 95) return kPaletteCategoryRepair;
    if (type <= 175) return kPaletteCategoryNuances;
    if (type == 224) return kPaletteCategorySounds;
    if (type == 240) return kPaletteCategoryPresets;
    return kPaletteCategoryNone;
}

PaletteEntry* PaletteFindByType(uint32_t type) {
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        if (EffectKeyType(PaletteTable[i].key) == type) return &PaletteTable[i];
    }
    return nullptr;
}

// Entries without a built-in Fep store 0, so a search for 0 returns the first such sound rather
// than null.
PaletteEntry* PaletteFindSoundByFep(uint32_t fepId) {
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        if (EffectKeyType(PaletteTable[i].key) == 224 && PaletteTable[i].sourceFepId == fepId) return &PaletteTable[i];
    }
    return nullptr;
}

// The comparison ignores case, unlike the one in PaletteSortByName, so names that differ only in
// case are the same name here.
PaletteEntry* PaletteFindByName(const char16_t* name) {
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        if (_wcsicoll(PaletteTable[i].name, name) == 0) return &PaletteTable[i];
    }
    return nullptr;
}

// The result is an index to insert at or after. For the after-last key on an empty table it is -1,
// which DLAddPaletteEntry steps up to 0.
int32_t PaletteAnchorIndex(uint32_t category, EffectKey anchor) {
    const uint32_t type = EffectKeyType(anchor);
    if (type == kPaletteKeyNone) return -1;
    if (type == kPaletteKeyAfterLast) return static_cast<int32_t>(PaletteCount) - 1;
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        // The whole key must match, sub-key included, and the entry must be listed in the same
        // category.
        if (PaletteTable[i].key == anchor && PaletteTable[i].category == category) return static_cast<int32_t>(i);
    }
    return -1;
}

bool PaletteHasSliderMark(const PaletteEntry* entry) {
    if (entry == nullptr) return false;
    for (uint32_t k = 0; k < entry->sliderCount; ++k) {
        if (RGBColorIsSet(entry->sliders[k].markColour)) return true;
    }
    return false;
}

// Growth can move the whole table, so entry pointers taken before the call must not be used after
// it. On failure the old table and capacity stay in force.
bool PaletteTableReserve() {
    if (PaletteCount < PaletteCapacity) return true;
    const uint32_t capacity = PaletteCapacity + kPaletteGrowth;
    auto* grown = static_cast<PaletteEntry*>(std::realloc(PaletteTable, sizeof(PaletteEntry) * capacity));
    if (grown == nullptr) return false;
    PaletteTable = grown;
    PaletteCapacity = capacity;
    return true;
}

PaletteEntry* DLAddPaletteEntry(const char16_t* name, uint32_t iconIndex, uint16_t iconGlyph, EffectKey key,
                                uint8_t auxFlag, uint16_t stepCapacity, uint32_t category, EffectKey anchor,
                                int32_t mode) {
    assert(PaletteTableIsValid());
    if (!PaletteTableReserve()) return nullptr;
    // Must come before the anchor lookup, which compares categories.
    if (category == 0) category = PaletteTypeCategory(EffectKeyType(key));
    int32_t position = PaletteAnchorIndex(category, anchor);
    if (mode != kPaletteInsertBefore) ++position;
    // With an anchor that is not found, inserting after it gives -1 + 1 = 0, the front of the
    // table, while inserting before it leaves -1 and fails here. The after-last key gives count -
    // 1 + 1, an append.
    if (position < 0 || static_cast<uint32_t>(position) > PaletteCount) return nullptr;

    // Everything the entry owns is made before any entry moves, so a failure leaves the table as it was.
    PaletteSlider* sliders = nullptr;
    uint8_t sliderCount = 0;
    if (!PaletteBuildSliders(EffectKeyType(key), &sliders, &sliderCount)) return nullptr;
    PaletteStep* steps = nullptr;
    if (stepCapacity > 0) {
        steps = static_cast<PaletteStep*>(std::calloc(stepCapacity, sizeof(PaletteStep)));
        if (steps == nullptr) {
            PaletteFreeSliders(sliders, sliderCount);
            return nullptr;
        }
    }

    const auto at = static_cast<uint32_t>(position);
    std::memmove(&PaletteTable[at + 1], &PaletteTable[at], sizeof(PaletteEntry) * (PaletteCount - at));
    PaletteEntry* entry = &PaletteTable[at];
    // The slot still holds a byte copy of the entry that was shifted up, so its pointers must be
    // wiped before the new ones go in.
    std::memset(entry, 0, sizeof *entry);
    PaletteEntryInit(entry, name, iconIndex, iconGlyph, key, auxFlag, sliders, sliderCount);
    entry->steps = steps;
    entry->stepCapacity = stepCapacity;
    entry->category = category;
    entry->flags = kPaletteExpanded;
    ++PaletteCount;
    assert(PaletteTableIsValid());
    return entry;
}

// The counter is raised before use, so the first id is 1. If the table already has combos with ids
// 1 and 2, the first call returns 3.
uint32_t PaletteNewComboId() {
    for (;;) {
        ++ComboIdCounter;
        bool taken = false;
        for (uint32_t i = 0; i < PaletteCount && !taken; ++i) {
            taken = EffectKeyType(PaletteTable[i].key) == 240 && PaletteKeyId(PaletteTable[i].key) == ComboIdCounter;
        }
        if (!taken) return ComboIdCounter;
    }
}

// Frees what the entry owns but not its place in the table; key and name stay. With pointers and
// counts reset, a second call does no harm.
void PaletteEntryFree(PaletteEntry* entry) {
    if (entry == nullptr) return;
    PaletteFreeSliders(entry->sliders, entry->sliderCount);
    entry->sliders = nullptr;
    entry->sliderCount = 0;
    entry->sliderCapacity = 0;
    for (uint32_t s = 0; s < entry->stepCount && entry->steps != nullptr; ++s) {
        PaletteFreeSliders(entry->steps[s].sliders, entry->steps[s].sliderCount);
    }
    std::free(entry->steps);
    entry->steps = nullptr;
    entry->stepCount = 0;
    entry->stepCapacity = 0;
}

// Without compact the emptied entry stays in the table and is still counted, and the index is
// unchanged.
void PaletteEntryRemoveAt(int32_t* index, bool compact) {
    if (index == nullptr || *index < 0 || static_cast<uint32_t>(*index) >= PaletteCount) return;
    assert(PaletteTableIsValid());
    const auto at = static_cast<uint32_t>(*index);
    PaletteEntryFree(&PaletteTable[at]);
    if (!compact) return;
    std::memmove(&PaletteTable[at], &PaletteTable[at + 1], sizeof(PaletteEntry) * (PaletteCount - at - 1));
    --PaletteCount;
    // Stepping back lets a caller's rising loop visit the entry that slid into the gap: after
    // removing index 3 it becomes 2, and the loop's increment returns to 3. Removing index 0
    // leaves -1.
    --*index;
    assert(PaletteTableIsValid());
}

// The combo id counter is left alone, so a palette built later does not start again at id 1.
void DLFreeSoundPalette() {
    for (uint32_t i = 0; i < PaletteCount; ++i) PaletteEntryFree(&PaletteTable[i]);
    std::free(PaletteTable);
    PaletteTable = nullptr;
    PaletteCount = 0;
    PaletteCapacity = 0;
}

void PaletteSliderClearEnvelope(PaletteSlider* slider) {
    if (slider == nullptr) return;
    FreeEnvelope(slider->envelope);
    slider->envelope = nullptr;
}

namespace {

// Compares two names unit by unit as code points (surrogate pairs decoded), case-sensitive.
int CompareCodePoints(const char16_t* a, const char16_t* b) {
    // Stops on the terminating zero without stepping over it, so repeated calls cannot run past
    // the end of a name.
    auto next = [](const char16_t*& p) -> uint32_t {
        const uint32_t unit = *p;
        if (unit == 0) return 0;
        ++p;
        // The units D83D DE00 become 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate
        // without a low one after it is returned as it is, which also covers one just before the
        // terminator.
        if (unit >= 0xD800 && unit <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF) {
            const uint32_t low = *p++;
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        return unit;
    };
    for (;;) {
        const uint32_t x = next(a);
        const uint32_t y = next(b);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

}  // namespace

// Sorts the entries from first up to, not including, end by repeated passes until one makes no
// swap. Only a strictly greater name is swapped, so equal names keep their order and the loop
// ends.
void PaletteSortByName(uint32_t first, uint32_t end) {
    if (end > PaletteCount) end = PaletteCount;
    if (end < first + 2) return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (uint32_t i = first; i + 1 < end; ++i) {
            if (CompareCodePoints(PaletteTable[i].name, PaletteTable[i + 1].name) > 0) {
                // A plain copy is enough: the owned arrays change places with their records and
                // none is duplicated or freed.
                const PaletteEntry held = PaletteTable[i];
                PaletteTable[i] = PaletteTable[i + 1];
                PaletteTable[i + 1] = held;
                swapped = true;
            }
        }
    }
}

// Checks counts against capacities and that the needed arrays exist, not the contents of entries.
// An entry emptied by PaletteEntryFree passes, as its counts and capacities are all 0.
bool PaletteTableIsValid() {
    if (PaletteCount > PaletteCapacity) return false;
    if (PaletteCapacity > 0 && PaletteTable == nullptr) return false;
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        const PaletteEntry& entry = PaletteTable[i];
        if (entry.sliderCount > entry.sliderCapacity || entry.stepCount > entry.stepCapacity) return false;
        if (entry.sliderCount > 0 && entry.sliders == nullptr) return false;
        // Tested on capacity rather than count, because DLAddPaletteEntry allocates the step array
        // before any step is added.
        if (entry.stepCapacity > 0 && entry.steps == nullptr) return false;
        for (uint32_t s = 0; s < entry.stepCount; ++s) {
            const PaletteStep& step = entry.steps[s];
            if (step.sliderCount > step.sliderCapacity || (step.sliderCount > 0 && step.sliders == nullptr)) {
                return false;
            }
        }
    }
    return true;
}
