// Bars and bar ranges as FepScripts see them: bars named past the Fep's end are made and removed again
// after the script call, the limits of 3072 bars, renumbering, deleting, copying and mixing notes into
// bars, mapping a bar's beats, the beat grid under the view's four bar-line and beat-marker settings,
// iterating a range with its progress, an empty range's readings and a range's key.
#include "script_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "document/notes/note_record.h"
#include "document/selection/script_bar_trim.h"
#include "document/tracks/track_table.h"
#include "editor/view/view_options.h"
#include "script_api/script_error_texts.h"

namespace {

// Drives bars and bar ranges from script code and checks the outcome both as Python reprs and
// directly in the native track table. CheckRows handles single expressions, one Row each, where a
// value and an error are compared in the same way. Longer scenarios run statements, leave their
// results in script globals and read them back with Repr, so an object made in one call can be
// examined after later ones. The Bar and BarRange constructors take indices from 0, while bar(),
// bar_range() and the number, first and last attributes count from 1.
struct Row {
    std::string expression;
    std::string result;  // repr of the value, or "<type>: <text>" of the error
};

// Adds to the script fixture the row runner and a few readers that bypass the script API, so a
// wrong native state cannot hide behind a matching script answer.
class BarScripts : public ScriptApiFixture {
protected:
    // Evaluates each row's expression inside a script call and compares with its result.
    void CheckRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            const auto raised = RaisedInScriptCall("value = " + row.expression);
            // The global is read only when nothing was raised; after an error it would still hold
            // the value of an earlier row.
            const std::string outcome = raised.first.empty() ? Repr("value") : raised.first + ": " + raised.second;
            EXPECT_EQ(outcome, row.result) << row.expression;
        }
    }

    // Runs code as one script call and then trims the bars as the outermost end of a call does.
    void RunWholeScriptCall(const std::string& code) {
        RunInScriptCall(code);
        DLTrimScriptBars(fepId_);
    }

    uint32_t BarCount() const { return DLTracks[track_].barCount; }

    // The starts of the fixture track's notes, in rising order.
    std::vector<float> NoteStarts() const {
        const DLNoteList& list = DLTracks[track_].noteLists[0];
        std::vector<float> starts;
        for (uint32_t i = 0; i < list.count; ++i) starts.push_back(list.notes[i].placementStart);
        // Sorted so that tests can compare by time without relying on the order in which the list
        // stores its notes.
        std::sort(starts.begin(), starts.end());
        return starts;
    }
};

const std::string kRecurrence = ScriptSuffixText(ScriptSuffix::Recurrence);

TEST_F(BarScripts, BarsPastTheEndAreMadeForTheCallAndTrimmedAfterIt) {
    // Five bars end at 1 .. 5 s; the last note ends at 3.7 s.
    RunWholeScriptCall("far = quendal.Bar(fep, 10)\ninside = fep.bar_range(first=1).last\n"
                    "far_span = (far.number, far.start, far.end)\n");
    EXPECT_EQ(Repr("inside"), "11") << "a Bar for index 10 must make the Fep 11 bars long during the call";
    EXPECT_EQ(Repr("far_span"), "(11, 10.0, 11.0)") << "new bars must go on at the last bar's length";
    // An upper bound, not an exact count: the fifth bar starts at 4 s, after the last note has
    // ended, so fewer than five bars would also be accepted.
    EXPECT_LE(BarCount(), 5u) << "the bars the script added past the notes must be gone after the call";
    EXPECT_EQ(Raised("far.number").second, "Bar not found - has it been deleted?")
        << "a Bar whose bar was trimmed away must report itself deleted";

    RunInScriptCall("r = fep.bar_range(1, 2)\nr.last = 20\ngrown = (r.first, r.last, len(r), "
                    "fep.bar_range(first=1).last)\n");
    EXPECT_EQ(Repr("grown"), "(1, 20, 20, 20)") << "writing last must add the bars up to it";

    // The same limit reached from both numberings: index 3072 is bar number 3073, one past the
    // last allowed. An assignment cannot stand inside an expression, so the rows use setattr in a
    // tuple.
    CheckRows({
        {"quendal.Bar(fep, 3072)",
         "RuntimeError: Could not access Bar. There may be too many bars in the fep" + kRecurrence},
        {"quendal.BarRange(fep, 0, 3072)",
         "RuntimeError: BarRange 'last' bar number must not be greater than 3072"},
        {"(lambda r: (setattr(r, 'last', 3073), r))(fep.bar_range(1, 2))",
         "RuntimeError: BarRange 'last' bar number must not be greater than 3072"},
    });
    RunInScriptCall("r = fep.bar_range(1, 2)\ntry:\n    r.last = 3073\nexcept RuntimeError:\n    pass\n"
                    "kept = (r.first, r.last)\n");
    EXPECT_EQ(Repr("kept"), "(1, 2)") << "a refused last must leave the range on its bars";
}

TEST_F(BarScripts, BarArgumentsNumbersAndLimits) {
    const std::string tooMany = "RuntimeError: The number of bars cannot be greater than 3072";
    // Copying five bars to bar 3070 would fill 3070 to 3074, so the limit applies to the end of
    // the copy and not just to its target. For map_beats the values must be floats, strictly
    // rising and below 1.0, so 0.5 twice and a final 1.0 are both refused. Setting number out of
    // range is no error: 0 becomes 1, and 99 becomes 5, the last bar, without making new bars.
    CheckRows({
        {"fep.bar(2).move_to(bar=0)", "ValueError: 'bar' must be at least 1"},
        {"fep.bar(2).move_to(bar=3073)", tooMany},
        {"fep.bar_range(1, 5).copy_to(bar=3070)", tooMany},
        {"fep.bar(2).map_beats([0.5, 0.5])",
         "ValueError: 'to' must be a sequence containing increasing values between 0.0 and 1.0"},
        {"fep.bar(2).map_beats([0.5, 1.0])",
         "ValueError: 'to' must be a sequence containing increasing values between 0.0 and 1.0"},
        {"fep.bar(2).map_beats([1, 2])",
         "TypeError: 'to' must be a sequence containing increasing values between 0.0 and 1.0"},
        {"fep.bar(2).map_beats([])",
         "ValueError: 'to' must be a sequence containing at least one value between 0.0 and 1.0"},
        {"fep.bar(2).map_beats(0.5)",
         "TypeError: 'to' must be a sequence containing at least one value between 0.0 and 1.0"},
        {"(lambda b: (setattr(b, 'number', 0), b.number))(fep.bar(3))[1]", "1"},
        {"(lambda b: (setattr(b, 'number', 99), b.number))(fep.bar(3))[1]", "5"},
        {"setattr(fep.bar(3), 'number', '2')", "TypeError: A Bar's number must be set to an integer number"},
        {"delattr(fep.bar(3), 'number')", "AttributeError: A Bar's number cannot be deleted"},
        {"fep.bar(3).progress", "RuntimeError: Progress of Bar through a loop not available"},
        {"(lambda b: (b.start, b.end, b.duration, len(b.notes)))(fep.bar(2))", "(1.0, 2.0, 1.0, 2)"},
    });
    EXPECT_EQ(BarCount(), 5u) << "refused calls must not change the bars";
}

TEST_F(BarScripts, RenumberedBarFollowsLaterInsertions) {
    // After `number` is set the object denotes the new bar: bars inserted before it move it on.
    RunInScriptCall("b = fep.bar(1)\nb.number = 4\nfep.insert_bars(at=2, number=2)\nafter = b.number\n");
    EXPECT_EQ(Repr("after"), "6") << "a renumbered Bar must be renumbered again by bars inserted before it";
}

TEST_F(BarScripts, DeleteCopyAndMixIn) {
    // The Fep has five bars, so the appended copy is number 6. It was not reached by iterating a
    // range, so it has no progress.
    RunInScriptCall("copy = fep.bar(2).copy_to()\ncopied = (copy.number, len(copy.notes))\n");
    EXPECT_EQ(Repr("copied"), "(6, 2)") << "copy_to without a bar must append the copy with its two notes";
    EXPECT_EQ(Raised("copy.progress").second, "Progress of Bar through a loop not available");
    EXPECT_EQ(NoteStarts().size(), ScriptApiFixture::kNotes + 2);

    RunInScriptCall("gone = fep.bar(1)\nlater = fep.bar(3)\ngone.delete()\n");
    EXPECT_EQ(Raised("gone.number").second, "Bar not found - has it been deleted?");
    EXPECT_EQ(Repr("later.number"), "2") << "a Bar after the deleted one must move back by one";

    // These calls run after the deletion, so bar 2 here is the former bar 3. The group from 0.0 to
    // 0.9 s takes in the two notes of the first bar, and the range of two bars yields one copy in
    // each.
    RunInScriptCall("note = fep.bar(2).mix_in(quendal.Note(fep, 0))\n"
                    "group = fep.bar(2).mix_in(fep.note_group(0.0, 0.9))\n"
                    "range_group = fep.bar_range(1, 2).mix_in(quendal.Note(fep, 0))\n");
    EXPECT_EQ(Repr("type(note).__name__, type(group).__name__, len(group), type(range_group).__name__, "
                   "len(range_group)"),
              "('Note', 'NoteGroup', 2, 'NoteGroup', 2)")
        << "a Bar gives a Note for a Note and a NoteGroup for a group; a BarRange always a NoteGroup, one copy a bar";
}

TEST_F(BarScripts, MapBeatsMovesEachBeatToItsNewPlace) {
    // One bar of 2 s holds notes at 0, 0.5, 1.0 and 1.5 s; the second bar (2 .. 4 s) the rest.
    SetBarLines(track_, {2.0f, 4.0f});
    RunInScriptCall("fep.bar(1).map_beats([0.3, 0.5, 0.8])\n");
    const std::vector<float> starts = NoteStarts();
    // Three values are the inner borders of four beats, as fractions of the bar: 0.3, 0.5 and 0.8
    // of 2 s are 0.6, 1.0 and 1.6 s. The first beat stays at 0, and the notes from 2.0 s on belong
    // to the next bar and keep their places.
    const std::vector<float> expected = {0.0f, 0.6f, 1.0f, 1.6f, 2.0f, 2.5f, 3.0f, 3.5f};
    ASSERT_EQ(starts.size(), expected.size()) << "mapping beats must neither add nor lose notes";
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(starts[i], expected[i], 0.01) << "note " << i << " is not where its beat was mapped";
    }
    EXPECT_EQ(BarLines(track_), (std::vector<float>{2.0f, 4.0f})) << "mapping beats must not move bar lines";
}

TEST_F(BarScripts, MapBeatsCutsANoteThatCrossesABeat) {
    // A note added from 0.7 to 1.2 s crosses the beat at 1.0 s of a 2 s bar with three beats mapped.
    SetBarLines(track_, {2.0f, 4.0f});
    RunInScriptCall("fep.add_note(at=0.7, duration=0.5)\n");
    RunInScriptCall("fep.bar(1).map_beats([0.3, 0.5, 0.8])\n");
    const std::vector<float> starts = NoteStarts();
    ASSERT_EQ(starts.size(), ScriptApiFixture::kNotes + 2) << "the crossing note must be cut in two at the beat";
    // The second beat, 0.5 to 1.0 s, is squeezed into 0.6 to 1.0 s, so the added note's start at
    // 0.7 moves to 0.6 + 0.2 * 0.4 / 0.5 = 0.76. Its second piece starts on the beat at 1.0 s,
    // beside the note already there, hence 1.0 twice. Only the first bar's six starts are listed.
    const std::vector<float> expected = {0.0f, 0.6f, 0.76f, 1.0f, 1.0f, 1.6f};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(starts[i], expected[i], 0.01) << "note " << i << " is not where its beat was mapped";
    }
}

TEST_F(BarScripts, BeatMarkersFollowTheViewsBarLineAndBeatSettings) {
    // The view settings and the current track are globals shared with other tests, so they are
    // saved here and put back at the end. The checks in between use EXPECT, which does not leave
    // the function, so the restoring lines are reached even after a mismatch.
    const uint8_t barLines = ShowBarLines;
    const uint8_t beatMarkers = ShowBeatMarkers;
    const int32_t current = DLCurrentTrack;
    DLCurrentTrack = track_;
    DLTracks[track_].timeSigNumerator = 4;
    DLTracks[track_].timeSigDenominator = 4;
    struct Case {
        uint8_t barLines;
        uint8_t beatMarkers;
        std::string markers;
    };
    // Positions count from the start of the bar itself, although bar 2 begins at 1.0 s. The second
    // number is 0 for a bar line and 1 for a beat. With bar lines hidden, the marker at the bar's
    // end remains but turns into a beat; no marker is given for position 0.
    const std::vector<Case> cases = {
        {1, 1, "[(0.25, 1), (0.5, 1), (0.75, 1), (1.0, 0)]"},
        {0, 1, "[(0.25, 1), (0.5, 1), (0.75, 1), (1.0, 1)]"},
        {1, 0, "[(1.0, 0)]"},
        {0, 0, "[]"},
    };
    for (const Case& c : cases) {
        ShowBarLines = c.barLines;
        ShowBeatMarkers = c.beatMarkers;
        EXPECT_EQ(Repr("fep.bar(2).beat_markers(at_zoom=1.0)"), c.markers)
            << "bar lines " << int(c.barLines) << ", beat markers " << int(c.beatMarkers);
    }
    ShowBarLines = barLines;
    ShowBeatMarkers = beatMarkers;
    DLCurrentTrack = current;
}

TEST_F(BarScripts, BarRangeIterationEmptyRangesAndKey) {
    Run("loop = [(b.number, round(b.progress, 4)) for b in fep.bar_range(3, 5)]\n");
    // Progress is the share of the range already passed when a bar begins, so three bars give 0,
    // 1/3 and 2/3 and it does not reach 1.
    EXPECT_EQ(Repr("loop"), "[(3, 0.0), (4, 0.3333), (5, 0.6667)]");
    // Bar numbers start at 1, so a first of 0 gives an empty range instead of an error.
    Run("empty = fep.bar_range(0, 3)\n");
    EXPECT_EQ(Repr("(empty.start, empty.end, empty.duration, len(empty.notes), empty.delete())"),
              "(0.0, -1.0, -1.0, 0, None)")
        << "an empty range reads as nothing and deleting it does nothing";
    EXPECT_EQ(Repr("empty.reverse() is empty and empty.play() is empty"), "True");
    EXPECT_EQ(BarCount(), 5u);
    // The key row checks the form of the answer and not a particular key: major is a boolean,
    // sharps and flats are not both in use, and there are at most six of them.
    CheckRows({
        {"setattr(quendal.BarRange(fep, 0, 4, True), 'first', 2)",
         "AttributeError: The 'first' attribute of Fep.bars cannot be changed"},
        {"(lambda r: (r.start, r.end, r.duration, len(r.notes)))(fep.bar_range(2, 3))", "(1.0, 3.0, 2.0, 4)"},
        {"(lambda k: (type(k).__name__, k.major in (False, True), min(k.sharps, k.flats) == 0, "
         "0 <= k.sharps + k.flats <= 6))(fep.bar_range(1, 4).key)",
         "('Key', True, True, True)"},
    });
    RunInScriptCall("r = fep.bar_range(2, 3)\nr.delete()\nafter = (r.first, r.last)\n");
    EXPECT_EQ(BarCount(), 3u) << "deleting bars 2..3 must leave three bars";
    EXPECT_EQ(Repr("after"), "(0, -1)") << "a deleted range must become empty";
}

}  // namespace
