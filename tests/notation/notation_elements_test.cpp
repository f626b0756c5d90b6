// Notation elements: value lengths, splitting notes and rests along the metre, beams within and
// between notes, text forms, storing notes and rests into the note records of the current track
// (bar limits, bar order, chord members, whole-bar rests, late rests, full lists), and values stored
// into a note surviving a project save and open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "notation/score/note_element.h"
#include "notation/score/note_slice_ref.h"
#include "notation/score/note_value_list.h"
#include "notation/score/rest_element.h"
#include "notation/score/rhythm_node.h"
#include "score_track_fixture.h"

namespace {

// A note written over units [from, to) of bar `bar` through plain nodes of that bar.
INote UntiedNote(uint32_t from, uint32_t to, uint32_t bar = 0, uint32_t noteIndex = 0, uint32_t endTied = 0) {
    // Both ends are given as empty spans at their unit, so the note's length comes from the
    // distance between them. A non-zero endTied leaves the end open, as if the note went on.
    const RhythmNode node(bar);
    return INote(NotePosition(0.0, 1, {bar, noteIndex}, UnitSpan(from, 0), node, 0),
                 NotePosition(0.0, 0, {bar, noteIndex}, UnitSpan(to, 0), node, endTied));
}

// Writes each value as code.dots. Code 7 is a whole note and each step down halves it, so "4.1" is
// a dotted eighth.
template <typename List>
std::string Spelling(const List& list) {
    std::string text;
    for (uint32_t k = 0; k < list.Count(); ++k) {
        if (!text.empty()) text += " ";
        text += std::to_string(list.At(k).code) + "." + std::to_string(list.At(k).dots);
    }
    return text;
}

// One digit per value: 0 for no beam, 1 where a beam begins, 2 where it continues and 3 where it
// ends.
std::string Links(const INote& note) {
    std::string text;
    for (uint32_t k = 0; k < note.ValueCount(); ++k) text += std::to_string(note.Values().At(k).link);
    return text;
}

}  // namespace

class NotationElements : public ScoreTrackFixture {};

TEST_F(NotationElements, ValueLengths) {
    NoteValue value{};
    value.code = 4;
    value.dots = 1;
    EXPECT_DOUBLE_EQ(NoteValueWholeNotes(value), 0.1875) << "a dotted eighth";
    value.dots = 3;
    // Each dot adds half of what the one before it added: 1/8 * (1 + 1/2 + 1/4 + 1/8) = 0.234375.
    EXPECT_DOUBLE_EQ(NoteValueWholeNotes(value), 0.234375) << "a triple-dotted eighth";
    value.code = 8;
    EXPECT_DOUBLE_EQ(NoteValueWholeNotes(value), 0.0) << "an unknown code has no length";
}

TEST_F(NotationElements, NotesAndRestsSplitAlongTheMetre) {
    // The metre has to be set before any note is built, as the splitting follows it. In 4/4 a bar
    // has 16 units, so a beat is 4 units and an eighth is 2.
    Metre(4, 4);
    const INote acrossBeat = UntiedNote(2, 7);
    EXPECT_EQ(Spelling(acrossBeat.Values()), "4.0 4.1") << "2..7 should be an eighth tied to a dotted eighth";
    ASSERT_EQ(acrossBeat.SubSpans().size(), 2u);
    EXPECT_EQ(acrossBeat.SubSpans()[1], UnitSpan(4, 3)) << "the second piece should start on the beat";
    EXPECT_EQ(Spelling(UntiedNote(1, 7).Values()), "4.1 4.0 3.0") << "notes merge a doubling run";
    EXPECT_EQ(Spelling(UntiedNote(0, 16).Values()), "7.0");
    // A span is a start and a length, so this rest covers 1..7 like the note above. The note joins
    // its first two pieces, 1..2 and 2..4, into a dotted eighth; the rest keeps all four pieces
    // apart.
    const IRest rest(UnitSpan(1, 6), {0, 0}, 0, 0.0f);
    EXPECT_EQ(Spelling(rest.Values()), "3.0 4.0 4.0 3.0") << "rests merge halving runs only";

    INote a = UntiedNote(0, 2);
    INote b = UntiedNote(2, 4);
    // Sets the links in both notes, which is why the two strings are read together: "13" is a beam
    // that begins in a and ends in b.
    RhythmSplitter::Instance().GroupAdjacentNotes(a, b);
    EXPECT_EQ(Links(a) + Links(b), "13") << "eighths inside one beat should be beamed together";
    // These two meet at unit 4, which is a beat line, so they stay apart although they are as long
    // as the pair above.
    INote c = UntiedNote(2, 4);
    INote d = UntiedNote(4, 6);
    RhythmSplitter::Instance().GroupAdjacentNotes(c, d);
    EXPECT_EQ(Links(c) + Links(d), "00") << "eighths across a beat were beamed";
}

TEST_F(NotationElements, BeamsWithinANoteAndTextForms) {
    Metre(6, 8);
    // In 6/8 an eighth is 4 units, twice as many as in 4/4. The two added eighths therefore fill
    // the 8 units from 4 on, and all three make one dotted-quarter beat.
    INote three = UntiedNote(0, 4);
    NoteValueList twoEighths;
    twoEighths.AddValue(8);
    twoEighths.AddValue(8);
    three.AppendValues(twoEighths, UnitSpan(4, 8), 0);
    three.BeamWithin();
    EXPECT_EQ(Links(three), "123") << "three eighths in one beat should begin, continue and end a beam";
    // The last value already ends its beam, so there is nothing to cut.
    three.CutAfterLast();
    EXPECT_EQ(Links(three), "123");
    EXPECT_NE(three.Describe().find("008   <_^008   _^008   _>"), std::string::npos) << three.Describe();

    INote single = UntiedNote(0, 4);
    single.BeamWithin();
    EXPECT_EQ(Links(single), "0") << "a single value has nothing to beam to";
    // Opens a beam towards a following note by hand, so that the cut below has something to
    // remove.
    single.LinkEnd(1);
    EXPECT_EQ(Links(single), "1");
    single.CutAfterLast();
    EXPECT_EQ(Links(single), "0") << "cutting a beginning beam should leave no beam";
    INote mixed = UntiedNote(0, 8);
    NoteValueList eighth;
    eighth.AddValue(8);
    mixed.AppendValues(eighth, UnitSpan(8, 4), 0);
    mixed.BeamWithin();
    EXPECT_EQ(Links(mixed), "00") << "a quarter was beamed to an eighth";

    Metre(4, 4);
    EXPECT_EQ(UntiedNote(0, 1).Describe(), "016    <0,1>  ");
    // The numbers in angle brackets are start and length, so units 2..7 read <2,5>. The ^ between
    // the values is the tie inside the note, and the one at the end comes from the tied end.
    EXPECT_EQ(UntiedNote(2, 7, 0, 0, 1).Describe(), "008   ^008.   <2,5>  ^") << "a tied note should end open";
    EXPECT_EQ(IRest(UnitSpan(0, 4), {0, 0}, 0, 0.0f).Describe(), "%004% <0,4>  ");
}

TEST_F(NotationElements, StoringNotesKeepsBarsInOrderAndFillsTheChord) {
    Metre(4, 4);
    const int32_t track = AddNotes({{0.0f, 1.0f}, {0.0f, 1.0f}, {2.0f, 3.0f}});
    NoteAt(track, 0).notationLink = 0.0f;  // head of a chord of notes 0 and 1
    NoteAt(track, 1).notationLink = 0.0f;
    NoteValue* list = DLNoteNotationList(&NoteAt(track, 0), 0);
    ASSERT_NE(list, nullptr);
    // A value of bar 2 is put into the list first, so that storing bar 1 afterwards has to insert
    // in front of it and not just append.
    list[0].bar = 2;
    list[0].code = 7;
    NoteAt(track, 0).notationCountA = 1;

    INote late = UntiedNote(0, 4, 1);
    // The last bar allowed is 0 and the note lies in bar 1, so its values are dropped. The call
    // still returns true, so the result does not tell whether anything was stored.
    EXPECT_TRUE(late.StoreInNote({0, 0}));
    EXPECT_EQ(late.ValueCount(), 0u) << "values past the bar limit should be dropped";
    EXPECT_EQ(NoteAt(track, 0).notationCountA, 1u) << "a note past its bar limit stored values";

    // Five units give two values, a quarter and a sixteenth, which with the bar 2 value make the
    // three expected below.
    INote note = UntiedNote(0, 5, 1);
    ASSERT_TRUE(note.StoreInNote({0, 3}));
    ASSERT_EQ(NoteAt(track, 0).notationCountA, 3u);
    EXPECT_EQ(list[0].bar, 1u) << "bar 1 values should come before the stored bar 2 value";
    EXPECT_EQ(list[1].bar, 1u);
    EXPECT_EQ(list[2].bar, 2u);
    EXPECT_EQ(list[2].code, 7);
    // Nothing was stored into note 1 directly: storing into the head of a chord also fills its
    // other members.
    ASSERT_EQ(NoteAt(track, 1).notationCountA, 3u) << "the chord member did not get the head's values";
    EXPECT_EQ(std::memcmp(NoteAt(track, 1).notationA, list, 3 * sizeof(NoteValue)), 0);
    EXPECT_EQ(NoteAt(track, 2).notationCountA, 0u) << "a note outside the chord got values";

    const NoteSliceRef first = NoteSliceRef::ForNoteItem(0, 0);
    const NoteSliceRef last = NoteSliceRef::ForNoteItem(0, 2);
    // Packs both flags into one number, with the start in the tens and the end in the units: 1
    // means only the end is tied, 10 only the start. The ties follow from the item's place in the
    // list, as the last item is the value put in by hand above.
    EXPECT_EQ(first.Start().Tied() * 10 + first.End().Tied(), 1u) << "the first of three items ties onward";
    EXPECT_EQ(last.Start().Tied() * 10 + last.End().Tied(), 10u) << "the last of three items is tied from before";
    EXPECT_EQ(NoteSliceRefsForBar(1).size(), 4u) << "bar 1 holds two values of each chord note";
    // The entry itself ties onward, yet a note built from it alone does not stay open.
    const INote back(first);
    EXPECT_TRUE(back.IsClosed());
    EXPECT_EQ(back.Describe().back(), ' ') << "a note made from a stored entry is closed";
}

TEST_F(NotationElements, StoringRests) {
    RhythmSplitter& splitter = Metre(4, 4);
    const int32_t track = AddNotes({{0.0f, 1.0f}, {2.0f, 3.0f}});
    // The later bar goes in first, so joining has to move the start back as well as raise the
    // count. The range {0, 0} that made a note of bar 1 drop its values does not hold these rests
    // back.
    IRest bar3(UnitSpan(0, splitter.UnitsPerBar()), {3, 1}, 1, 0.0f);
    ASSERT_TRUE(bar3.StoreInNote({0, 0}));
    IRest bar2(UnitSpan(0, splitter.UnitsPerBar()), {2, 1}, 1, 0.0f);
    ASSERT_TRUE(bar2.StoreInNote({0, 0}));
    ASSERT_EQ(NoteAt(track, 1).notationCountB, 1u) << "a second whole-bar rest should join the first";
    // For a whole-bar rest the link field holds the number of bars, here 1 + 1, and not a beam.
    EXPECT_EQ(NoteAt(track, 1).notationB[0].link, 2u) << "the whole-bar rest should stand for two bars";
    EXPECT_EQ(NoteAt(track, 1).notationB[0].bar, 2u) << "the joined rest should start at the earlier bar";
    const IRest slice(NoteSliceRef::ForRestItem(1, 0));
    EXPECT_EQ(slice.WholeBar(), 1u);
    EXPECT_FALSE(slice.IsTiedFromPrevious());

    // The note that takes the rest starts at 2.0 s. A rest at 2.5 s is refused, while 0.00005 s
    // too late still counts as being at the note.
    EXPECT_FALSE(IRest(UnitSpan(0, 4), {1, 1}, 0, 2.5f).StoreInNote({0, 0})) << "a rest after the note was stored";
    EXPECT_TRUE(IRest(UnitSpan(0, 4), {1, 1}, 0, 2.00005f).StoreInNote({0, 0})) << "a rest at the note was refused";
    // The joined whole-bar rest and the quarter rest just accepted; the refused one left no entry.
    EXPECT_EQ(NoteAt(track, 1).notationCountB, 2u);
    // This value in the count field is a marker and not a number of entries, so it must not be
    // used as an index into the list.
    NoteAt(track, 0).notationCountB = kNotationNone;
    EXPECT_FALSE(IRest(UnitSpan(0, 4), {1, 0}, 0, 0.0f).StoreInNote({0, 0})) << "a note taking no rests got one";
    EXPECT_FALSE(IRest(UnitSpan(0, 4), {1, 7}, 0, 0.0f).StoreInNote({0, 0})) << "a missing note got a rest";
}

TEST_F(NotationElements, FullListsDropWhatWouldOverrun) {
    Metre(4, 4);
    const int32_t track = AddNotes({{0.0f, 1.0f}});
    INote note = UntiedNote(0, 16);
    // With the value the note starts with, this offers one more than the list can hold.
    for (uint32_t k = 0; k < kNotationEntriesA; ++k) note.MergeFrom(UntiedNote(0, 16));
    EXPECT_EQ(note.ValueCount(), kNotationEntriesA) << "the 65th value was written past the list";
    ASSERT_TRUE(note.StoreInNote({0, 0}));
    // Storing into a full list returns true although the new value finds no room.
    ASSERT_TRUE(UntiedNote(0, 4).StoreInNote({0, 0}));
    EXPECT_EQ(NoteAt(track, 0).notationCountA, kNotationEntriesA) << "storing into a full list overran it";

    RestValueList rests;
    for (uint32_t k = 0; k < kNotationEntriesB; ++k) rests.AddValue(4);
    IRest rest(UnitSpan(0, 4), {0, 0}, 0, 0.0f);
    // The rest already has one value of its own, so the appended list, full by itself, is one too
    // many.
    rest.AppendRestList(rests);
    EXPECT_EQ(rest.Values().Count(), kNotationEntriesB) << "the 17th rest value was written past the list";
}
