// The score layout and its fragments on fixture tracks: one fragment per bar between its bar lines,
// also after a second rebuild; whole-bar rests per staff tagged with the first suitable note; no rests
// without a usable note; the previous fragment of bar 0; bar references; a note carried across
// adjacent bars and across a gap; which notes a fragment collects from a measure; and a rebuild asked
// from a worker thread, which waits for the main-thread queue.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "document/timing/bar_lines.h"
#include "notation/score/bar_fragment.h"
#include "notation/score/bar_ref.h"
#include "notation/score/measure_content.h"
#include "notation/score/note_element.h"
#include "notation/score/rest_element.h"
#include "notation/score/score_layout.h"
#include "platform/main_queue.h"
#include "score_track_fixture.h"

namespace {

// A note of the track over units [from, to) of a bar, tied from the previous bar and/or to the next.
INote* TiedNote(uint32_t bar, uint32_t noteIndex, uint32_t from, uint32_t to, uint32_t tiedFrom, uint32_t tiedTo) {
    // Both ends of the note share one node for the bar; the second argument of NotePosition is 1
    // for the start and 0 for the end. A nonzero tiedFrom marks a note that continues from the bar
    // before, a nonzero tiedTo one that runs on into the next. The tests hand the raw pointer to
    // Elements().Append and do not delete it themselves.
    const RhythmNode node(bar);
    return new INote(NotePosition(0.0, 1, {bar, noteIndex}, UnitSpan(from, 0), node, tiedFrom),
                     NotePosition(0.0, 0, {bar, noteIndex}, UnitSpan(to, 0), node, tiedTo));
}

// The note index of an element.
uint32_t IndexOf(const INotation* element) {
    // The 99 lies above the note indexes used in these tests, so an element that reports no index
    // cannot pass for one tagged with note 0.
    uint32_t index = 99;
    element->GetNoteIndex(&index);
    return index;
}

}  // namespace

// The layout is one shared instance, so it is released before and after each test; otherwise bars
// built from an earlier fixture track would still be there.
class ScoreLayoutBars : public ScoreTrackFixture {
protected:
    void SetUp() override {
        ScoreTrackFixture::SetUp();
        ScoreLayout::Release();
    }
    void TearDown() override {
        // Jobs still waiting in the main queue may rebuild the layout, so they run while the
        // layout and the track table are in place. Run after the release, such a job could create
        // the layout again and carry it into the next test.
        DrainMainQueue();
        ScoreLayout::Release();
        ScoreTrackFixture::TearDown();
    }

    // A current 4/4 track starting at 0.5 s with notes of 0.5 s every second and `bars` bar lines two
    // seconds apart (line b at 2.5 + 2b).
    static int32_t Track(uint32_t bars) {
        // The rhythm splitter was released in SetUp, so the time signature has to be set before
        // anything is laid out.
        Metre(4, 4);
        std::vector<std::pair<float, float>> notes;
        // Each bar gets two notes, so bar b holds the notes 2b and 2b + 1. Bar 1, for instance,
        // runs from 2.5 to 4.5 s and holds note 2 at 2.5 s and note 3 at 3.5 s.
        for (uint32_t i = 0; i < 2 * bars; ++i) notes.push_back({0.5f + i, 1.0f + i});
        const int32_t track = AddNotes(notes);
        // Bar 0 has no bar line before it and takes its start from the track's start time, so this
        // must agree with the first note for the bars to be two seconds each.
        DLTracks[track].startTime = 0.5f;
        for (uint32_t b = 0; b < bars; ++b) DLSetBarLine(b, track, 2.5f + 2.0f * b);
        return track;
    }
};

TEST_F(ScoreLayoutBars, OneFragmentPerBarBetweenItsBarLinesAlsoAfterASecondRebuild) {
    Track(12);
    ScoreLayout& layout = ScoreLayout::Instance();
    // The second pass proves that a rebuild replaces the fragments: appending would leave 24.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(layout.RebuildBars(), 12u) << "rebuild " << pass + 1;
        ASSERT_EQ(layout.FragmentCount(), 12u) << "rebuild " << pass + 1 << " left the wrong number of bars";
    }
    for (uint32_t b = 0; b < 12; ++b) {
        const BarFragment* fragment = layout.Fragment(b);
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(fragment->BarNumber(), b);
        EXPECT_DOUBLE_EQ(fragment->StartTime(), b == 0 ? 0.5 : 2.5 + 2.0 * (b - 1)) << "bar " << b << " start";
        EXPECT_DOUBLE_EQ(fragment->EndTime(), 2.5 + 2.0 * b) << "bar " << b << " end";
    }
    // The result is signed, with -1 for no earlier bar. Bar 5 finds bar 4 because the rebuild gave
    // each bar a rest in voice 0 of staff 0.
    EXPECT_EQ(layout.PreviousFragmentWithVoice(0, 0, 0), -1) << "nothing comes before bar 0";
    EXPECT_EQ(layout.PreviousFragmentWithVoice(5, 0, 0), 4);
    layout.Clear();
    EXPECT_EQ(layout.FragmentCount(), 0u);
}

// RebuildBars lays out rests alone, even though each bar of the track has two notes. The rest of
// every bar is tagged with the same note, the first one in the whole list that fits the staff and
// voice, not the first one inside that bar.
TEST_F(ScoreLayoutBars, EachStaffGetsWholeBarRestsTaggedWithItsFirstSuitableNote) {
    const int32_t track = Track(4);
    DLTracks[track].listCount = 2;
    // With note 0 taken out by its marker and note 1 by its voice, the search has to pass both and
    // stop at index 2.
    NoteAt(track, 0).notationCountB = kNotationNone;  // takes no part in the score
    NoteAt(track, 1).voice = 1;                       // not voice 0
    ScoreLayout& layout = ScoreLayout::Instance();
    ASSERT_EQ(layout.RebuildBars(), 4u);
    for (uint32_t b = 0; b < 4; ++b) {
        SCOPED_TRACE(testing::Message() << "bar " << b);
        const BarFragment& fragment = *layout.Fragment(b);
        ASSERT_EQ(fragment.Elements().Count(), 1u) << "one rest for staff 0 and nothing for staff 1";
        const auto* rest = dynamic_cast<const IRest*>(fragment.Elements().FirstOfVoice(0, 0));
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(rest->WholeBar(), 1u);
        EXPECT_EQ(IndexOf(rest), 2u) << "the rest should be tagged with the first usable note of voice 0";
        EXPECT_FLOAT_EQ(rest->Time(), 2.5f + 2.0f * b) << "a whole-bar rest stands at its bar's end";
    }

    // One note on staff 1 is enough to give that staff a rest in all four bars. Note 5 is the only
    // one there, so each of these rests carries index 5, even in bars far from the note.
    NoteAt(track, 5).staff = 1;
    ASSERT_EQ(layout.RebuildBars(), 4u);
    for (uint32_t b = 0; b < 4; ++b) {
        const INotation* rest = layout.Fragment(b)->Elements().FirstOfVoice(1, 0);
        ASSERT_NE(rest, nullptr) << "bar " << b << " has no rest on staff 1 although a note carries staff 1";
        EXPECT_EQ(IndexOf(rest), 5u);
    }

    // A rest needs a note to be tagged with, so once no note is usable the bars stay empty.
    for (uint32_t i = 0; i < DLTracks[track].noteLists[0].count; ++i) NoteAt(track, i).notationCountB = kNotationNone;
    ASSERT_EQ(layout.RebuildBars(), 4u);
    for (uint32_t b = 0; b < 4; ++b) {
        EXPECT_FALSE(layout.Fragment(b)->HasElements()) << "bar " << b << " got a rest without a usable note";
    }
}

TEST_F(ScoreLayoutBars, BarReferences) {
    const int32_t track = Track(6);
    // A track of -1 stands for the current track, and the reference reports the real index
    // afterwards. The bar before bar 0 is given as 0, so the unsigned number does not wrap around.
    const BarRef first(0, -1);
    EXPECT_DOUBLE_EQ(first.StartTime(), 0.5) << "bar 0 starts at the track's start";
    EXPECT_EQ(first.PreviousBar(), 0u);
    EXPECT_EQ(first.Track(), track);
    const BarRef fifth(5, track);
    // Bar b starts at line b - 1 and ends at line b: for bar 5 that is 2.5 + 2 * 4 = 10.5 and 2.5
    // + 2 * 5 = 12.5.
    EXPECT_DOUBLE_EQ(fifth.StartTime(), 10.5);
    EXPECT_DOUBLE_EQ(fifth.EndTime(), 12.5);
    EXPECT_DOUBLE_EQ(fifth.Length(), 2.0);
    EXPECT_EQ(fifth.PreviousBar(), 4u);
    EXPECT_EQ(fifth.BarNumber(), 5u);
    // The bar line times are still stored; the count alone decides that there is no end to give.
    DLTracks[track].barCount = 0;
    EXPECT_DOUBLE_EQ(BarRef(0, -1).EndTime(), 0.0) << "a track without bars has no bar end";
}

// Joining two tied notes moves the values of the later one into the earlier one and fills each bar
// between them with the values of a full bar. With the later note in bar 4, the bars 2 and 3 are
// filled.
TEST_F(ScoreLayoutBars, ANoteCarriedAcrossAdjacentBarsAndAcrossAGap) {
    Track(6);
    const struct {
        const char* name;
        uint32_t laterBar;
        uint32_t fullBars;  // bars in between
    } rows[] = {{"adjacent bars", 2, 0}, {"two bars between", 4, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto earlier = BarFragment::ConstructFromBar(BarRef(1, -1));
        auto later = BarFragment::ConstructFromBar(BarRef(row.laterBar, -1));
        // The first note takes the second half of bar 1, units 8 to 16, and is open at its end;
        // the other one starts at unit 0 of the later bar and is tied from before.
        INote* open = TiedNote(1, 0, 8, 16, 0, 1);
        INote* next = TiedNote(row.laterBar, 0, 0, 4, 1, 0);
        earlier->Elements().Append(open);
        later->Elements().Append(next);
        // The counts are read before the join, because the join lengthens the open note itself and
        // returns that same object.
        const uint32_t own = open->ValueCount();
        const uint32_t merged = next->ValueCount();
        const uint32_t full = RhythmSplitter::Instance().FullBarNoteValues().Count();
        ASSERT_TRUE(earlier->LastNoteContinues(0, 0));
        ASSERT_FALSE(earlier->LastNoteComplete(0, 0));
        ASSERT_TRUE(later->FirstNoteContinues(0, 0));
        EXPECT_EQ(BarFragment::ExtendAcrossBars(*earlier, *later, 0, 0), open);
        EXPECT_EQ(open->ValueCount(), own + row.fullBars * full + merged) << "values carried into the note";
        for (uint32_t k = own; k < own + row.fullBars * full; ++k) {
            // The filled values come in bar order, full of them for each bar. If a full bar takes
            // one value, the first has k - own = 0 and lies in bar 2, the second has 1 and lies in
            // bar 3.
            EXPECT_EQ(open->Values().At(k).bar, 2 + (k - own) / full) << "value " << k << " lies in the wrong bar";
        }
        EXPECT_TRUE(earlier->LastNoteComplete(0, 0)) << "the carried note should be closed";
    }
}

TEST_F(ScoreLayoutBars, StaffAssignmentCarriesAnOpenNoteIntoTheNextBar) {
    Track(3);
    ScoreLayout& layout = ScoreLayout::Instance();
    auto first = BarFragment::ConstructFromBar(BarRef(0, -1));
    first->Elements().Append(TiedNote(0, 0, 8, 16, 0, 1));
    auto second = BarFragment::ConstructFromBar(BarRef(1, -1));
    second->Elements().Append(TiedNote(1, 0, 0, 4, 1, 0));
    // AssignStaves takes over the fragment and compares it with the bars already placed, so the
    // bars go in from first to last. Bar 1 could not join its note to bar 0 if bar 0 were not
    // there yet.
    layout.AssignStaves(std::move(first), 0);
    layout.AssignStaves(std::move(second), 1);
    EXPECT_FALSE(layout.Fragment(1)->HasElements()) << "the continuation should have joined the note of bar 0";
    EXPECT_TRUE(layout.Fragment(0)->LastNoteComplete(0, 0));
    // This fragment has no elements and the note before it is closed, so the staff is silent in
    // bar 2 and a rest is added. Bar 1 is empty too but gets none, as the carried note sounds
    // there.
    layout.AssignStaves(BarFragment::ConstructFromBar(BarRef(2, -1)), 2);
    const INotation* rest = layout.Fragment(2)->Elements().FirstOfVoice(0, 0);
    ASSERT_NE(rest, nullptr) << "a bar after a closed note should get a rest";
    // The carried note has index 0, so the search for a note to tag goes on from 1; it does not
    // start at the notes that lie in bar 2.
    EXPECT_EQ(IndexOf(rest), 1u) << "the rest's note should follow the carried note";
}

// Bar 0 runs from 0.5 to 2.5 s. A note from 1.5 to 3.5 s starts inside and is open at the end; one
// from -0.5 to 1.5 s began earlier and is open at the front. The element count is 2 where the note
// begins after the bar does and 1 where it is already sounding at the bar's start.
TEST_F(ScoreLayoutBars, CollectingNotesFromAMeasure) {
    const struct {
        const char* name;
        float start;
        float end;
        uint8_t voice;
        uint32_t flags;
        bool noneMarker;
        uint32_t elements;
        bool firstContinues;
        bool lastContinues;
    } rows[] = {
        {"inside the bar", 1.0f, 1.5f, 0, 0, false, 2, false, false},
        {"start only", 1.5f, 3.5f, 0, 0, false, 2, false, true},
        {"end only", -0.5f, 1.5f, 0, 0, false, 1, true, false},
        {"voice 4", 1.0f, 1.5f, 4, 0, false, 0, false, false},
        {"hidden", 1.0f, 1.5f, 0, kNoteHidden, false, 0, false, false},
        {"none marker", 1.0f, 1.5f, 0, 0, true, 0, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a table with its own track alone; the bar reference below uses -1 and so
        // reads whichever track is current.
        ResetTable();
        Metre(4, 4);
        FixtureTrack table;
        table.notes.push_back(FixtureNote{row.start, row.end, false, 0, 10, false, 220.0f, row.flags});
        const int32_t track = AddTrack(table, true);
        DLTracks[track].startTime = 0.5f;
        DLSetBarLine(0, track, 2.5f);
        NoteAt(track, 0).voice = row.voice;
        if (row.noneMarker) NoteAt(track, 0).notationCountB = kNotationNone;
        MeasureContent measure(TimeSig(4, 4), BarRef(0, -1), 16);
        auto fragment = BarFragment::ConstructFromMeasure(measure, 0);
        EXPECT_EQ(fragment->Elements().Count(), row.elements);
        EXPECT_EQ(fragment->FirstNoteContinues(0, 0), row.firstContinues);
        EXPECT_EQ(fragment->LastNoteContinues(0, 0), row.lastContinues);
        EXPECT_EQ(fragment->UnitsPerWhole(), 16u);
    }
}

TEST_F(ScoreLayoutBars, ARebuildAskedFromAWorkerWaitsForTheMainThreadQueue) {
    Track(12);
    // Emptying the queue first makes sure that a job found later was posted by the worker.
    DrainMainQueue();
    uint32_t answered = 99;
    std::thread worker([&answered] { answered = ScoreLayout::Instance().RebuildBars(); });
    // The join comes before the queue is drained, so RebuildBars must not wait in the worker for
    // the posted job: the main thread would be stuck here and never run it. The worker gets the
    // count of the moment, 0, and the bars appear after the drain.
    worker.join();
    EXPECT_EQ(answered, 0u) << "the worker should get the present count";
    EXPECT_EQ(ScoreLayout::Instance().FragmentCount(), 0u) << "the worker rebuilt the layout itself";
    EXPECT_GE(DrainMainQueue(), 1u) << "the rebuild was not posted to the main thread";
    EXPECT_EQ(ScoreLayout::Instance().FragmentCount(), 12u);
}

TEST_F(ScoreLayoutBars, TheNoteRangePassWritesTheBarsNotesIntoTheNotes) {
    const int32_t track = Track(3);
    ScoreLayout& layout = ScoreLayout::Instance();
    ASSERT_EQ(layout.RebuildBars(), 3u);
    EXPECT_DOUBLE_EQ(layout.FirstBarStart(), 0.5);
    // The bars must have been built before notes can be written into them. The range includes its
    // last bar: notes 4 and 5 lie in bar 2 and are expected to have values.
    layout.RebuildNoteRange(BarRange{0, 2}, 4);
    EXPECT_TRUE(layout.FailedBars().empty()) << "a bar's elements failed to store";
    EXPECT_EQ(layout.FragmentCount(), 3u);
    // Two notes fall in each bar, so i / 2 is the bar of note i: 2 and 3 lie in bar 1, 4 and 5 in
    // bar 2. The asserts in the loop come before the read of notationA[0], which needs at least
    // one stored value.
    for (uint32_t i = 2; i < 6; ++i) {
        const DLNote& note = NoteAt(track, i);
        ASSERT_NE(note.notationA, nullptr) << "note " << i << " got no written values";
        ASSERT_GT(note.notationCountA, 0u) << "note " << i << " got no written values";
        EXPECT_EQ(note.notationA[0].bar, i / 2) << "note " << i << " was written into the wrong bar";
    }
    EXPECT_NE(layout.Describe(), "");
    layout.TruncateFragments(1);
    EXPECT_EQ(layout.FragmentCount(), 1u);
}
