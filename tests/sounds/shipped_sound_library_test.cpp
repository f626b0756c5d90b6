// The shipped category Feps of the built-in sound library (resources/Resources/"Sound Palettes" and
// "Loops"): a rebuild from an empty FepList lists all twenty, each opens with the current project
// reader, and every category gives the palette its sound entries with keys, names and glyphs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "document/feps/fep_cuts.h"
#include "document/track_fixture.h"
#include "platform/system_string.h"
#include "render/effects/effect_key.h"
#include "document/effects/palette_entry.h"
#include "document/effects/palette_table.h"
#include "sounds/sound_library.h"
#include "document/tracks/track_content_hash.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"
#include "support/shown_messages.h"

// Builds the sound palette from the resource files and checks that the Fep list and the palette
// agree. The fixture empties both global tables and the recorded messages first, so what the test
// sees comes from the rebuild. The test then goes from category name to Fep entry, and from there
// to the palette entries that carry that Fep's id.
class ShippedSoundLibrary : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        // An inherited value of this variable could point the rebuild at another resource
        // directory.
        unsetenv("KORVO_RESOURCES");
        DLFreeSoundPalette();
        FepListReset();
        ClearShownMessages();
    }
    void TearDown() override {
        // The palette and the Fep list are emptied before the base fixture takes down its own
        // tables, and nothing built here reaches a later test.
        DLFreeSoundPalette();
        FepListReset();
        TrackTableFixture::TearDown();
    }
};

TEST_F(ShippedSoundLibrary, EveryCategoryOpensAndGivesItsSounds) {
    ASSERT_TRUE(DLBuildSoundPalette());
    EXPECT_EQ(ShownMessageCount(), 0u) << "the rebuild reported: " << WideToUtf8(LastShownMessage().c_str());
    ASSERT_EQ(FepListCount, kBuiltInOneShotCategories + kBuiltInLoopCategories) << "a shipped category was not listed";

    for (uint32_t slot = 0; slot < kBuiltInCategorySlots; ++slot) {
        const char16_t* name = kBuiltInCategoryNames[slot];
        // The slot table has unnamed slots, which stand for no category.
        if (name[0] == 0) continue;
        SCOPED_TRACE(WideToUtf8(name));
        const int32_t index = FepListFindByName(name);
        ASSERT_GE(index, 0) << "the category is not in the FepList";
        const FepListEntry& fep = FepListEntries[index];
        ASSERT_GT(fep.cutCount, 0) << "the category holds no sounds";
        // The slot's position decides: slots above the one-shot count are expected as loops, with
        // palette category 8 and the loop flag, the others with category 7 and no flag.
        const bool loop = slot > kBuiltInOneShotCategories;
        uint32_t entries = 0;
        for (uint32_t i = 0; i < PaletteCount; ++i) {
            const PaletteEntry& entry = PaletteTable[i];
            if (EffectKeyType(entry.key) != kEffectTypeSound || entry.sourceFepId != fep.fepId) continue;
            ++entries;
            EXPECT_EQ(entry.category, loop ? 8u : 7u);
            EXPECT_EQ((entry.flags & kPaletteLoop) != 0, loop);
            EXPECT_NE(entry.iconGlyph, 0) << "a sound without glyph";
            EXPECT_NE(entry.name[0], 0) << "a sound without name";
        }
        // Entries are counted by source Fep id, so a FepCut without an entry and a surplus entry
        // would both show up here.
        EXPECT_EQ(entries, fep.cutCount) << "not every FepCut became a sound";
        for (uint32_t c = 0; c < fep.cutCount; ++c) {
            EXPECT_NE(fep.cuts[c].fingerprint, 0) << "a shipped FepCut has no fingerprint";
        }
    }
    EXPECT_TRUE(IsBuiltInCategoryName(FepListEntries[0].name));
    EXPECT_NE(PaletteFindByName(u"Kick 909 1"), nullptr) << "the display table's names are not used";
}
