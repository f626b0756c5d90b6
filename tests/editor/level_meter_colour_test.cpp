// The level meters' colours: green, amber and red by level in the normal and compact variants, the two
// blends and black for silence.
#include <gtest/gtest.h>

#include "editor/level_meter_colour.h"

namespace {

// One meter reading and the 8-bit colour it must give; the text names the case when a channel
// differs.
struct ColourCase {
    uint32_t compact;
    float level;
    uint32_t red, green, blue;
    const char* what;
};

TEST(LevelMeterColour, ColoursFollowTheLevelInBothVariants) {
    // The same level can give different colours in the two variants, as 0.7 and 0.9 do. The blends
    // lie between their end colours: at 0.80 red is 231, about 86% of the way from 82 to 255, and
    // at 0.95 green is 116, about 45% of the way from 184 to 32.
    const ColourCase cases[] = {
        {0, 0.0f, 0, 0, 0, "silence is black"},
        {1, 0.0f, 0, 0, 0, "silence is black on a compact meter"},
        {0, 0.5f, 82, 182, 154, "a normal level is green"},
        {1, 0.5f, 82, 182, 154, "a normal level is green on a compact meter"},
        {0, 0.7f, 82, 182, 154, "0.7 is still green"},
        {1, 0.7f, 255, 184, 153, "0.7 is amber on a compact meter"},
        {0, 0.9f, 255, 184, 153, "0.9 is amber"},
        {1, 0.9f, 255, 32, 48, "0.9 is red on a compact meter"},
        {0, 1.0f, 255, 32, 48, "full scale is red"},
        {0, 1.5f, 255, 32, 48, "an overload is red"},
        {0, 0.80f, 231, 183, 153, "0.80 blends green into amber"},
        {0, 0.95f, 255, 116, 106, "0.95 blends amber into red"},
    };
    for (const ColourCase& c : cases) {
        const RGBColor colour = LevelMeterColour(c.compact, c.level);
        // The channels are compared exactly, so a change in rounding shows in the blend rows.
        EXPECT_EQ(RGBColorRed8(colour), c.red) << c.what;
        EXPECT_EQ(RGBColorGreen8(colour), c.green) << c.what;
        EXPECT_EQ(RGBColorBlue8(colour), c.blue) << c.what;
    }
}

}  // namespace
