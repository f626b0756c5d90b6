// Voice link costs and bar lookups of the transcription engine: the interval costs, the one-beat gap
// backwards and forwards, the voice searches with their 5 s horizon, voice 255 and the lower-staff
// refusals, and the bar lookups at the ends of the bar lines.
#include <gtest/gtest.h>

#include <cmath>

#include "notation/transcription/transcription_bar_lookup.h"
#include "notation/transcription/voice_link_costs.h"
#include "transcription_fixture.h"

namespace {

using VoiceLinkCosts = TranscriptionFixture;

// A 4/4 bar of 2 s: one beat is 0.5 s.
constexpr float kBar = 2.0f;

// Up to an octave a step costs its semitones divided by 24, beyond that divided by 12. The cost
// therefore jumps between 12 and 13 semitones, from 0.5 to about 1.083, which makes leaps past an
// octave much dearer.
TEST_F(VoiceLinkCosts, IntervalCostHalvesStepsWithinAnOctave) {
    struct Row {
        int32_t semitones;
        float cost;
    };
    const Row rows[] = {{0, 0.0f}, {12, 0.5f}, {13, 13.0f / 12.0f}, {24, 2.0f}, {7, 7.0f / 24.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.semitones);
        EXPECT_NEAR(IntervalCost(row.semitones), row.cost, 1e-6) << "a pitch step costs the wrong amount";
    }
}

// The two directions treat a gap of exactly one beat, 0.5 s, differently: the backward link needs
// less than a beat, the forward link accepts a whole one. Half a frame is counted into the gap, so
// the fixture's times are shifted by it to land on the limit.
TEST_F(VoiceLinkCosts, AOneBeatGapLinksForwardButNotBackward) {
    const float itemStart = 1.0f - static_cast<float>(kHalfFrame);  // plus half a frame: one beat after 0.5
    // 0: ends one beat before the item; 1: the item (to 1.0); 2: starts one beat after the item's end;
    // 3: ends just under a beat before the item; 4: starts a little more than a beat after its end.
    MakeTrack({{0.0f, 0.5f, 60}, {itemStart, 1.0f, 64}, {1.4921875f, 2.0f, 67}, {0.0f, 0.51f, 72},
               {1.0f + 0.5f, 2.0f, 76}});
    const TrackNoteIndexSet* item = Item({1});
    const TimeSig metre(4, 4);
    EXPECT_EQ(BackLinkCost(0, item, metre, kBar), kNoVoiceLink) << "a gap of a whole beat linked backwards";
    // Note 3 ends at 0.51, which keeps the gap just under 0.5 s. The step from 72 down to 64 costs
    // the same as one up, 8 / 24.
    EXPECT_NEAR(BackLinkCost(3, item, metre, kBar), IntervalCost(8), 1e-6) << "a gap under a beat did not link";
    // Note 2 starts at 1.4921875, 1/128 s before 1.5, and this still counts as one beat. Note 4
    // starts at 1.5 itself and is already too late.
    EXPECT_NEAR(ForwardLinkCost(item, 2, metre, kBar), IntervalCost(3), 1e-6)
        << "a gap of exactly one beat did not link forwards";
    EXPECT_EQ(ForwardLinkCost(item, 4, metre, kBar), kNoVoiceLink) << "a gap over a beat linked forwards";
    // The beat is derived from the bar length, so a bar of length 0 leaves no gap that could link.
    // The same two pairs linked above with a 2 s bar.
    EXPECT_EQ(BackLinkCost(3, item, metre, 0.0f), kNoVoiceLink) << "a bar without length linked backwards";
    EXPECT_EQ(ForwardLinkCost(item, 2, metre, 0.0f), kNoVoiceLink) << "a bar without length linked forwards";
}

// The backward horizon is measured from the item's start and the forward one from its end. Note 0
// ends at 3.9, 6.1 s before 10.0, and note 4 starts at 15.6, 5.1 s after 10.5, so both lie outside
// 5 s.
TEST_F(VoiceLinkCosts, VoiceSearchesFindTheVoiceWithinFiveSeconds) {
    // 0: voice 2, ends 6 s before the item; 1: voice 3 just before it; 2: the item at 10 s;
    // 3: voice 3 right after it; 4: voice 2 more than 5 s after it.
    MakeTrack({{3.0f, 3.9f, 60}, {9.0f, 9.9f, 62}, {10.0f, 10.5f, 64}, {10.5f, 11.0f, 65}, {15.6f, 16.0f, 66}});
    SetVoices({{0, 2}, {1, 3}, {2, kVoiceFree}, {3, 3}, {4, 2}});
    const TrackNoteIndexSet* item = Item({2});
    // Both sets hold the same note indices, one in order of end for the backward search and one in
    // order of start for the forward search. The item itself is in both, but with a free voice it
    // does not match a voice that is asked for.
    const NotesByEnd before = {0, 1, 2, 3, 4};
    const NotesByStart after = {0, 1, 2, 3, 4};
    const TranscribeOptions options;
    const TimeSig metre(4, 4);

    // Note 1 in voice 3 ends 0.1 s before the item, and the step from 62 to 64 costs 2 / 24.
    EXPECT_NEAR(VoiceCostBefore(before, item, 3, kBar, metre, options, 0), IntervalCost(2), 1e-6)
        << "the previous note of the voice was not found";
    EXPECT_EQ(VoiceCostBefore(before, item, 2, kBar, metre, options, 0), kNoVoiceLink)
        << "a note ending more than 5 s before the item was found";
    EXPECT_NEAR(VoiceCostAfter(after, item, 3, kBar, metre, options, 0, 0), IntervalCost(1), 1e-6)
        << "the next note of the voice was not found";
    EXPECT_EQ(VoiceCostAfter(after, item, 2, kBar, metre, options, 0, 0), kNoVoiceLink)
        << "a note starting more than 5 s after the item was found";
    EXPECT_EQ(VoiceCostBefore(before, item, 6, kBar, metre, options, 0), kNoVoiceLink)
        << "a voice with no notes linked";
}

// With voice 255 the search answers whether a lower-staff note adjoins the item, not how far away
// its pitch is. The cost is 0 even for the step of 16 semitones from 48 to 64, and kNoVoiceLink if
// the neighbours are in upper voices. The staff count does not change this.
TEST_F(VoiceLinkCosts, Voice255AsksForAnyLowerStaffNote) {
    MakeTrack({{0.0f, 0.9f, 48}, {1.0f, 1.5f, 64}, {1.5f, 2.0f, 50}});
    const TrackNoteIndexSet* item = Item({1});
    const NotesByEnd before = {0, 1, 2};
    const NotesByStart after = {0, 1, 2};
    const TimeSig metre(4, 4);
    TranscribeOptions twoStaves;
    twoStaves.staffCount = 2;
    for (const TranscribeOptions& options : {TranscribeOptions{}, twoStaves}) {
        SetVoices({{0, 1}, {1, kVoiceFree}, {2, 0}});
        EXPECT_EQ(VoiceCostBefore(before, item, kVoiceFree, kBar, metre, options, 1), kNoVoiceLink)
            << "an upper-staff note counted as a lower-staff one";
        EXPECT_EQ(VoiceCostAfter(after, item, kVoiceFree, kBar, metre, options, 1, 0), kNoVoiceLink)
            << "an upper-staff note counted as a lower-staff one";
        // Just the neighbours move, to voices 5 and 6 of the lower staff. The item keeps the free
        // voice set above.
        SetVoices({{0, 5}, {2, 6}});
        EXPECT_EQ(VoiceCostBefore(before, item, kVoiceFree, kBar, metre, options, 1), 0.0f)
            << "a lower-staff note ending at the item was not seen";
        EXPECT_EQ(VoiceCostAfter(after, item, kVoiceFree, kBar, metre, options, 1, 0), 0.0f)
            << "a lower-staff note starting at the item's end was not seen";
    }
}

// A lower-staff voice should not climb far to reach the item. In a small group on two staves, the
// 9 semitones from 55 to 64 cost 10001 backwards and 10002 forwards, where the plain cost would be
// 9 / 24. These are high prices but not refusals; the strict flag of the forward search turns them
// into kNoVoiceLink.
TEST_F(VoiceLinkCosts, LowerStaffVoicesRefuseLongClimbsInSmallGroups) {
    // The item (pitch 64) between a note 9 semitones below and one 9 semitones below after it.
    MakeTrack({{0.0f, 0.9f, 55}, {1.0f, 1.5f, 64}, {1.5f, 2.0f, 55}, {1.5f, 2.0f, 60}});
    SetVoices({{0, 4}, {1, kVoiceFree}, {2, 4}, {3, 5}});
    const TrackNoteIndexSet* item = Item({1});
    const NotesByEnd before = {0, 1, 2, 3};
    const NotesByStart after = {0, 1, 2, 3};
    const TimeSig metre(4, 4);
    TranscribeOptions twoStaves;
    twoStaves.staffCount = 2;
    const TranscribeOptions oneStaff;

    struct Row {
        const char* name;
        float cost;
        float expected;
    };
    // The costs are computed while this array is built, so the voices have to be set before it.
    // The last argument of the backward search marks a small group. The forward search takes that
    // flag followed by the strict one.
    const Row rows[] = {
        {"back, small two-staff group", VoiceCostBefore(before, item, 4, kBar, metre, twoStaves, 1), 10001.0f},
        {"back, not small", VoiceCostBefore(before, item, 4, kBar, metre, twoStaves, 0), IntervalCost(9)},
        {"back, one staff", VoiceCostBefore(before, item, 4, kBar, metre, oneStaff, 1), IntervalCost(9)},
        {"back, no note in the voice", VoiceCostBefore(before, item, 7, kBar, metre, twoStaves, 1), 10001.0f},
        {"forward, small two-staff group", VoiceCostAfter(after, item, 4, kBar, metre, twoStaves, 1, 0), 10002.0f},
        {"forward, strict", VoiceCostAfter(after, item, 4, kBar, metre, twoStaves, 1, 1), kNoVoiceLink},
        {"forward, strict within a fifth", VoiceCostAfter(after, item, 5, kBar, metre, twoStaves, 0, 1),
         IntervalCost(4)},
        {"forward, not small", VoiceCostAfter(after, item, 4, kBar, metre, twoStaves, 0, 0), IntervalCost(9)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.cost, row.expected, 1e-5) << "the voice cost is wrong";
    }
}

// The set lacks note 0, the item's own first note, so the walk cannot begin at its place in the
// set. It has to begin by time instead and still reach note 1, two semitones up.
TEST_F(VoiceLinkCosts, AfterWalkStartsBehindAFirstNoteMissingFromTheSet) {
    MakeTrack({{0.0f, 1.0f, 60}, {1.0f, 1.5f, 62}});
    SetVoices({{1, 0}});
    const TrackNoteIndexSet* item = Item({0});
    const NotesByStart after = {1};
    EXPECT_NEAR(VoiceCostAfter(after, item, 0, kBar, TimeSig(4, 4), TranscribeOptions{}, 0, 0), IntervalCost(2), 1e-6)
        << "the next note was missed when the item's first note is not in the set";
}

TEST_F(VoiceLinkCosts, BarLookupsAtTheEndsOfTheBarLines) {
    MakeTrack({{0.5f, 1.0f, 60}, {5.0f, 6.0f, 62}});
    EXPECT_EQ(LastBarIndex(), 0u) << "a track without bars has a last bar";
    EXPECT_EQ(BarIndexAtTime(3.0f), 0u) << "a track without bars placed a time past bar 0";

    // Line k closes bar k, so a single line at 2.0 s describes bar 0 alone. The hint is merely
    // where the search begins, and even 5, past the last bar, gives the right length.
    DLSetBarLine(0, track_, 2.0f);
    EXPECT_EQ(LastBarIndex(), 0u) << "one bar line gives more than bar 0";
    for (const uint32_t hint : {0u, 5u}) {
        SCOPED_TRACE(hint);
        EXPECT_FLOAT_EQ(ItemGroupBarLength({Item({0})}, hint).Value(), 2.0f) << "the one bar's length is wrong";
    }

    // This adds lines at 3.5, 5.0 and 6.5 s, so bar 0 lasts 2 s and the later bars 1.5 s each.
    for (uint32_t k = 1; k < 4; ++k) DLSetBarLine(k, track_, 2.0f + 1.5f * static_cast<float>(k));
    EXPECT_EQ(LastBarIndex(), 3u);
    EXPECT_EQ(BarIndexAtTime(1.0f), 0u);
    EXPECT_EQ(BarIndexAtTime(1.99995f), 1u) << "a time within tolerance of a bar line did not count as on it";
    EXPECT_EQ(BarIndexAtTime(2.5f), 1u);
    EXPECT_EQ(BarIndexAtTime(20.0f), 3u) << "a time past the last line is not in the last bar";
    EXPECT_FLOAT_EQ(ItemGroupBarLength({Item({1})}, 0).Value(), 1.5f) << "the search up from bar 0 is wrong";
    EXPECT_FLOAT_EQ(ItemGroupBarLength({Item({0})}, 3).Value(), 2.0f) << "the search down to bar 0 is wrong";

    // The lookups read the current track from this global, so clearing it has to be the last step
    // of the case.
    DLCurrentTrack = -1;
    EXPECT_EQ(LastBarIndex(), 0u) << "without a current track there is a last bar";
}

TEST_F(VoiceLinkCosts, LowerBoundsByStartUseTheTolerance) {
    MakeTrack({{0.5f, 1.0f, 60}, {2.0f, 3.0f, 62}, {2.00005f, 3.0f, 64}, {3.5f, 4.0f, 65}}, {2.0f, 4.0f});
    const NotesByStart after = {0, 1, 2, 3};
    // 99 stands for the end iterator, which must not be dereferenced. The fixture has just four
    // notes, so it cannot be mistaken for an index.
    auto position = [&](NotesByStart::const_iterator it) { return it == after.end() ? 99u : *it; };
    EXPECT_EQ(position(NoteLowerBoundByStart(1.99995f, after.begin(), after.end())), 1u)
        << "a start within 0.0001 s of the time counted as below it";
    EXPECT_EQ(position(NoteLowerBoundByStart(2.1f, after.begin(), after.end())), 3u);
    EXPECT_EQ(position(FirstNoteFromBarStart(0, after)), 0u) << "bar 0 does not start at the track start";
    EXPECT_EQ(position(FirstNoteFromBarStart(1, after)), 1u);
    EXPECT_EQ(position(FirstNoteFromBarLine(1, after)), 99u) << "a note was found after the last line";
}

// All four values scale from out[1]: half of it, itself, twice it, and four times it cut to two
// thirds. In 4/4 that is 0.03125, 0.0625, 0.125 and about 0.1667.
TEST_F(VoiceLinkCosts, TolerancesFollowTheMetre) {
    struct Row {
        const char* name;
        uint16_t numerator;
        uint16_t denominator;
        float expected[4];
    };
    // 4/4 bar of 2 s: out[1] = 2 / 16 / 2; 6/8 bar of 3 s: out[1] = 3 / 24, two dotted beats of 1.5 s.
    const Row rows[] = {
        {"4/4", 4, 4, {0.03125f, 0.0625f, 0.125f, 0.25f * 0.6666667f}},
        {"6/8", 6, 8, {0.0625f, 0.125f, 0.25f, 0.5f * 0.6666667f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        // The track has no notes or bar lines and serves to carry the metre, which
        // TranscribeTolerances is not given as an argument.
        MakeTrack({}, {}, row.numerator, row.denominator);
        float out[4];
        TranscribeTolerances(out, row.numerator == 4 ? 2.0f : 3.0f);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(out[k], row.expected[k]) << "tolerance " << k << " is wrong";
    }
}

// In the first two cases the item and its reference differ at one end: the starts by 0.1 s, then
// the ends by 0.1 s. In the third they agree at both ends and the remaining note is a second away.
TEST_F(VoiceLinkCosts, ShortNeighbourAtABoundaryMakesItDoubtful) {
    // Item {2} from 1.0 to 2.0 measured against note 0 (from 0.9); note 1, a short note from 0.98 to
    // 1.03, lies at the item's start.
    MakeTrack({{0.9f, 2.0f, 60}, {0.98f, 1.03f, 72}, {1.0f, 2.0f, 64}, {4.0f, 5.0f, 69}});
    float tol[4] = {0.05f, 0.1f, 0.125f, 0.2f};
    EXPECT_TRUE(ShortNeighbourNear(static_cast<uint32_t>(track_), tol, Item({2}), 0))
        << "a short note at the item's start was not seen";
    // The same item measured against a note 0 that ends 0.1 s after it, with a short note 2 ending
    // at 2.02 s, just before that reference end.
    ResetTable();
    MakeTrack({{1.0f, 2.1f, 60}, {1.0f, 2.0f, 64}, {1.9f, 2.02f, 67}});
    EXPECT_TRUE(ShortNeighbourNear(static_cast<uint32_t>(track_), tol, Item({1}), 0))
        << "a short note at the item's end was not seen";
    ResetTable();
    MakeTrack({{1.0f, 2.0f, 60}, {1.0f, 2.0f, 64}, {3.0f, 3.5f, 67}});
    EXPECT_FALSE(ShortNeighbourNear(static_cast<uint32_t>(track_), tol, Item({1}), 0))
        << "a boundary with no short note near was called doubtful";
}

}  // namespace
