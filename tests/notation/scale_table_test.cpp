// The built-in scales without a track: names of a scale on a key, in-scale masks, snapping and stepping
// pitches to a scale, the minor test, and stored values outside the tables reading as the chromatic
// scale on C.
#include <gtest/gtest.h>

#include <string>

#include "document/timing/musical_scales.h"

namespace {

// Checks the scale functions that need no track, working from plain scale and key numbers.
// ScaleMaskForScale fills twelve entries, one per pitch class counted from C whatever the key, and
// the neighbour, snap and step functions take such a mask instead of a scale and key. A mask
// therefore has to be filled before any of them is called. Expected values come in small tables,
// so a new case is usually just one more row.
std::u16string NameOf(uint32_t scale, uint32_t key) {
    char16_t buffer[64];
    ScaleName(buffer, 64, scale, key);
    return buffer;
}

// Copies character by character, which is enough for the plain ASCII names used in the trace
// messages.
std::string NarrowText(const std::u16string& text) { return std::string(text.begin(), text.end()); }

}  // namespace

TEST(ScaleTable, NamesASpellTheKeyAsTheScaleKindWants) {
    struct Row {
        uint32_t scale, key;
        const char16_t* name;
    };
    // The spelling depends on the kind of scale as well as the key: key 3 is Eb in the major scale
    // but D#/Eb in the melodic minor. Modes, whole tone and blues put the key after the name, and
    // the chromatic scale leaves it out.
    const Row kRows[] = {
        {0, 5, u"Chromatic"},           {1, 1, u"C#/Db Major"},         {1, 3, u"Eb Major"},
        {2, 8, u"G# Harmonic Minor"},   {4, 9, u"A Natural Minor"},     {3, 3, u"D#/Eb Melodic Minor"},
        {16, 3, u"D#/Eb Minor Pentatonic"}, {15, 6, u"F#/Gb Major Pentatonic"}, {9, 2, u"Dorian Mode on D"},
        {17, 6, u"Whole Tone on F#/Gb"}, {5, 10, u"Hexatonic Blues on A#/Bb"}, {14, 11, u"Locrian Mode on B"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(NarrowText(row.name));
        EXPECT_EQ(NameOf(row.scale, row.key), row.name) << "the scale label is spelled wrongly";
    }
    // Room for five characters and the terminator, which is exactly the key's part of the full
    // name C#/Db Major.
    char16_t small[6];
    ScaleName(small, 6, 1, 1);
    EXPECT_EQ(std::u16string(small), u"C#/Db") << "a short buffer was overrun or not terminated";
}

TEST(ScaleTable, MasksMarkTheScaleDegreesOnTheKey) {
    uint8_t mask[12];
    ScaleMaskForScale(mask, 1, 0);
    const uint8_t cMajor[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(mask[i], cMajor[i]) << "C major mask wrong at pitch class " << i;
    ScaleMaskForScale(mask, 16, 9);  // A minor pentatonic: A C D E G
    // Indexed from C and not from the key, so the tonic A sits at index 9 and the first entry
    // stands for C.
    const uint8_t aPentatonic[12] = {1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(mask[i], aPentatonic[i]) << "A minor pentatonic wrong at " << i;
    ScaleMaskForScale(mask, 3, 0);
    int degrees = 0;
    for (uint8_t m : mask) degrees += m;
    // Five degrees are common to both forms. The raised and the lowered sixth and seventh add four
    // more.
    EXPECT_EQ(degrees, 9) << "the melodic minor must carry both its forms";
}

TEST(ScaleTable, ValuesOutsideTheTablesReadAsChromaticOnC) {
    uint8_t mask[12];
    ScaleMaskForScale(mask, 400, 99);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(mask[i], 1) << "an unknown scale must read as chromatic";
    // 18 and 12 are the first values past the ends, as scales run from 0 to 17 and keys from 0 to
    // 11.
    EXPECT_EQ(NameOf(18, 3), u"Chromatic") << "an unknown scale index must not read past the table";
    EXPECT_EQ(NameOf(1, 12), u"C Major") << "an unknown key must read as C";
    EXPECT_EQ(MajorKeySignature(40), 0) << "an unknown key must have no accidentals";
}

TEST(ScaleTable, SnapGoesToTheNearerNeighbourAndTiesGoDown) {
    uint8_t mask[12];
    ScaleMaskForScale(mask, 1, 0);
    struct Row {
        float pitch;
        int32_t snapped, lower, upper;
    };
    // The lower neighbour may be the pitch itself, while the upper one lies strictly above: 60
    // gives 60 and 62. 61 is equally far from both and goes down, 61.5 is nearer to 62, and a
    // pitch below 0 yields 0 throughout.
    const Row kRows[] = {{61.0f, 60, 60, 62}, {61.5f, 62, 60, 62}, {60.0f, 60, 60, 62},
                         {0.3f, 0, 0, 2},     {126.5f, 127, 125, 127}, {-3.0f, 0, 0, 0}};
    for (const Row& row : kRows) {
        SCOPED_TRACE("pitch " + std::to_string(row.pitch));
        // Starts at -1, which no row expects, so an output that was never written would show.
        int32_t lower = -1, upper = -1;
        ScaleNeighbours(mask, &lower, &upper, row.pitch);
        EXPECT_EQ(lower, row.lower) << "wrong in-scale pitch below";
        EXPECT_EQ(upper, row.upper) << "wrong in-scale pitch above";
        EXPECT_EQ(SnapPitchToScale(mask, row.pitch), row.snapped) << "snapped to the wrong pitch";
    }
}

TEST(ScaleTable, StepsReachTheNextInScalePitch) {
    uint8_t cMajor[12];
    ScaleMaskForScale(cMajor, 1, 0);
    uint8_t wholeTone[12];
    ScaleMaskForScale(wholeTone, 17, 1);  // C# D# F G A B
    uint8_t pentatonic[12];
    ScaleMaskForScale(pentatonic, 15, 2);  // D E F# A B: nothing on C or C#
    struct Row {
        const char* name;
        const uint8_t* mask;
        int32_t pitch, step, result;
    };
    // The result is a distance from the starting pitch, and the search goes on in the direction of
    // the step. 120 + 6 = 126 is not in the scale, so it moves up to 127 and gives 7. 13 - 12 = 1
    // finds neither C# nor C and stops at 0, giving -13. Targets outside 0 to 127, such as 126 +
    // 2, keep the step unchanged.
    const Row kRows[] = {
        {"E up to F", cMajor, 64, 1, 1},     {"C down to B", cMajor, 60, -1, -1}, {"F# up to G", cMajor, 66, 1, 1},
        {"near the top", cMajor, 126, 2, 2}, {"C# down", cMajor, 61, -1, -1},    {"below 1", cMajor, 1, -3, -3},
        {"falls to pitch 0", pentatonic, 13, -12, -13}, {"up to 127", wholeTone, 120, 6, 7},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ScaleStepPitch(row.mask, row.pitch, row.step), row.result) << "wrong step to the scale";
    }
}

TEST(ScaleTable, MinorScalesAreThoseWithAMinorThird) {
    const int32_t kMinor[] = {2, 3, 4, 5, 6, 7, 9, 10, 13, 14, 16};
    // Runs past both ends of the table, so negative numbers and those from 18 up must come out as
    // not minor.
    for (int32_t scale = -2; scale < 20; ++scale) {
        bool expected = false;
        for (int32_t m : kMinor) expected = expected || m == scale;
        EXPECT_EQ(IsMinorScale(scale), expected ? 1 : 0) << "scale " << scale << " told minor wrongly";
    }
}
