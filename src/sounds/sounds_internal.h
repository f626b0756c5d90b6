// Helpers shared by the Sound Palette files of this folder: building and freeing the slider array of an
// entry or a step, and the common initialisation of both records. Never included from another folder.
// Main thread, like the table.
#pragma once

#include <cstdint>

#include "sounds/palette_entry.h"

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
