// The Fep methods that make note groups, time ranges, bars and bar ranges (how missing, negative,
// reversed and too large times and bar numbers are treated), and time ranges themselves: their span
// attributes, their notes, the operations that mix notes in or copy the span, validation of their note
// set and its release with the range.
#include "script_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "document/feps/fep_cuts.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/saved_selection.h"
#include "document/tracks/track_table.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "support/test_files.h"
#include "script_api/script_object_records.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"

namespace {

// Every bracketed call in this file enters and leaves its script context with this one record. It
// outlives the single tests, so anything left in it, such as a Fep in undoDisabled, is still there
// when the next test of the same process starts.
QDFepScript runningScript{6, kFepScriptRunning};

class FepRanges : public ScriptApiFixture {
protected:
    // Runs code inside a script call, as a FepScript's code runs: its edits are bracketed.
    void RunInScriptCall(const std::string& code) {
        // Enter and leave name the same script and enclose the whole code. Tests that edit notes
        // or bars come through here, while those that only read or build ranges use plain Run.
        EnterScriptContext(&runningScript, nullptr, false);
        Run(code);
        LeaveScriptContext(&runningScript, 0, false, true, false, false);
    }
};

// One row of a table: a Python expression over names that the fixture or an earlier Run defined,
// such as fep or r, and the exact text it must give.
struct RangeRow {
    std::string expression;
    std::string result;  // repr of the value, or "<type>: <text>" of the error
};

// Evaluates each row's expression in the fixture and compares with its result.
void CheckRows(ScriptApiFixture* fixture, const std::vector<RangeRow>& rows) {
    // The rows run in order in one interpreter and their side effects stay, so a row may build on
    // the state that the row before it left behind.
    for (const RangeRow& row : rows) {
        // The result goes to the global named value, because its repr is read in a second step. An
        // empty error type means that nothing was raised; otherwise value may still hold the
        // result of an earlier row and is not looked at.
        const auto raised = fixture->Raised("value = " + row.expression);
        const std::string outcome = raised.first.empty() ? fixture->Repr("value") : raised.first + ": " + raised.second;
        EXPECT_EQ(outcome, row.result) << row.expression;
    }
}

// A missing start becomes 0 and a missing end becomes the last bar line, 5.0. Negative times are
// raised to 0 before the two are put in order: time_range(2, -1) turns into (2, 0) and then (0.0,
// 2.0). The group (10, 2) becomes 2 to 10 and holds the notes that start at 2.0, 2.5, 3.0 and 3.5,
// hence 4. A time over the limit is refused and not cut down to it.
TEST_F(FepRanges, NoteGroupsAndTimeRangesFillInOrderAndBoundTheirTimes) {
    // Eight notes start every 0.5 s and last 0.2 s; five bars end at 1, 2, 3, 4 and 5 s.
    CheckRows(this, {
        {"len(fep.note_group())", "0"},
        {"(lambda g: (g.start, g.end, len(g)))(fep.note_group(end=5))", "(0.0, 5.0, 8)"},
        {"(lambda g: (g.start, g.end, len(g)))(fep.note_group(10, 2))", "(2.0, 10.0, 4)"},
        {"(lambda g: (g.start, g.end))(fep.note_group(start=-3, end=-1))", "(0.0, 0.0)"},
        {"fep.note_group(end=400000)",
         "RuntimeError: NoteGroup 'end' time must not be greater than 360000 seconds"},
        {"(lambda r: (r.start, r.end))(fep.time_range(start=-1, end=-2))", "(0.0, 0.0)"},
        {"(lambda r: (r.start, r.end))(fep.time_range(start=3))", "(3.0, 5.0)"},
        {"(lambda r: (r.start, r.end))(fep.time_range(2, -1))", "(0.0, 2.0)"},
        {"(lambda r: (r.start, r.end))(fep.time_range(end=4, start=4.5))", "(4.0, 4.5)"},
        {"fep.time_range()", "RuntimeError: At least one of 'start' or 'end' must be supplied"},
        {"fep.time_range(end=400000)",
         "RuntimeError: TimeRange 'end' time must not be greater than 360000 seconds"},
    });
    // Taking the bars away in the track table removes the bar line that fills in a missing end.
    // This has to follow the rows above, which count on five bars.
    DLTracks[track_].barCount = 0;
    EXPECT_EQ(Repr("(lambda g: (g.start, g.end))(fep.note_group(start=-3))"), "(-3.0, 0.0)")
        << "a start given alone on a Fep without bars stays negative and the end is 0";
}

TEST_F(FepRanges, BarsAndBarRangesByNumberAndTime) {
    CheckRows(this, {
        {"fep.bar(0)", "ValueError: 'number' must be at least 1"},
        {"fep.bar(number=-5)", "ValueError: 'number' must be at least 1"},
        {"fep.bar(1) == fep.bar_at(0.0)", "True"},
        {"fep.bar(2) == fep.bar_at(1.0)", "True"},
        {"fep.bar(5) == fep.bar_at(4.99)", "True"},
        {"fep.bar_at(5.0)", "None"},
        {"fep.bar_at(-0.5)", "None"},
        {"(lambda r: (r.first, r.last))(fep.bar_range(last=4))", "(1, 4)"},
        {"(lambda r: (r.first, r.last))(fep.bar_range(5, 2))", "(2, 5)"},
        {"(lambda r: (r.first, r.last))(fep.bar_range(0, 4))", "(0, -1)"},
        {"(lambda r: (r.first, r.last))(fep.bar_range(first=2))", "(2, 5)"},
        {"fep.bar_range(1, 3073)", "RuntimeError: BarRange 'last' bar number must not be greater than 3072"},
        {"fep.bar_range()", "RuntimeError: At least one of 'first' or 'last' must be supplied"},
    });
    // Without bars there is no last bar to complete first=2, and the result is the same (0, -1)
    // pair that the row with a first bar of 0 gave.
    DLTracks[track_].barCount = 0;
    EXPECT_EQ(Repr("(lambda r: (r.first, r.last))(fep.bar_range(first=2))"), "(0, -1)")
        << "a Fep without bars gives an empty range";
}

// The rows change one range step by step, so their order matters. A start of 7 stops at the end,
// 2.0, and an end of 1 stops at the start, 2.0; neither pushes the other side along. The range is
// 2.0 to 3.5 when its notes are counted: those starting at 2.0, 2.5 and 3.0 are in, the one
// starting at 3.5 is not, which makes 3.
TEST_F(FepRanges, TimeRangeSpanAttributes) {
    // The range is kept in a global so that the rows can assign to it. setattr returns None, so
    // "setattr(...) or (...)" goes on to the tuple and shows the span after the assignment.
    Run("r = fep.time_range(1.0, 2.0)\n");
    CheckRows(this, {
        {"(r.start, r.end, r.duration)", "(1.0, 2.0, 1.0)"},
        {"setattr(r, 'start', -3) or (r.start, r.end)", "(0.0, 2.0)"},
        {"setattr(r, 'start', 7) or (r.start, r.end)", "(2.0, 2.0)"},
        {"setattr(r, 'end', 1) or (r.start, r.end)", "(2.0, 2.0)"},
        {"setattr(r, 'end', 3.5) or (r.start, r.end)", "(2.0, 3.5)"},
        {"setattr(r, 'start', 'x')", "TypeError: A TimeRange's start time must be set to a number"},
        {"delattr(r, 'end')", "AttributeError: A TimeRange's end time cannot be deleted"},
        {"len(r.notes)", "3"},
        {"quendal.TimeRange(fep, 2147483647)", "ValueError: NoteGroup not found"},
    });
}

TEST_F(FepRanges, MixingInAndCopyingGiveObjectsOfTheirKind) {
    // Taken before the script runs, since mixing in adds notes to this same list.
    const uint32_t before = DLTracks[track_].noteLists[0].count;
    // Note 0 gives one note, and the group from 0.0 to 0.9 gives the two that start at 0.0 and
    // 0.5. That is why the group has length 2 and the list grows by 3.
    RunInScriptCall("r = fep.time_range(1.0, 2.0)\nnote = r.mix_in(quendal.Note(fep, 0))\n"
                    "group = r.mix_in(fep.note_group(0.0, 0.9))\n");
    EXPECT_EQ(Repr("type(note).__name__, type(group).__name__, len(group)"), "('Note', 'NoteGroup', 2)");
    EXPECT_EQ(DLTracks[track_].noteLists[0].count, before + 3) << "three notes must have been mixed in";
    // The range r is still alive from the earlier call. It lasts one second, and the copy must
    // keep that length at its new place.
    RunInScriptCall("copy = r.copy_to()\n");
    EXPECT_EQ(Repr("type(copy).__name__, copy.start >= 5.0, copy.duration"), "('TimeRange', True, 1.0)")
        << "a copy without a time goes after the Fep's last bar line";
}

TEST_F(FepRanges, ATimeRangeOwnsItsNoteSet) {
    Run("r = fep.time_range(1.0, 2.0)\n");
    const uint32_t id = reinterpret_cast<TimeRangeObject*>(Global("r"))->setId;
    // The note set is taken away while r still refers to it by id. The next read of an attribute
    // must notice this and raise an error, as the object itself cannot know of the removal
    // beforehand.
    NoteSetRemove(id);
    EXPECT_EQ(Raised("r.start"), std::make_pair(std::string("RuntimeError"), "TimeRange not found (2)" + ReportSuffix()));

    // Assigning r again drops the stale range, so a range whose set is already gone gets released
    // here as well.
    Run("r = fep.time_range(1.0, 2.0)\n");
    const uint32_t made = reinterpret_cast<TimeRangeObject*>(Global("r"))->setId;
    // This set belongs to the track and is only wrapped by a TimeRange through its id, whereas the
    // set behind r was made for r.
    const uint32_t saved = NoteSelectionSavedRangeId(track_, true);
    // Both ranges are dropped in one statement, so the different outcomes below come from who owns
    // the set and not from the way the objects end.
    Run("own = quendal.TimeRange(fep, " + std::to_string(saved) + ")\ndel r, own\n");
    EXPECT_EQ(NoteSetFind(made), nullptr) << "a dropped time range must free its note set";
    EXPECT_NE(NoteSetFind(saved), nullptr) << "the track's selected range must survive its time range";
}

// The insert methods refuse a negative time with an error, where time_range would raise it to 0. A
// duration of 0 is refused too, since no gap would be made.
TEST_F(FepRanges, InsertingBarsAndTime) {
    CheckRows(this, {
        {"fep.insert_bars(0, 1)", "ValueError: 'at' must be at least 1"},
        {"fep.insert_bars(at=2, number=0)", "ValueError: 'number' must be at least 1"},
        {"fep.insert_time(0, 0)", "ValueError: 'duration' must be greater than 0"},
        {"fep.insert_time(-1, 1)", "ValueError: 'at' must be at least 0"},
        {"fep.stop()", "None"},
    });
    // Two bars put in at 2 become bars 2 and 3, and the five bars of the fixture become seven.
    RunInScriptCall("bars = fep.insert_bars(2, 2)\n");
    EXPECT_EQ(Repr("bars.first, bars.last"), "(2, 3)");
    EXPECT_EQ(DLTracks[track_].barCount, 7u) << "two bars must have been inserted";
    // Read after the bars went in, so that the later difference holds the shift of insert_time
    // alone.
    const float later = NoteAt(track_, DLTracks[track_].noteLists[0].count - 1).start;
    // The first note crosses the gap's start and is cut there: the notes after the gap move.
    RunInScriptCall("gap = fep.insert_time(at=0.1, duration=0.5)\n");
    // Rounded because 0.1 has no exact binary form.
    EXPECT_EQ(Repr("type(gap).__name__, round(gap.start, 4), round(gap.duration, 4)"), "('TimeRange', 0.1, 0.5)");
    // The last index is worked out again from the count, because cutting the first note at 0.1 can
    // change the number of notes.
    EXPECT_FLOAT_EQ(NoteAt(track_, DLTracks[track_].noteLists[0].count - 1).start, later + 0.5f)
        << "the notes after the gap must move by its length";
}

TEST_F(FepRanges, AddedNotesArePitchedOrPercussionWithTheirLength) {
    CheckRows(this, {
        {"fep.add_note(-1)", "ValueError: 'at' must not be less than 0"},
        {"fep.add_note(1.0, -1)", "ValueError: 'duration' must not be less than 0"},
    });
    // Both notes start at 1.0, so the start cannot tell them apart. The checks find each one
    // through the index its own object holds after both were added.
    RunInScriptCall("plain = fep.add_note(1.0)\ndrum = fep.add_note(at=1.0, duration=0.5, percussion=True)\n");
    const auto* plain = reinterpret_cast<NoteObject*>(Global("plain"));
    const auto* drum = reinterpret_cast<NoteObject*>(Global("drum"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(drum, nullptr);
    const DLNote& pitched = NoteAt(track_, static_cast<uint32_t>(plain->index));
    EXPECT_EQ(pitched.part.pitch, 60.0f);
    EXPECT_EQ(pitched.start, 1.0f);
    EXPECT_EQ(pitched.end, 1.0f) << "a note added without a duration has no length";
    ASSERT_NE(pitched.part.body, nullptr);
    EXPECT_EQ(pitched.part.body->harmonicCount, 1);
    const DLNote& percussion = NoteAt(track_, static_cast<uint32_t>(drum->index));
    EXPECT_EQ(percussion.part.pitch, 28.0f);
    // The length of the percussion note is held only to within 0.02 s, while the times of the
    // plain note must match exactly.
    EXPECT_NEAR(percussion.end - percussion.start, 0.5f, 0.02f);
    ASSERT_NE(percussion.part.body, nullptr);
    EXPECT_EQ(percussion.part.body->harmonicCount, 48);
    // The flag is the sign bit of a signed value, so a body that carries it reads as negative.
    EXPECT_LT(percussion.part.body->flags, 0) << "a percussion note's body must carry the percussion flag";
}

TEST_F(FepRanges, MovingAFepInTheFepList) {
    // The count is raised first because FepListResize takes no argument to tell it the new size.
    // The entry at index 1 is set up only if the resize worked.
    FepListCount = 2;
    ASSERT_TRUE(FepListResize() && FepListEntryInit(1));
    const uint32_t second = FepListEntries[1].fepId;
    Run("other = quendal.Fep(" + std::to_string(second) + ", -1)\n");
    EXPECT_EQ(Repr("other.move(-100) is other"), "True");
    EXPECT_EQ(FepListEntries[0].fepId, second) << "moving by -100 must put the Fep at the top";
    // The argument is a number of places relative to the present one. A move by 0 leaves the Fep
    // at index 0, and a move by 5 would lead to index 5, so in a list of two it stops at index 1.
    Run("other.move(0)\nother.move(by=5)\n");
    EXPECT_EQ(FepListEntries[1].fepId, second) << "moving past the end must stop at the last place";
}

TEST_F(FepRanges, NewFepcutSaveAndTheUndoBracket) {
    Run("cut = fep.new_fepcut('Verse')\n");
    const FepListEntry& entry = FepListEntries[0];
    // This must hold before cuts[0] is read below.
    ASSERT_EQ(entry.cutCount, 1);
    EXPECT_EQ(reinterpret_cast<FepObject*>(Global("cut"))->fepId, entry.cuts[0].fepId);
    EXPECT_EQ(WideToUtf8(entry.cuts[0].name), "Verse");
    EXPECT_NE(entry.cuts[0].flags & kFepCutMadeByScript, 0) << "a FepCut a script makes must be marked so";

    // An entry that holds the most FepCuts takes no more: None, no error.
    FepListEntry& full = FepListEntries[0];
    // The new pointer is checked before it replaces full.cuts, because realloc leaves the old
    // array valid when it fails.
    auto* cuts = static_cast<FepCutEntry*>(std::realloc(full.cuts, kMaxFepCuts * sizeof(FepCutEntry)));
    ASSERT_NE(cuts, nullptr);
    full.cuts = cuts;
    // It starts at the present count, which keeps the 'Verse' FepCut and fills only the slots that
    // realloc added without initialising them.
    for (int32_t c = full.cutCount; c < kMaxFepCuts; ++c) FepCutEntryInit(&full.cuts[c], 0);
    full.cutCount = static_cast<uint8_t>(kMaxFepCuts);
    EXPECT_EQ(Repr("fep.new_fepcut('One more')"), "None");

    EXPECT_EQ(Repr("fep.save() is fep"), "True") << "a Fep without a document path is left unsaved";
    const std::string path = FreshTestFolder("fep_save") + "/Saved.fep";
    WideCopy(FepListEntries[0].documentPath, kFepPathCapacity, Utf8ToWide(path).c_str());
    // The mark is set by hand so that the later check proves save() cleared it.
    FepListEntries[0].flags |= kFepChanged;
    Run("fep.save()\n");
    EXPECT_FALSE(FileBytes(path).empty()) << "save() must write the Fep's document";
    EXPECT_EQ(FepListEntries[0].flags & kFepChanged, 0) << "a saved Fep must no longer be marked changed";

    // The installed list is put back at the end. The context is entered directly and not through
    // RunInScriptCall, because undoDisabled has to be looked at between the calls, while the
    // script is still running.
    QDFepScript* installed = InstalledFepScripts;
    InstalledFepScripts = &runningScript;
    EnterScriptContext(&runningScript, nullptr, false);
    Run("fep.undo_begin()\n");
    EXPECT_EQ(runningScript.undoDisabled, std::vector<uint32_t>{fepId_}) << "the Fep must join the script's bracket";
    Run("fep.undo_begin()\n");
    EXPECT_EQ(runningScript.undoDisabled.size(), 1u) << "a Fep joins the bracket once";
    Run("fep.undo_end()\n");
    EXPECT_TRUE(runningScript.undoDisabled.empty());
    // The script is still installed when its context is left, and the old list returns only after
    // that, the reverse of the order used to set them up.
    LeaveScriptContext(&runningScript, 0, false, true, false, false);
    InstalledFepScripts = installed;
}

}  // namespace
