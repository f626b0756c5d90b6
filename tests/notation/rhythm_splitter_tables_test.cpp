// The rhythm splitter's tables: units per whole note and per bar for every supported metre, the metre
// levels' division counts, empty tables for metres without a beat rule, value-list appends and
// capacities, the rebuild rule of Update, and the written spellings of notes and rests in 4/4, 3/4 and
// 6/8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/score/note_value_list.h"
#include "notation/score/rhythm_splitter.h"

namespace {

// Checks how a metre is turned into units, levels and written note and rest values. The splitter
// is one shared instance: Built sets its metre and returns that same object, so a reference taken
// earlier sees the tables of the metre set last. The fixture releases the instance around each
// test, which keeps one test's metre and level count out of the next. Spellings are compared as
// text through SplitSpelling, while the list tests fill their own lists and need no metre.
class RhythmSplitterTables : public ::testing::Test {
protected:
    // Released before the test as well as after it, because other tests in the process may have
    // left an instance behind and the Update test needs one that is still stale.
    void SetUp() override { RhythmSplitter::Release(); }
    void TearDown() override { RhythmSplitter::Release(); }

    static RhythmSplitter& Built(uint32_t numerator, uint32_t denominator) {
        RhythmSplitter& splitter = RhythmSplitter::Instance();
        // Setting the metre also builds the tables, so callers can read units and levels straight
        // away without calling Update.
        splitter.SetTimeSig(TimeSig(numerator, denominator));
        return splitter;
    }
};

// A list as "code.dots" words, e.g. "5.0 3.0" for a quarter tied to a sixteenth.
template <typename List>
std::string SplitSpelling(const List& list) {
    // The codes rise by one as the length doubles: 3 is a sixteenth, 4 an eighth, 5 a quarter, 6 a
    // half and 7 a whole. An empty list gives an empty string.
    std::string text;
    for (uint32_t k = 0; k < list.Count(); ++k) {
        if (!text.empty()) text += " ";
        text += std::to_string(list.At(k).code) + "." + std::to_string(list.At(k).dots);
    }
    return text;
}

}  // namespace

TEST_F(RhythmSplitterTables, UnitsForEverySupportedMetre) {
    // Numerator, denominator, units per whole note and units per bar. The last follows from the
    // others as w * n / d: 3/4 gives 32 * 3 / 4 = 24, and 9/2 gives 8 * 9 / 2 = 36.
    struct Row {
        uint32_t n, d, w, b;
    };
    const Row rows[] = {{2, 2, 16, 16}, {3, 2, 16, 24},  {4, 2, 8, 16},  {6, 2, 8, 24},  {9, 2, 8, 36},
                        {12, 2, 4, 24}, {2, 4, 32, 16},  {3, 4, 32, 24}, {4, 4, 16, 16}, {6, 4, 16, 24},
                        {9, 4, 16, 36}, {12, 4, 8, 24},  {2, 8, 32, 8},  {3, 8, 32, 12}, {4, 8, 32, 16},
                        {6, 8, 32, 24}, {9, 8, 32, 36},  {12, 8, 16, 24}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.n << "/" << row.d);
        const RhythmSplitter& splitter = Built(row.n, row.d);
        EXPECT_EQ(splitter.UnitsPerWhole(), row.w) << "wrong units per whole note";
        EXPECT_EQ(splitter.UnitsPerBar(), row.b) << "wrong units per bar";
        // Every duration of a bar is written exactly by its note values.
        RhythmSplitter& mutableSplitter = RhythmSplitter::Instance();
        // Starts at 1, since a length of 0 has nothing to spell, and includes the full bar. The
        // check adds the values back up, so it proves the total but not which spelling was chosen;
        // later tests pin that.
        for (uint32_t u = 1; u <= row.b; ++u) {
            EXPECT_TRUE(mutableSplitter.NoteValuesMatch(u, mutableSplitter.NoteValuesFor(u)))
                << "the note values of " << u << " units do not add up";
        }
    }
}

TEST_F(RhythmSplitterTables, LevelDivisionCountsFollowTheMetre) {
    struct Row {
        uint32_t n, d;
        std::vector<size_t> counts;
    };
    // Each count says into how many parts a level cuts the bar. 3/4 splits into 3 beats and then
    // halves, while 6/8 splits into 2 beats, then 6 eighths, then halves.
    const Row rows[] = {{4, 4, {1, 2, 4, 8, 16}}, {3, 4, {1, 3, 6, 12, 24}}, {6, 8, {1, 2, 6, 12, 24}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.n << "/" << row.d);
        const MetreLevels& levels = Built(row.n, row.d).Levels();
        // Asserted because the loop below indexes the expected counts by level, and a longer level
        // list would read past them.
        ASSERT_EQ(levels.count, row.counts.size());
        for (uint32_t i = 0; i < levels.count; ++i) {
            EXPECT_EQ(levels.levels[i].divisions.size(), row.counts[i]) << "level " << i << " has the wrong divisions";
            EXPECT_EQ(levels.levels[i].unit, levels.levels[i].length);
            // Each level names the length of the next finer one, forming a chain that ends with 0
            // at the last level.
            EXPECT_EQ(levels.levels[i].finerUnit, i + 1 < levels.count ? levels.levels[i + 1].length : 0u);
        }
    }
    // With 32 units to the whole note a quarter is 8 units, so a dotted quarter is 8 + 4 = 12,
    // half of the 24-unit bar.
    EXPECT_EQ(Built(6, 8).Levels().beat.length, 12u) << "the 6/8 beat is a dotted quarter of 12 units";
    EXPECT_EQ(Built(4, 4).Levels().beat.divisions.size(), 4u) << "4/4 has four beats";

    // These bars have just 8 and 12 units, too few for the finest level to get a length. Spelling
    // must still work, giving a quarter for 2/8 and a dotted quarter for 3/8.
    for (const uint32_t n : {2u, 3u}) {
        const MetreLevels& levels = Built(n, 8).Levels();
        EXPECT_EQ(levels.levels[levels.count - 1].length, 0u) << n << "/8's finest level has no length";
        RhythmSplitter& splitter = RhythmSplitter::Instance();
        EXPECT_EQ(SplitSpelling(splitter.NoteValuesFor(splitter.UnitsPerBar())), n == 2 ? "5.0" : "5.1")
            << "a full " << n << "/8 bar is written wrong";
    }
}

TEST_F(RhythmSplitterTables, NumeratorsWithoutMetreGiveEmptyTables) {
    for (const uint32_t n : {5u, 7u}) {
        // With 0 units per bar there is no bar length to divide by, so every lookup has to yield
        // an empty list, for length 0 as well as for 4.
        RhythmSplitter& splitter = Built(n, 4);
        EXPECT_EQ(splitter.UnitsPerWhole(), 0u);
        EXPECT_EQ(splitter.UnitsPerBar(), 0u);
        EXPECT_EQ(splitter.NoteValuesFor(0).Count(), 0u);
        EXPECT_EQ(splitter.NoteValuesFor(4).Count(), 0u) << "an unsupported metre spelled a duration";
        EXPECT_EQ(splitter.RestValuesFor(4).Count(), 0u) << "an unsupported metre spelled a rest";
    }
}

TEST_F(RhythmSplitterTables, AppendsRefuseOddDenominatorsAndStopAtCapacity) {
    NoteValueList notes;
    // 0 and 3 are not powers of two. 256 is one, yet it is refused too, so the check also has an
    // upper bound.
    for (const int32_t bad : {0, 3, 256}) {
        EXPECT_FALSE(notes.AddValue(bad)) << "denominator " << bad << " was accepted";
    }
    EXPECT_EQ(notes.Count(), 0u) << "a refused value changed the list";
    // Index 5 lies beyond Count, which is 0 here. Entries past the count can be read and hold the
    // list's default.
    EXPECT_EQ(notes.At(5).furtherWord, 2u) << "a cleared note list gives every entry the word 2";
    // The arguments are a count, its denominator and the dots: 6/16 is 4/16 plus half of that
    // again, a quarter with one dot.
    EXPECT_TRUE(notes.AddDotted(6, 16, 1));
    EXPECT_EQ(SplitSpelling(notes), "5.1") << "six sixteenths are a dotted quarter";
    // A true result does not mean that something was appended, as the count of 1 checked below
    // shows. A caller that needs to know must compare counts. Four dots, by contrast, are refused
    // outright.
    EXPECT_TRUE(notes.AddDotted(1, 16, 1)) << "a dotted length that gives no value still reports success";
    EXPECT_FALSE(notes.AddDotted(6, 16, 4));
    EXPECT_EQ(notes.Count(), 1u);

    // Counts from 1 because the dotted quarter already takes one place, so the list is exactly
    // full afterwards.
    for (uint32_t k = 1; k < kNotationEntriesA; ++k) ASSERT_TRUE(notes.AddValue(8));
    EXPECT_FALSE(notes.AddValue(8)) << "the 65th note value was written past the list";
    EXPECT_EQ(notes.Count(), kNotationEntriesA);
    RestValueList rests;
    for (uint32_t k = 0; k < kNotationEntriesB; ++k) ASSERT_TRUE(rests.AddValue(4));
    // Appends a full list to itself, so source and target are the same object. The count must stay
    // at 16, and the total of 16 quarters at 4 whole notes.
    rests.Append(rests);
    EXPECT_EQ(rests.Count(), kNotationEntriesB) << "appending past 16 rest values overran the list";
    EXPECT_EQ(rests.At(0).furtherWord, 0u) << "rest lists have no default word";
    EXPECT_DOUBLE_EQ(rests.TotalWholeNotes(), 4.0);
}

TEST_F(RhythmSplitterTables, UpdateRebuildsOnlyWhenStaleOrGrown) {
    RhythmSplitter& splitter = RhythmSplitter::Instance();
    EXPECT_TRUE(splitter.IsStale());
    EXPECT_EQ(splitter.LevelCount(), 4);
    splitter.Update(TimeSig(4, 4), 4);
    EXPECT_FALSE(splitter.IsStale());
    EXPECT_EQ(splitter.UnitsPerBar(), 16u);
    // A different metre alone does not trigger a rebuild: the tables are not stale and 2 levels
    // are fewer than the 4 held, so 3/4 is ignored and the bar stays at 16 units.
    splitter.Update(TimeSig(3, 4), 2);
    EXPECT_EQ(splitter.UnitsPerBar(), 16u) << "a smaller level count on fresh tables rebuilt them";
    EXPECT_EQ(splitter.LevelCount(), 4) << "the level count went down";
    // Five levels exceed the four held, so the tables are rebuilt, and this time with the metre
    // passed in.
    splitter.Update(TimeSig(3, 4), 5);
    EXPECT_EQ(splitter.LevelCount(), 5);
    EXPECT_EQ(splitter.UnitsPerBar(), 24u) << "a larger level count did not rebuild";
}

TEST_F(RhythmSplitterTables, SpellingsInFourFour) {
    RhythmSplitter& splitter = Built(4, 4);
    // One unit is a sixteenth here. 7 = 4 + 2 + 1 is a quarter with two dots, while 5 = 4 + 1 fits
    // no dotted value and becomes a quarter tied to a sixteenth. 20 passes the 16-unit bar, so it
    // takes a whole note plus a quarter.
    const std::pair<uint32_t, const char*> notes[] = {
        {5, "5.0 3.0"},  {6, "5.1"},     {7, "5.2"},     {9, "6.0 3.0"},  {10, "6.0 4.0"}, {11, "6.0 4.1"},
        {12, "6.1"},     {13, "6.1 3.0"}, {14, "6.2"},   {15, "6.3"},     {16, "7.0"},     {20, "7.0 5.0"}};
    for (const auto& [units, spelled] : notes) {
        EXPECT_EQ(SplitSpelling(splitter.NoteValuesFor(units)), spelled) << units << " sixteenths as notes";
    }
    // The same 7 units that notes write as one double-dotted quarter become three rests of 4, 2
    // and 1 units.
    EXPECT_EQ(SplitSpelling(splitter.RestValuesFor(7)), "5.0 4.0 3.0") << "simple-metre rests are never dotted";
    EXPECT_EQ(SplitSpelling(splitter.RestValuesFor(9)), "6.0 3.0");
    EXPECT_EQ(SplitSpelling(splitter.FullBarRestValues()), "7.0");
    // 40 = 16 + 16 + 8.
    EXPECT_EQ(splitter.NoteValuesFor(40).Count(), 0u + 2 + 1) << "two and a half bars: two wholes and a half";
}

TEST_F(RhythmSplitterTables, FullBarsOfThreeFourAndSixEight) {
    RhythmSplitter& threeFour = Built(3, 4);
    // With 32 units to the whole note, the 24-unit bar is a half (16) plus its dot (8).
    EXPECT_EQ(SplitSpelling(threeFour.FullBarNoteValues()), "6.1") << "a 3/4 bar of notes is a dotted half";
    EXPECT_EQ(SplitSpelling(threeFour.FullBarRestValues()), "7.0") << "a 3/4 bar of rests is a whole rest";
    EXPECT_EQ(SplitSpelling(threeFour.RestValuesFor(48)), "7.0 7.0") << "two 3/4 bars of rest are two whole rests";
    // Taken literally a whole rest would be 32 units. The match has to accept it for 24, because
    // in this metre it stands for one full bar.
    EXPECT_TRUE(threeFour.RestValuesMatch(24, threeFour.FullBarRestValues()));

    RhythmSplitter& sixEight = Built(6, 8);
    EXPECT_EQ(SplitSpelling(sixEight.FullBarRestValues()), "6.1") << "a full 6/8 bar of rest is a dotted half";
    EXPECT_EQ(SplitSpelling(sixEight.RestValuesFor(12)), "5.1") << "compound rests may be dotted";
    EXPECT_EQ(sixEight.Levels().beat.length, 12u);
}
