// The Sound Palette for its tests: every test starts and ends with an empty table, and builds the
// entries it needs from literal rows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "document/effects/palette_entry.h"
#include "document/effects/palette_steps.h"
#include "document/effects/palette_table.h"

class PaletteFixture : public testing::Test {
protected:
    void SetUp() override { DLFreeSoundPalette(); }
    void TearDown() override { DLFreeSoundPalette(); }

    // Appends an effect entry of the type (derived category, no steps).
    static PaletteEntry* AddEffect(const char16_t* name, uint32_t type) {
        return DLAddPaletteEntry(name, 1, 0, type, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter);
    }

    // Appends a combo with a fresh id and room for capacity steps; returns its key.
    static EffectKey AddCombo(const char16_t* name, uint16_t capacity) {
        const EffectKey key = MakePaletteKey(240, 0, PaletteNewComboId());
        EXPECT_NE(DLAddPaletteEntry(name, 1, 0, key, 0, capacity, 0, kPaletteKeyAfterLast, kPaletteInsertAfter),
                  nullptr)
            << "a combo could not be added to the palette";
        return key;
    }

    static PaletteEntry* Entry(EffectKey key) { return const_cast<PaletteEntry*>(PaletteEntryFind(key)); }

    static std::u16string NameAt(uint32_t index) { return PaletteTable[index].name; }
};
