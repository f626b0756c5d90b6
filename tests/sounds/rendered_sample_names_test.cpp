// Rendered sample file names: which names parse, and the names, pitches, slot blocks and setting read
// from them.
#include <gtest/gtest.h>

#include <string>

#include "platform/system_string.h"
#include "app/fepper/rendered_samples.h"

namespace {

// Passes literal paths to the rendered-sample name parser and checks its verdict and the fields it
// hands back. One good name is read into all four outputs, then a table of good and bad names is
// parsed with null outputs and compared with the plain yes-or-no query. A last test overfills the
// plug-in field. The tests share no state, and no file is opened by them.
TEST(RenderedSampleNames, ReadsEveryFieldOfAGoodName) {
    char16_t plugin[kRenderedSampleNameUnits];
    char16_t instrument[kRenderedSampleNameUnits];
    RenderedSampleNumbers numbers{};
    uint16_t setting = 0;
    ASSERT_TRUE(DLParseRenderedSampleName(u"/home/u/Quendal Shared/#Synth#.Pad.36.60.12.5.ff00.wav", plugin,
                                          instrument, &numbers, &setting));
    EXPECT_EQ(std::u16string(plugin), u"#Synth#") << "the plug-in field lost its '#' characters";
    EXPECT_EQ(std::u16string(instrument), u"Pad");
    EXPECT_EQ(numbers.lowestPitch, 36);
    EXPECT_EQ(numbers.highestPitch, 60);
    EXPECT_EQ(numbers.pitchStep, 12);
    EXPECT_EQ(numbers.slotBlocks, 5);
    EXPECT_EQ(setting, 0xFF00);
}

TEST(RenderedSampleNames, RefusesMissingFieldsAndNumbersOutOfRange) {
    // The numeric rows stand on both sides of a limit: pitch 127 passes and 128 fails, 65535 slot
    // blocks pass and 65536 fail, hexadecimal ffff passes and 10000 fails. Zero is refused for the
    // lowest pitch, the step and the blocks, but is a valid setting.
    const struct {
        const char16_t* path;
        bool parses;
    } rows[] = {
        {u"#Synth#.Pad.36.60.12.5.ff00.wav", true},
        {u"#Synth#.Pad.1.127.127.65535.ffff.wav", true},
        {u"#Synth#.Pad.36.60.12.5.0.wav", true},
        {u"#Synth#.Pad.36.60.12.5.FF00.wav", true},
        {u"#Synth#.Pad.36.60.12.5.10000.wav", false},
        {u"#Synth#.Pad.0.60.12.5.ff00.wav", false},
        {u"#Synth#.Pad.36.128.12.5.ff00.wav", false},
        {u"#Synth#.Pad.36.60.0.5.ff00.wav", false},
        {u"#Synth#.Pad.36.60.12.0.ff00.wav", false},
        {u"#Synth#.Pad.36.60.12.65536.ff00.wav", false},
        {u"#Synth#.Pad.36.60.12.5.wav", false},
        {u"#Synth#.Pad.3x.60.12.5.ff00.wav", false},
        {u"#Synth#.Pad.36.60.12.5.fg.wav", false},
        {u"Synth.Pad.36.60.12.5.ff00.wav", true},
        {u"song.wav", false},
        {u"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.path));
        // All outputs are optional, so null pointers must leave the verdict unchanged.
        EXPECT_EQ(DLParseRenderedSampleName(row.path, nullptr, nullptr, nullptr, nullptr), row.parses);
        EXPECT_EQ(DLIsRenderedSampleName(row.path), row.parses);
    }
}

TEST(RenderedSampleNames, ANameFieldOf128CharactersIsEmptied) {
    // One '#' and 127 letters make 128 characters. The name as a whole still parses, and the
    // instrument after it is read normally.
    const std::u16string path = u"#" + std::u16string(127, u'x') + u".Pad.36.60.12.5.ff00.wav";
    // Filled beforehand so that a buffer the parser never touched cannot pass for an emptied one.
    char16_t plugin[kRenderedSampleNameUnits] = u"left over";
    char16_t instrument[kRenderedSampleNameUnits];
    ASSERT_TRUE(DLParseRenderedSampleName(path.c_str(), plugin, instrument, nullptr, nullptr));
    EXPECT_EQ(std::u16string(plugin), u"") << "an over-long plug-in field was not emptied";
    EXPECT_EQ(std::u16string(instrument), u"Pad");
}

}  // namespace
