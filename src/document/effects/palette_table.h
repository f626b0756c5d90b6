// The Sound Palette table: one array of PaletteEntry records for the life of the process, in panel
// order, growing by 16 entries; its lookups by type, source Fep, name and anchor, creation and removal
// of entries, fresh combo ids and sorting by name, and the slider-array helpers the palette's steps,
// combos and file block share. Owns every entry's slider and step arrays and every slider's envelope.
// Relies on document/effect_type_constants.h for the sliders of each type and on platform/collation.h
// for names. No lock of its own: changed only on the main thread by commands,
// start-up and file reading; callers keep keys, never entry pointers, across a change.
#pragma once

#include <cstdint>

#include "document/effects/palette_entry.h"

// The table: PaletteCount entries in use of PaletteCapacity allocated (malloc family).
extern PaletteEntry* PaletteTable;
extern uint32_t PaletteCount;
extern uint32_t PaletteCapacity;

// Entries the table grows by.
constexpr uint32_t kPaletteGrowth = 16;

// Categories: the side panel that lists an entry.
constexpr uint32_t kPaletteCategoryNone = 0;
constexpr uint32_t kPaletteCategoryLevel = 2;
constexpr uint32_t kPaletteCategoryPitch = 3;
constexpr uint32_t kPaletteCategoryTime = 4;
constexpr uint32_t kPaletteCategoryRepair = 5;
constexpr uint32_t kPaletteCategoryNuances = 6;
constexpr uint32_t kPaletteCategorySounds = 7;
constexpr uint32_t kPaletteCategoryLoops = 8;
constexpr uint32_t kPaletteCategoryPresets = 10;

// Modes of DLAddPaletteEntry: insert after the anchor, or before it.
constexpr int32_t kPaletteInsertAfter = 0;
constexpr int32_t kPaletteInsertBefore = 2;

// The category an entry of the type gets when it is created with category 0: below 48, Pitch for
// 0-5, 9, 15, 19-22, Time for 8, 12, 13, 17, 18, 23-25, 32, else Level; 48-95 Repair; 96-175 Nuances;
// 224 Sounds; 240 Presets; any other type none.
uint32_t PaletteTypeCategory(uint32_t type);

// The first entry of the type, of type 224 whose sourceFepId is fepId, or whose name equals name under
// _wcsicoll (case, width and composition ignored); null when none.
PaletteEntry* PaletteFindByType(uint32_t type);
PaletteEntry* PaletteFindSoundByFep(uint32_t fepId);
PaletteEntry* PaletteFindByName(const char16_t* name);

// Index of the first entry whose whole key equals anchor and whose category equals category; an anchor
// with type bits kPaletteKeyNone gives -1, kPaletteKeyAfterLast gives PaletteCount - 1; -1 when none.
int32_t PaletteAnchorIndex(uint32_t category, EffectKey anchor);

// Whether any slider of the entry carries a mark colour.
bool PaletteHasSliderMark(const PaletteEntry* entry);

// Inserts a new entry: category (0 = PaletteTypeCategory of the key's type); place after the anchor
// entry (PaletteAnchorIndex), or before it with mode kPaletteInsertBefore: anchor kPaletteKeyAfterLast
// appends, kPaletteKeyNone or an anchor naming no entry of the category puts it first, and before a
// missing anchor nothing is inserted. The name keeps at most 127 units; the sliders follow the key's
// type; stepCapacity steps are allocated (0 allowed); flags kPaletteExpanded. Returns the entry (good
// until the table next changes), or null when the place is refused or storage cannot be had: the table
// then holds the same entries as before.
PaletteEntry* DLAddPaletteEntry(const char16_t* name, uint32_t iconIndex, uint16_t iconGlyph, EffectKey key,
                                uint8_t auxFlag, uint16_t stepCapacity, uint32_t category, EffectKey anchor,
                                int32_t mode);

// Makes room for one more entry (growth by kPaletteGrowth). False when storage cannot be had; the table
// is then unchanged.
bool PaletteTableReserve();

// A fresh id for a type-240 key: the process-wide counter (first id 1) raised until no type-240 entry
// has it.
uint32_t PaletteNewComboId();

// Frees the entry at *index; with compact the later entries move down, the count drops and *index is
// lowered by one so that a loop over the table continues at the right entry. Nothing for a bad index.
void PaletteEntryRemoveAt(int32_t* index, bool compact);

// Frees the entry's sliders (with their envelopes), each step's sliders and the step array; the slider
// and step counts and capacities become 0.
void PaletteEntryFree(PaletteEntry* entry);

// Frees every entry, then the array; count and capacity become 0. Engine shut-down.
void DLFreeSoundPalette();

// Frees the slider's envelope and sets it to none.
void PaletteSliderClearEnvelope(PaletteSlider* slider);

// Sorts entries first .. end - 1 by name, comparing code points (case-sensitive): b, B, a give B, a, b.
void PaletteSortByName(uint32_t first, uint32_t end);

// Debug check of the table's invariants (count within capacity, counts within capacities, arrays present
// where counts are). Used inside assert().
bool PaletteTableIsValid();

// ---- Slider arrays and the fields entries and steps share, for the palette's own files ----

// Builds the sliders of an effect type into a new array: the type's slider definitions
// (PaletteEntryBuildSliders), each at position 0 with no envelope, an empty label, the type's neutral
// and full scale. A type without sliders gives a null array and count 0. Returns false when storage
// cannot be had (nothing is then allocated).
bool PaletteBuildSliders(uint32_t type, PaletteSlider** sliders, uint8_t* count);

// Frees count sliders of the array with their envelopes, then the array.
void PaletteFreeSliders(PaletteSlider* sliders, uint8_t count);

// Stores the leading fields common to entries and steps (key, name of at most 127 units, icons, aux
// flag, sliders); reserved becomes 0.
template <typename Record>
void PaletteEntryInit(Record* record, const char16_t* name, uint32_t iconIndex, uint16_t iconGlyph, EffectKey key,
                      uint8_t auxFlag, PaletteSlider* sliders, uint8_t sliderCount) {
    record->key = key;
    record->reserved = 0;
    uint32_t n = 0;
    for (; name != nullptr && n + 1 < kPaletteNameCapacity && name[n] != 0; ++n) record->name[n] = name[n];
    record->name[n] = 0;
    record->iconIndex = iconIndex;
    record->iconGlyph = iconGlyph;
    record->sliders = sliders;
    record->sliderCount = sliderCount;
    record->sliderCapacity = sliderCount;
    record->auxFlag = auxFlag;
}
