// Rhythm-tree nodes: a triplet of eighths in 4/4 with its bracket positions, a rest for a gap inside a
// tuplet, overlapping events that make no gap, a second start replacing the first, tuplet ends without
// a start, closing a tuplet and a bar, and the empty and copied note positions.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "notation/score/note_element.h"
#include "notation/score/note_position.h"
#include "notation/score/rest_element.h"
#include "notation/score/rhythm_node.h"
#include "score_track_fixture.h"

namespace {

// Takes the elements a set produced, owning them.
std::vector<std::unique_ptr<INotation>> TakeItems(RhythmItemSet& set) {
    // MoveElementsTo hands over raw pointers, and from there the vector of unique_ptr is their
    // owner. Tests that take items from the same set twice rely on each take yielding just what
    // was made since the last one.
    std::vector<INotation*> raw;
    set.MoveElementsTo(&raw);
    return std::vector<std::unique_ptr<INotation>>(raw.begin(), raw.end());
}

// The triplet of eighths on the first beat of a 4/4 bar of 2 s.
RhythmNode FirstBeatTriplet() { return RhythmNode(0, TupletRatio{2, 3}, UnitSpan(0, 4), NodeTimes{0.0, 0.5}, {4, 6}); }

}  // namespace

// Adds nothing to ScoreTrackFixture, whose Metre and AddNotes set up the notes that MapEvent later
// refers to by index. Metre comes first in each test, so the times are read against a known bar.
class RhythmNodes : public ScoreTrackFixture {};

TEST_F(RhythmNodes, TripletOfEighthsInFourFour) {
    Metre(4, 4);
    // Times are in seconds. A 4/4 bar has 16 units over 2 s, so the first beat is 4 units or 0.5
    // s, and each triplet note takes a third of it, 1/6 s.
    AddNotes({{0.0f, 1.0f / 6}, {1.0f / 6, 2.0f / 6}, {2.0f / 6, 0.5f}});
    RhythmNode node = FirstBeatTriplet();
    ASSERT_TRUE(node.IsTuplet());
    EXPECT_EQ(node.Descriptor().unit, 4u) << "the triplet's unit should be the eighth";
    // The bracket writes 6 units in the time of 4, so 6 / 4 = 1.5. The ratio 3 to 2 gives the same
    // number.
    EXPECT_DOUBLE_EQ(node.WrittenFactor(), 1.5);
    for (uint32_t i = 0; i < 3; ++i) {
        // The start is mapped before the end, since a tuplet that meets an end with no open start
        // makes one up, and the element would then count as tied.
        node.MapEvent(i, true);
        node.MapEvent(i, false);
    }
    EXPECT_EQ(node.Complete(), 1u) << "an end at the last written unit completes the tuplet";
    const auto elements = TakeItems(node.Items());
    ASSERT_EQ(elements.size(), 3u) << "each note should make one element";
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "note " << i);
        const auto* note = dynamic_cast<const INote*>(elements[i].get());
        ASSERT_NE(note, nullptr);
        // Asserted, not merely expected, because At(0) below is only meaningful when the list
        // holds a value.
        ASSERT_EQ(note->ValueCount(), 1u);
        const NoteValue& value = note->Values().At(0);
        EXPECT_EQ(value.code, 4) << "a triplet eighth is written as an eighth";
        EXPECT_EQ(value.tupletNum, 2);
        EXPECT_EQ(value.tupletDen, 3);
        EXPECT_EQ(value.tupletPos, i) << "bracket positions should be open, inside, close";
        EXPECT_EQ(value.tupletUnit, 4u);
        EXPECT_TRUE(note->IsClosed());
    }
}

TEST_F(RhythmNodes, GapInsideATupletGetsARestAndOverlapsGetNone) {
    Metre(4, 4);
    // Deliberately not in time order: note 0 begins a third into the beat, while notes 1 and 2
    // both begin at 0. MapEvent picks notes by index, so each case below chooses its own order.
    AddNotes({{1.0f / 6, 2.0f / 6}, {0.0f, 1.0f / 6}, {0.0f, 0.5f}});
    RhythmNode node = FirstBeatTriplet();
    // Note 0 starts at written unit 2 and nothing was mapped before it, so units 0 to 2 become the
    // rest. The note itself gives no element yet, because its end has not been mapped.
    node.MapEvent(0, true);
    auto elements = TakeItems(node.Items());
    ASSERT_EQ(elements.size(), 1u) << "a start after a gap should first write a rest";
    const auto* rest = dynamic_cast<const IRest*>(elements[0].get());
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->GetSpan(), UnitSpan(0, 2));
    ASSERT_EQ(rest->Values().Count(), 1u);
    EXPECT_EQ(rest->Values().At(0).code, 4) << "the gap is an eighth rest";
    EXPECT_EQ(rest->Values().At(0).tupletPos, 0u) << "the gap opens the bracket";

    RhythmNode overlapping = FirstBeatTriplet();
    overlapping.MapEvent(2, true);  // units 0 .. 6: the previous span runs to 6
    overlapping.MapEvent(0, true);  // units 2 .. 4 start before the previous end
    for (const auto& element : TakeItems(overlapping.Items())) {
        EXPECT_TRUE(element->IsNote()) << "overlapping events made a rest of a wrapped-around gap";
    }
    // The second number of a UnitSpan is its length, so the previous span ends at 7 while this one
    // starts at 2. Subtracting without a check would give 2 - 7, which is why overlap must be
    // caught before the gap is measured.
    EXPECT_EQ(UnitSpan(2, 2).GapAfter(UnitSpan(1, 6)), UnitSpan()) << "an overlapping gap should be empty";
}

TEST_F(RhythmNodes, StartsEndsAndClosing) {
    Metre(4, 4);
    AddNotes({{0.0f, 1.0f / 6}, {0.0f, 0.25f}, {1.0f / 6, 0.5f}});
    // A node built without a ratio is no tuplet, and here an unmatched end is dropped. The tuplet
    // case further down treats the same event differently.
    const RhythmNode plain(0);
    RhythmItemSet set(16);
    // The second argument tells a start (1) from an end (0). The sequence is start, start, end,
    // end: the end at 0.5 pairs with the start at 0.2, and the end at 0.7 finds nothing open.
    set.AddPosition(NotePosition(0.1, 1, {0, 1}, UnitSpan(1, 0), plain, 0), plain);
    set.AddPosition(NotePosition(0.2, 1, {0, 1}, UnitSpan(2, 0), plain, 0), plain);
    set.AddPosition(NotePosition(0.5, 0, {0, 1}, UnitSpan(6, 0), plain, 0), plain);
    set.AddPosition(NotePosition(0.7, 0, {0, 2}, UnitSpan(8, 0), plain, 0), plain);
    auto elements = TakeItems(set);
    ASSERT_EQ(elements.size(), 1u) << "an end without start in a plain node should be dropped";
    const auto* paired = dynamic_cast<const INote*>(elements[0].get());
    EXPECT_FLOAT_EQ(paired->StartPosition().Time(), 0.2f) << "the later start should replace the earlier";
    EXPECT_TRUE(set.NoOpenStart());

    RhythmNode tuplet = FirstBeatTriplet();
    // Only the end of note 2 is mapped, as happens when a note began before the tuplet. The tuplet
    // must still fill its bracket, so it supplies the start itself and marks it as a continuation.
    tuplet.MapEvent(2, false);
    elements = TakeItems(tuplet.Items());
    ASSERT_EQ(elements.size(), 1u) << "a tuplet end without start should get a made-up start";
    EXPECT_TRUE(elements[0]->IsTiedFromPrevious()) << "the made-up start continues an earlier note";
    EXPECT_EQ(elements[0]->Describe().back(), '^') << "a tied note should say it is open";

    RhythmNode closing = FirstBeatTriplet();
    closing.MapEvent(0, true);
    closing.CloseAt(false, 0, 0.5);
    elements = TakeItems(closing.Items());
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_TRUE(elements[0]->IsTiedToNext()) << "closing at the tuplet's end continues the open note";
    // Note 0 covers written units 0 to 2 on its own. The closing position takes over at 2 and is 4
    // long, so it reaches unit 6, the tuplet's last.
    EXPECT_EQ(dynamic_cast<const INote*>(elements[0].get())->EndPosition().GetSpan(), UnitSpan(2, 4));
    RhythmNode byRest = FirstBeatTriplet();
    // Three notes were added, so the valid indices are 0 to 2 and 3 is the first one past them.
    byRest.CloseAt(true, 3, 0.5);
    EXPECT_TRUE(byRest.Items().ElementsEmpty()) << "a rest for a note past the count was made";

    VoiceRhythm voice(0, 16);
    // A single start with no end leaves a note open from the bar's first unit. Both CloseBar calls
    // below work on it and differ only in their first argument.
    voice.Items().AddPosition(NotePosition(0.0, 1, {0, 1}, UnitSpan(0, 0), plain, 0), plain);
    voice.CloseBar(true, 1, 2.0);
    EXPECT_TRUE(voice.Items().ElementsEmpty()) << "a voice that ended its note has nothing to close";
    voice.CloseBar(false, 1, 2.0);
    elements = TakeItems(voice.Items());
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_TRUE(elements[0]->IsTiedToNext()) << "a note open at the bar line continues into the next bar";
}

TEST_F(RhythmNodes, EmptyAndCopiedPositions) {
    const NotePosition empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.TimeOrNone(), -1.0);
    // The empty state does not survive copying or assignment, so code that needs to know whether a
    // position is empty has to ask the original before it copies.
    const NotePosition copy(empty);
    EXPECT_FALSE(copy.IsEmpty()) << "a copy of an empty position should no longer be empty";
    // Starts with non-zero values so that a bar number of 0 after the assignment shows the fields
    // were really overwritten.
    NotePosition assigned(1.5, 1, {3, 4}, UnitSpan(2, 2), RhythmNode(3), 0);
    assigned = empty;
    EXPECT_FALSE(assigned.IsEmpty());
    EXPECT_EQ(assigned.Bar(), 0u);

    // Both outputs begin as 7, 7, a value that no split of the span below can give, so a write by
    // a failed split would show.
    UnitSpan first(7, 7);
    UnitSpan second(7, 7);
    // Covers units 4 up to 6. A split must leave both halves with a length, so 5 is the only place
    // where it can succeed.
    const UnitSpan span(4, 2);
    EXPECT_FALSE(span.SplitAt(4, &first, &second)) << "a split at the start should fail";
    EXPECT_FALSE(span.SplitAt(6, &first, &second)) << "a split at the end should fail";
    EXPECT_EQ(first, UnitSpan(7, 7)) << "a failed split wrote its output";
    EXPECT_TRUE(span.SplitAt(5, &first, &second));
    EXPECT_EQ(first, UnitSpan(4, 1));
    EXPECT_EQ(second, UnitSpan(5, 1));
    EXPECT_EQ(span.GapAfter(span), UnitSpan()) << "equal spans have no gap";
    EXPECT_EQ(UnitSpan(1, 1).GapAfter(span), UnitSpan()) << "an earlier span has no gap after a later one";
    // The earlier span ends at 4 + 2 = 6 and this one starts at 9, leaving a gap of 3 units from
    // 6.
    EXPECT_EQ(UnitSpan(9, 1).GapAfter(span), UnitSpan(6, 3));
    // With equal starts the shorter span sorts first.
    EXPECT_TRUE(UnitSpan(1, 5) < UnitSpan(1, 6));
    // Units 5 to 8 begin within 4 to 6 and run past its end, so both halves of the condition hold.
    EXPECT_TRUE(UnitSpan(5, 3).StartsInsideAndOverruns(UnitSpan(4, 2)));
}
