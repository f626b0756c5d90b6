// Colours: building a colour from 8-bit components, its packed 64-bit form, the 8-bit read-back, and the
// grey-ramp colour table.
// The grey-ramp fixture restores the global base colour after each test.
#include "platform/rgb_color.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Checks that a colour keeps its components through 16-bit channels, the packed 64-bit form and
// the read-back. A component is stretched by 257, so 255 becomes 65535, and dividing by 257 undoes
// it exactly. The packed form holds red in the low 16 bits, then green, then blue. The ramp tests
// build a colour table from a global base colour, which the fixture saves before and puts back
// after each of them.
struct PackingRow {
    const char* name;
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    uint64_t packed;
};

TEST(ColorPacking, PacksEachChannelAsComponentTimes257) {
    // The row 1, 2, 3 has a different value in each channel, so an exchange of channels shows: 3 *
    // 257 = 771 belongs to blue in bits 32-47, and 1 * 257 = 257 to red at the bottom.
    const PackingRow kRows[] = {
        {"white", 255, 255, 255, 0xFFFFFFFFFFFFull},
        {"black", 0, 0, 0, 0},
        {"1, 2, 3", 1, 2, 3, (771ull << 32) | (514ull << 16) | 257ull},
        {"pure red", 255, 0, 0, 0xFFFFull},
        {"pure blue", 0, 0, 255, 0xFFFF00000000ull},
    };
    for (const PackingRow& row : kRows) {
        SCOPED_TRACE(row.name);
        const RGBColor color = MakeRGBColor(row.red, row.green, row.blue);
        EXPECT_EQ(RGBColorToPacked(color), row.packed) << "the colour is packed into the wrong bits";
        EXPECT_EQ(color.red, row.red * 257) << "red channel not scaled to 16 bits";
        EXPECT_EQ(color.green, row.green * 257) << "green channel not scaled to 16 bits";
        EXPECT_EQ(color.blue, row.blue * 257) << "blue channel not scaled to 16 bits";
    }
}

TEST(ColorPacking, ColoursAreConstantsBeforeAnythingRuns) {
    // The application's colour constants are built during static initialisation; a constant
    // expression cannot depend on initialisation order.
    constexpr RGBColor kGrey = MakeRGBColor(128, 128, 128);
    // This is checked while compiling, so a MakeRGBColor that could not run in a constant
    // expression would stop the build and not merely fail a test.
    static_assert(kGrey.red == 128 * 257, "a colour constant must be a compile-time constant");
    EXPECT_EQ(RGBColorGreen8(kGrey), 128u) << "a constant colour reads back a different component";
}

TEST(ColorPacking, EveryEightBitComponentReadsBackUnchanged) {
    for (uint32_t component = 0; component <= 255; ++component) {
        SCOPED_TRACE("component " + std::to_string(component));
        // The three channels follow different patterns, so a read-back from the wrong one is
        // noticed. As 7 is odd, its multiples modulo 256 take blue through all 256 values too.
        const RGBColor color = MakeRGBColor(component, 255 - component, (component * 7) % 256);
        EXPECT_EQ(RGBColorRed8(color), component) << "red does not read back as it was made";
        EXPECT_EQ(RGBColorGreen8(color), 255 - component) << "green does not read back as it was made";
        EXPECT_EQ(RGBColorBlue8(color), (component * 7) % 256) << "blue does not read back as it was made";
    }
}

TEST(ColorPacking, ReadBackRoundsSixteenBitChannelsDown) {
    struct Row {
        uint16_t channel;
        uint32_t eightBit;
    };
    // These values tell a division by 257 from a shift by 8 bits: 256 must give 0 where a shift
    // gives 1, and 513 must give 1 where a shift gives 2.
    const Row kRows[] = {{0xFFFF, 255}, {256, 0}, {257, 1}, {513, 1}, {514, 2}, {0, 0}};
    for (const Row& row : kRows) {
        SCOPED_TRACE("channel " + std::to_string(row.channel));
        const RGBColor color{row.channel, row.channel, row.channel};
        EXPECT_EQ(RGBColorRed8(color), row.eightBit) << "red read-back is not the channel / 257 rounded down";
        EXPECT_EQ(RGBColorGreen8(color), row.eightBit) << "green read-back is not the channel / 257 rounded down";
        EXPECT_EQ(RGBColorBlue8(color), row.eightBit) << "blue read-back is not the channel / 257 rounded down";
    }
}

TEST(ColorPacking, PackedValueLosesItsTopSixteenBits) {
    // The top 16 bits, 0xABCD, belong to no channel and must be gone when the colour is packed
    // again.
    const RGBColor color = PackedColorToRGB(0xABCD'0003'0002'0001ull);
    EXPECT_EQ(color.red, 1) << "red not taken from bits 0-15";
    EXPECT_EQ(color.green, 2) << "green not taken from bits 16-31";
    EXPECT_EQ(color.blue, 3) << "blue not taken from bits 32-47";
    EXPECT_EQ(RGBColorToPacked(color), 0x0003'0002'0001ull) << "bits 48-63 survived the round trip";
}

// Restores the ramp's base colour after a test that changes it.
class GreyRampTable : public testing::Test {
protected:
    void SetUp() override {
        savedBase_ = gGreyRampBaseColor;
        // Marks the whole table first, so an entry that the ramp code leaves alone can be told
        // from one it wrote.
        for (ColorTableEntry& entry : table_) {
            entry = ColorTableEntry{0xEEEE, kSentinel};
        }
    }
    // TearDown also runs after a failed test, so a changed base colour cannot reach the next one.
    void TearDown() override { gGreyRampBaseColor = savedBase_; }

    static constexpr RGBColor kSentinel{0x1111, 0x2222, 0x3333};
    ColorTableEntry table_[kColorTableEntryCount];
    RGBColor savedBase_{};
};

TEST_F(GreyRampTable, FadesTheBaseColourAndLeavesBothEndsAlone) {
    gGreyRampBaseColor = RGBColor{0xFFFF, 0x8000, 0x0100};
    MakeGreyRampColorTable(table_);
    for (int i = 0; i < kColorTableEntryCount; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(table_[i].value, i) << "an entry's value is not its index";
        // Entries outside 31 to 239 must keep the fixture's mark in their colour, although their
        // value field is still set to the index.
        RGBColor expected = kSentinel;
        if (i == 31) {
            // Entry 31 is a fixed light grey that does not depend on the base colour.
            expected = RGBColor{0xC0C0, 0xC0C0, 0xC0C0};
        } else if (i >= 32 && i <= 239) {
            // The scale falls by one per entry, from 287 - 32 = 255 to 287 - 239 = 48. Multiplying
            // before dividing keeps the precision: 65535 * 48 / 255 = 12336 for the last red.
            const uint32_t scale = 287 - i;
            expected = RGBColor{static_cast<uint16_t>(0xFFFFu * scale / 255), static_cast<uint16_t>(0x8000u * scale / 255),
                                static_cast<uint16_t>(0x0100u * scale / 255)};
        }
        EXPECT_EQ(RGBColorToPacked(table_[i].rgb), RGBColorToPacked(expected)) << "wrong colour in the ramp";
    }
    EXPECT_EQ(RGBColorToPacked(table_[32].rgb), RGBColorToPacked(gGreyRampBaseColor))
        << "the ramp does not start at the full base colour";
    EXPECT_EQ(table_[239].rgb.red, 0xFFFF * 48 / 255) << "the ramp does not end at 48/255 of the base colour";
}

TEST_F(GreyRampTable, DefaultBaseMakesAGreyRamp) {
    // The base colour is not set here, so this reads the global as it stands and relies on the
    // other test having restored it.
    MakeGreyRampColorTable(table_);
    for (int i = 32; i <= 239; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const RGBColor color = table_[i].rgb;
        EXPECT_TRUE(color.red == color.green && color.green == color.blue) << "a ramp entry is not grey";
        // Entry 32 is skipped because the entry before it is the fixed grey and not part of the
        // ramp.
        if (i > 32) {
            EXPECT_LT(color.red, table_[i - 1].rgb.red) << "the ramp does not darken towards its end";
        }
    }
}

}  // namespace
