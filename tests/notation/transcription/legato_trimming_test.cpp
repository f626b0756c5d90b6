// Legato trimming and the order of chord-item groups: the tolerances of a bar in simple and compound
// metre (and a denominator of 0), the trimmed pair, the notes never trimmed, the turn of the line that
// keeps a note whole, and the group order's tie-breaks.
#include <gtest/gtest.h>

#include <vector>

#include "notation/transcription/legato_trimming.h"
#include "transcription_fixture.h"

namespace {

using LegatoTrimming = TranscriptionFixture;

// The beat of 4/4 is a quarter of the bar, but 6/8 has two beats, so 3 s gives 1.5 s. The near
// start is a sixth of the beat in the simple metre and a quarter in the compound one (1.5 / 4 =
// 0.375). The far start and the overlap limit are 7/8 of the beat. A denominator of 0 leaves the
// beat intact and only makes the 32nd zero.
TEST_F(LegatoTrimming, TolerancesFollowTheMetre) {
    struct Row {
        const char* name;
        uint32_t numerator;
        uint32_t denominator;
        float barLength;
        float expected[5];  // beat, near start, far start, overlap limit, 32nd
    };
    const Row rows[] = {
        {"4/4, 2 s", 4, 4, 2.0f, {0.5f, 0.5f / 6.0f, 0.4375f, 0.4375f, 0.0625f}},
        {"6/8, 3 s", 6, 8, 3.0f, {1.5f, 0.375f, 1.3125f, 1.3125f, 0.125f}},
        {"4/0, 2 s: no 32nd", 4, 0, 2.0f, {0.5f, 0.5f / 6.0f, 0.4375f, 0.4375f, 0.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float out[5];
        EXPECT_EQ(LegatoTolerances(TimeSig(row.numerator, row.denominator), out, row.barLength), row.numerator);
        for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(out[k], row.expected[k]) << "tolerance " << k << " is wrong";
    }
}

// A trimmed note ends where the later note starts. The limits here are 0.083 s for starting
// together and 0.4375 s for the overlap. The short later note lasts 0.25 s, so an overlap of 0.2 s
// exceeds three quarters of it, 0.1875 s. In the last two rows only the third pitch differs: 60,
// 64, 62 turns back, while 60, 64, 66 keeps rising.
TEST_F(LegatoTrimming, WhichOverlapsAreTrimmed) {
    struct Row {
        const char* name;
        std::vector<EngineNote> notes;
        float firstEnd;  // note 0's notation end afterwards
    };
    // 4/4 with bars of 2 s: a beat is 0.5 s.
    const Row rows[] = {
        {"a later note overlapped by 0.2 s: trimmed", {{0.0f, 1.2f, 60}, {1.0f, 2.0f, 62}}, 1.0f},
        {"a later note ending with the first: kept", {{0.0f, 2.0f, 60}, {1.0f, 2.05f, 62}}, 2.0f},
        {"a later note inside the first: kept", {{0.0f, 2.0f, 60}, {1.0f, 1.5f, 62}}, 2.0f},
        {"a note starting with the first (a chord): kept", {{0.0f, 1.2f, 60}, {0.05f, 2.0f, 64}}, 1.2f},
        {"an overlap over 7/8 of a beat: kept", {{0.0f, 1.5f, 60}, {1.0f, 2.5f, 62}}, 1.5f},
        {"an overlap over 3/4 of a later short note: kept", {{0.0f, 1.2f, 60}, {1.0f, 1.25f, 62}}, 1.2f},
        {"a turn of the line inside the later note: kept",
         {{0.0f, 1.3f, 60}, {1.0f, 2.0f, 64}, {1.4f, 1.8f, 62}},
         1.3f},
        {"the same line without the turn: trimmed", {{0.0f, 1.3f, 60}, {1.0f, 2.0f, 64}, {1.4f, 1.8f, 66}}, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        MakeTrack(row.notes, {2.0f, 4.0f});
        TrimLegatoOverlaps(-1);
        EXPECT_FLOAT_EQ(Note(0).sortedEnd, row.firstEnd) << "the first note's notation end is wrong";
    }
}

// Each case uses a pair overlapping by 0.2 s, which is trimmed in an ordinary bar, so an unchanged
// end comes from the missing bar lines or the left-out note alone.
TEST_F(LegatoTrimming, NotesOutsideTheScoreAndTracksWithoutBarsAreLeftAlone) {
    MakeTrack({{0.0f, 1.2f, 60}, {1.0f, 2.0f, 62}});
    TrimLegatoOverlaps(-1);
    EXPECT_FLOAT_EQ(Note(0).sortedEnd, 1.2f) << "a track without bar lines was trimmed";

    ResetTable();
    MakeTrack({{0.0f, 1.2f, 60}, {1.0f, 2.0f, 62}}, {2.0f});
    Note(1).notationCountA = kNotationNone;
    TrimLegatoOverlaps(-1);
    EXPECT_FLOAT_EQ(Note(0).sortedEnd, 1.2f) << "a note left out of the score trimmed another";

    ResetTable();
    // Both notes lie past the only bar line: the last bar's length still measures them.
    MakeTrack({{3.0f, 4.2f, 60}, {4.0f, 5.0f, 62}}, {2.0f});
    TrimLegatoOverlaps(-1);
    EXPECT_FLOAT_EQ(Note(0).sortedEnd, 4.0f) << "a note past the last bar line was not measured by the last bar";
}

TEST_F(LegatoTrimming, GroupOrderBreaksTiesByStartsEndsThenAddresses) {
    MakeTrack({{0, 1, 60}, {0, 1, 64}, {0, 2, 67}, {1, 2, 72}, {0, 1, 48}});
    // Both pointers are kept because the last tie-break compares the item objects themselves, not
    // the notes in them.
    TrackNoteIndexSet* a = Item({0});
    TrackNoteIndexSet* b = Item({1});
    const ItemGroup pair1 = {a, Item({4})};
    const ItemGroup pair2 = {b, Item({4})};
    const ItemGroup longer = {a, Item({2})};
    const ItemGroup later = {Item({3}), Item({4})};
    const ItemGroup three = {Item({0}), Item({1}), Item({4})};

    EXPECT_TRUE(ItemGroupLess(three, pair1)) << "a group with more items did not come first";
    EXPECT_FALSE(ItemGroupLess(pair1, three)) << "a group with fewer items came first";
    EXPECT_TRUE(ItemGroupLess(pair1, later)) << "the group with the earlier starts did not come first";
    EXPECT_TRUE(ItemGroupLess(pair1, longer)) << "the group with the earlier ends did not come first";
    // Exactly one direction must hold. If neither did, an ordered container would take two
    // different groups for the same one.
    EXPECT_NE(ItemGroupLess(pair1, pair2), ItemGroupLess(pair2, pair1))
        << "equal groups of different items were not ordered by address";
    // Which item has the lower address can change from run to run, so the expected answer is
    // computed from the pointers.
    EXPECT_EQ(ItemGroupLess(pair1, pair2), a < b) << "equal groups were not ordered by their items' addresses";
    EXPECT_FALSE(ItemGroupLess(pair1, pair1)) << "a group came before itself";
}

}  // namespace
