// The icons the panels and rows draw with the icon face exist in the installed face once stood in: a
// code point the face lacks draws as an empty box.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

#include "gui/toolkit/icon_glyph_stand_ins.h"

namespace {

constexpr const char* kInstalledIconFace = "/usr/share/fonts/opentype/font-awesome/FontAwesome.otf";

class IconFace : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(FT_Init_FreeType(&library_), 0);
        ASSERT_EQ(FT_New_Face(library_, kInstalledIconFace, 0, &face_), 0) << kInstalledIconFace;
    }
    void TearDown() override {
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    bool Has(uint32_t code) const { return FT_Get_Char_Index(face_, code) != 0; }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

TEST_F(IconFace, EveryStandInIsInTheFace) {
    for (const IconGlyphStandIn& entry : kIconGlyphStandIns) {
        EXPECT_FALSE(Has(entry.code)) << std::hex << entry.code << " is in the face and needs no stand-in";
        EXPECT_TRUE(Has(entry.standIn)) << std::hex << entry.code << " stands in with a glyph the face lacks";
    }
}

TEST_F(IconFace, IconsTheInterfaceDrawsAreInTheFaceOnceStoodIn) {
    // The panel title buttons' and the Add rows' plus, record, edit, the layers' mute and solo marks, and
    // the instrument icons of the sound names.
    const uint32_t drawn[] = {u'+',   0xF111, 0xF044, 0xE115, 0xE121, 0xF65E, 0xF569, 0xF8E2, 0xF8AD,
                              0xF8ED, 0xF8BE, 0xF7A6, 0xF8E3, 0xF8DC, 0xF8D4, 0xF8D5, 0xF6F9, 0xF8EB};
    for (uint32_t code : drawn) {
        EXPECT_TRUE(Has(IconGlyphFor(code))) << "icon " << std::hex << code << " draws as an empty box";
    }
}

}  // namespace
