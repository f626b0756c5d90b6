// Choosing the drawing set of a GL context: the eight fonts and the menu texture names of the record
// selected become the fonts the text routines read and the textures the drawing reads, and an index
// without a record leaves the set alone. The fonts here are stand-in
// addresses that are compared, never drawn with.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "gui/toolkit/gui_context.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/skin_textures.h"

namespace {

// Checks that selecting a context copies its record into the global fonts and skin textures. The
// fixture saves those globals and the four records, then gives each record values found in no
// other, so a mix-up between contexts or slots shows as a mismatch. DrawingSet reads the globals
// and SetOf reads a record in the same slot order, which lets the test compare whole arrays. The
// globals outlive each test, so TearDown puts them back.
std::array<FTFont*, 8> DrawingSet() {
    return {FontRegular, FontSmall, FontBold, FontIconLarge, FontIconSmall, FontIconMedium, FontFallback,
            FontFallbackSmall};
}

std::array<FTFont*, 8> SetOf(const GuiFontSet& fonts) {
    return {fonts.regular, fonts.small, fonts.bold, fonts.iconLarge, fonts.iconSmall, fonts.iconMedium,
            fonts.fallback, fonts.fallbackSmall};
}

class GuiContextSelection : public testing::Test {
protected:
    // Saving has to come before the filling loop, which overwrites the records that TearDown
    // restores.
    void SetUp() override {
        savedSet_ = DrawingSet();
        savedTextures_ = SkinTextures;
        for (int32_t index = 0; index < 4; ++index) saved_[static_cast<size_t>(index)] = *GuiContextRecord(index);
        // Each context gets its own eight distinct stand-ins.
        for (int32_t index = 0; index < 4; ++index) {
            std::array<FTFont*, 8> fonts{};
            for (size_t slot = 0; slot < 8; ++slot) fonts[slot] = StandIn(index, slot);
            GuiContextRecord(index)->fonts = {fonts[0], fonts[1], fonts[2], fonts[3],
                                              fonts[4], fonts[5], fonts[6], fonts[7]};
            for (size_t slot = 0; slot < kMenuTextureCount; ++slot) {
                // Context 2, slot 3 gets 3003, so a texture name tells both its context and its
                // slot.
                GuiContextRecord(index)->textures[slot] = static_cast<uint32_t>(1000 * (index + 1) + slot);
            }
        }
    }
    // The indices follow the order DrawingSet lists the fonts in; a change to one order needs the
    // same change here.
    void TearDown() override {
        for (int32_t index = 0; index < 4; ++index) *GuiContextRecord(index) = saved_[static_cast<size_t>(index)];
        SkinTextures = savedTextures_;
        FontRegular = savedSet_[0];
        FontSmall = savedSet_[1];
        FontBold = savedSet_[2];
        FontIconLarge = savedSet_[3];
        FontIconSmall = savedSet_[4];
        FontIconMedium = savedSet_[5];
        FontFallback = savedSet_[6];
        FontFallbackSmall = savedSet_[7];
    }
    // Eight neighbouring bytes belong to each context: context 2, slot 3 is byte 19, and the last,
    // context 3, slot 7, is byte 31 of the 32.
    FTFont* StandIn(int32_t index, size_t slot) {
        return reinterpret_cast<FTFont*>(&standIns_[static_cast<size_t>(index) * 8 + slot]);
    }

    std::array<char, 32> standIns_{};
    std::array<FTFont*, 8> savedSet_{};
    std::array<uint32_t, kSkinImageCount> savedTextures_{};
    std::array<GuiContext, 4> saved_{};
};

TEST_F(GuiContextSelection, EachRecordBecomesTheDrawingSetAndOthersChangeNothing) {
    // Each index differs from the one before it, so a selection that did nothing would leave the
    // previous context's fonts and fail.
    for (int32_t index : {1, 0, 3, 2}) {
        SelectGuiContext(index);
        EXPECT_EQ(DrawingSet(), SetOf(GuiContextRecord(index)->fonts))
            << "selecting context " << index << " should draw with that context's eight fonts";
        for (size_t slot = 0; slot < kMenuTextureCount; ++slot) {
            EXPECT_EQ(*SkinTextureSlot(kMenuTextureNames[slot]), GuiContextRecord(index)->textures[slot])
                << "selecting context " << index << " should draw " << kMenuTextureNames[slot] << " with its copy";
        }
    }
    const auto before = DrawingSet();
    const auto texturesBefore = SkinTextures;
    // 4 is the first index past the last record, 7 lies further out and -1 is below the first.
    for (int32_t index : {7, 4, -1}) {
        SelectGuiContext(index);
        EXPECT_EQ(DrawingSet(), before) << "context " << index << " has no record and must change nothing";
        EXPECT_EQ(SkinTextures, texturesBefore) << "context " << index << " has no record and must change nothing";
    }
}

}  // namespace
