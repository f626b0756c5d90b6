// Value texts of effect sliders: the text each type shows at a position, neutral positions showing
// nothing unless asked, note values following the current track's metre, and the slider row's text.
#include <gtest/gtest.h>

#include <string>

#include "document/tracks/track_tempo.h"
#include "storage/project_file_fixture.h"
#include "sounds/effect_value_text.h"

namespace {

// One call and its expected result. The text and the made flag are checked separately because they
// can differ: type 17 at 0.0 makes a text that is empty, while type 6 at its neutral 0.5 makes
// none unless always is set. For type 6, (0.75 - 0.5) * 100 gives the +25 dB of the first row.
struct TextRow {
    uint32_t type;
    uint32_t slider;
    float position;
    bool always;
    const char16_t* text;
    bool made;
};

// In 4/4 with no track, DLNoteValueText counts 4 beats per bar.
const TextRow kRows[] = {
    {6, 0, 0.75f, false, u"+25 dB", true},
    {6, 0, 0.25f, false, u"-25 dB", true},
    {6, 0, 0.5f, true, u"+0 dB", true},
    {6, 0, 0.5f, false, u"", false},
    {7, 0, 1.0f, false, u"200% R", true},
    {7, 0, 0.0f, false, u"200% L", true},
    {33, 0, 1.0f, false, u"100% R", true},
    {10, 0, 0.0f, true, u"\u221E Hz", true},
    {11, 0, 0.0f, true, u"0.0 Hz", true},
    {10, 0, 1.0f, false, u"20.0 Hz", true},
    {11, 0, 1.0f, false, u"10 kHz", true},
    {12, 0, 0.5f, false, u"1/2", true},
    {12, 0, 1.0f, false, u"1/1", true},
    {12, 0, 0.375f, false, u"3/8", true},
    {12, 0, 0.1875f, false, u"3/16", true},
    {12, 1, 0.5f, false, u"x4", true},
    {17, 0, 1.0f, false, u"1/4", true},
    {17, 0, 0.0f, true, u"", true},
    {28, 1, 1.0f, false, u"\u221E:1", true},
    {28, 1, 0.5f, false, u"11.0:1", true},
    {28, 0, 0.5f, false, u"-30 dB", true},
    {18, 0, 0.75f, false, u"x3.0", true},
    {18, 0, 0.25f, false, u"x0.3", true},
    {32, 0, 0.0f, true, u"", true},
    {32, 0, 0.5f, true, u"8", true},
    {0, 0, 0.4f, true, u"", true},
    {0, 0, 0.8f, false, u"+octv", true},
    {0, 1, 0.25f, false, u"-15 dB", true},
    {0, 2, 0.25f, false, u"", true},
    {40, 0, 0.5f, true, u"", false},
    {1, 0, 0.5f, false, u"2.0 st", true},
    {1, 1, 0.5f, false, u"8 Hz", true},
    {8, 0, 0.5f, false, u"0.14 s", true},
    {15, 1, 0.25f, false, u"-25 ct", true},
    {16, 0, 1.0f, false, u"-1 dB", true},
    {19, 0, 0.3f, false, u"#-2", true},
    {19, 1, 1.0f, false, u"1/4", true},
    {22, 0, 0.5f, false, u"C#4", true},
    {25, 0, 0.75f, false, u"+0.50 bt", true},
    {27, 1, 0.5f, false, u"0.50 s", true},
    {34, 0, 0.5f, false, u"1.0\u03C0", true},
    {48, 0, 1.0f, false, u"-30 dB", true},
    {49, 0, 1.0f, false, u"-80 dB", true},
    {51, 0, 0.5f, false, u"250 Hz", true},
    {53, 0, 1.0f, false, u"100%", true},
    {240, 0, 0.3f, false, u"30%", true},
};

}  // namespace

class EffectValueTexts : public ProjectFileFixture {};

TEST_F(EffectValueTexts, EachTypeShowsItsUnit) {
    for (const TextRow& row : kRows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " slider " << row.slider << " at " << row.position);
        char16_t text[kEffectValueTextCapacity];
        // The marker shows whether the buffer was written. A call that makes no text must still
        // leave an empty string, or the comparison below would read the question mark and the
        // uninitialised characters after it.
        text[0] = u'?';
        EXPECT_EQ(DLEffectValueText(row.type, row.slider, text, row.always, row.position), row.made)
            << "whether a text was made";
        EXPECT_EQ(std::u16string(text), row.text) << "the slider shows the wrong text";
    }
}

TEST_F(EffectValueTexts, NoteValuesFollowTheCurrentTracksMetre) {
    const int32_t track = AddEmptyTrack();
    ASSERT_GE(track, 0);
    // The metre is read from the current track, so the track has to be made current before its 3/4
    // can affect the texts.
    DLCurrentTrack = track;
    DLTracks[track].timeSigNumerator = 3;
    DLTracks[track].timeSigDenominator = 4;
    char16_t text[kEffectValueTextCapacity];
    DLNoteValueText(text, 1.0f, 6.0f);
    // One beat of three is a third of the bar; in 4/4 the same position shows 1/4, as type 17 does
    // in the table.
    EXPECT_EQ(std::u16string(text), u"1/3") << "a whole beat in 3/4";
    DLNoteValueText(text, 1.0f / 6.0f, 6.0f);
    // Of six steps, 1/6 is the first and 1.0 the sixth, five halvings apart: 1/3 divided by 32 is
    // 1/96.
    EXPECT_EQ(std::u16string(text), u"1/96") << "the bottom step in 3/4";
}

TEST_F(EffectValueTexts, SliderRowShowsItsValueAlways) {
    PaletteSliderControl control{6, 62, 0.5f, {}};
    // Position 0.5 is neutral for type 6, so this text appears only if the row asks for a text at
    // neutral positions too.
    PaletteSliderUpdateText(&control);
    EXPECT_EQ(std::u16string(control.text), u"+0 dB") << "a neutral slider row shows no value";
    // Control 64 is slider 2, which makes 62, the id used above, slider 0. The id just before it
    // gives 255, which is no usable slider index.
    EXPECT_EQ(PaletteSliderIndexOfControl(64), 2u);
    EXPECT_EQ(PaletteSliderIndexOfControl(61), 255u);
}
