// Editing whole note groups from scripts: shifting and setting pitch (one undo step), deleting with
// running loops, copying and moving in time with the duration limit, stretching, filtering with add or
// omit, grouping, clearing and joining, and the refusals of missing or conflicting arguments.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "script_fixture.h"
#include "storage/fep_list.h"
#include "storage/undo_store.h"

namespace {

// Each test edits the fixture's notes through script code and then reads the result from the C++
// model, or through Repr where the script's view counts. The helpers look the track up afresh at
// each call, so they show the state after an edit and may be called on both sides of it.
class NoteGroupEdits : public ScriptApiFixture {
protected:
    uint32_t NoteCount() const { return DLTracks[track_].noteLists[0].count; }
    float PitchOf(uint32_t note) const { return DLTracks[track_].noteLists[0].notes[note].part.pitch; }
    // The result is -1 when the Fep is not in the list. A before-and-after comparison then fails,
    // because -1 is found where -1 + 1 = 0 is expected.
    int32_t UndoSteps() const {
        for (uint32_t i = 0; i < FepListCount; ++i) {
            if (FepListEntries[i].fepId == fepId_) {
                // An entry that has no undo store yet counts as 0 steps, so the first stored edit
                // still shows as a rise of one.
                return FepListEntries[i].undo != nullptr ? FepListEntries[i].undo->count : 0;
            }
        }
        return -1;
    }
    // The error of code run inside a script call, as "<type>: <text>" ("" when none was raised).
    std::string ErrorOf(const std::string& code) {
        const auto raised = RaisedInScriptCall(code);
        // A call that raises nothing yields an empty string, so an edit that is wrongly accepted
        // fails the comparison with its expected text.
        return raised.first.empty() ? "" : raised.first + ": " + raised.second;
    }
};

// Eight notes start every 0.5 s and last 0.2 s; five bars end at 1, 2, 3, 4 and 5 s.

TEST_F(NoteGroupEdits, RefusedArguments) {
    struct Case {
        std::string code;
        std::string error;
    };
    // One group serves all the rows, since each row must be refused and so leaves its range of 2
    // to 3 s as it was.
    Run("g = fep.note_group(2.0, 3.0)\n");
    // An explicit 2147483647.0 must be reported exactly like an argument left out. The rows with
    // 359999.5 start within the limit and fail by their length: 359999.5 + 1 = 360000.5 s, over
    // the allowed 360000.
    for (const Case& c : std::vector<Case>{
             {"g.adjust_pitch(by=2147483647.0)", "TypeError: 'by' must be supplied"},
             {"g.reduce_layers(2147483647.0)", "TypeError: 'to' must be supplied"},
             {"g.assign_pitch(to=2147483647.0)", "TypeError: 'to' must be supplied"},
             {"g.stretch()", "TypeError: Either 'start', 'end' or 'duration' must be supplied"},
             {"g.stretch(end=4, duration=1)", "TypeError: Only one of 'end' or 'duration' may be supplied"},
             {"g.stretch(end=400000)", "RuntimeError: The Fep duration cannot be longer than 360000 seconds"},
             {"g.stretch(start=359999.5, duration=1)",
              "RuntimeError: The Fep duration cannot be longer than 360000 seconds"},
             {"g.copy_to(359999.5)", "RuntimeError: The Fep duration cannot be longer than 360000 seconds"},
             {"g.move_to(time=359999.5)", "RuntimeError: The Fep duration cannot be longer than 360000 seconds"},
             {"g.copy_to(1.0, 2.0)", "TypeError: Only one 'time' can be supplied"},
             {"g.filter()", "TypeError: Either 'add' or 'omit' must be specified"},
             {"g.filter(lambda n: True, omit=lambda n: True)", "TypeError: Only one of 'add' or 'omit' may be specified"},
             {"g.filter(len)", "TypeError: argument 1 must be function, not builtin_function_or_method"},
         }) {
        EXPECT_EQ(ErrorOf(c.code), c.error) << c.code;
    }
    EXPECT_EQ(NoteCount(), kNotes) << "refused edits must leave the notes alone";
}

TEST_F(NoteGroupEdits, PitchShiftAndAssignedPitchUndoInOneStep) {
    // This one reading serves for both notes below, so the check of note 0 also relies on the
    // fixture giving notes 0 and 4 the same pitch.
    const float before = PitchOf(4);
    // The range takes notes 4 and 5, which start at 4 x 0.5 = 2.0 s and at 2.5 s. Note 6 starts
    // exactly at 3.0 s and stays out.
    RunInScriptCall("fep.note_group(2.0, 3.0).adjust_pitch(by=2)\n");
    EXPECT_NEAR(PitchOf(4), before + 2.0f, 0.01f) << "the note at 2 s must be two semitones higher";
    EXPECT_NEAR(PitchOf(0), before, 0.01f) << "a note outside the group must keep its pitch";

    // Counted after the shift above, so that only the step of the assignment is measured.
    const int32_t steps = UndoSteps();
    RunInScriptCall("g = fep.note_group(0.0, 1.0)\ng.assign_pitch(72.5)\n");
    for (uint32_t note : {0u, 1u}) {
        EXPECT_FLOAT_EQ(PitchOf(note), 72.5f) << "note " << note << " must take the assigned pitch";
        // Pitch and frequency are separate fields that must agree. For 72.5 the formula gives 440
        // x 2^(3.5 / 12), about 538.6 Hz.
        EXPECT_NEAR(DLTracks[track_].noteLists[0].notes[note].part.frequency, 440.0 * std::exp2((72.5 - 69.0) / 12.0),
                    0.01)
            << "note " << note << " must take the frequency of the assigned pitch";
    }
    EXPECT_EQ(UndoSteps(), steps + 1) << "assigning a pitch must store one undo step";
}

TEST_F(NoteGroupEdits, ReducingLayersDropsTheQuietOnesAndSilentNotes) {
    // Note 4: every harmonic's third layer is quiet (60 dB below the rest); note 5 is silent throughout.
    for (uint32_t note : {4u, 5u}) {
        DLNoteData* body = BodyOf(note);
        // The number of frames is also the distance between two layers in the amplitude array.
        const int32_t frames = body->endFrame - body->firstFrame;
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                // A level of 20 against 30000 is a ratio of about -63.5 dB, which puts the third
                // layer below the -50 used in the call, while the two others are equally loud.
                const uint16_t level = note == 5 ? 0 : l == 2 ? 20 : 30000;
                // Amplitudes lie layer after layer, so layer l fills the entries from l x frames
                // up to (l + 1) x frames. With 20 frames, layer 2 takes entries 40 to 59.
                std::fill(body->harmonics[k]->amplitude + l * frames, body->harmonics[k]->amplitude + (l + 1) * frames,
                          level);
            }
        }
    }
    RunInScriptCall("fep.note_group(2.0, 3.0).reduce_layers(to=-50)\n");
    EXPECT_EQ(NoteCount(), kNotes - 1) << "the silent note must be deleted";
    // The body is looked up again because the edit may have replaced it. Index 4 still names the
    // same note, since the deleted note 5 came after it.
    const DLNoteData* kept = BodyOf(4);
    // All six harmonics must remain, as each keeps two loud layers; only the layer counts may
    // shrink.
    ASSERT_EQ(kept->harmonicCount, 6);
    for (uint32_t k = 0; k < kept->harmonicCount; ++k) {
        EXPECT_EQ(kept->layerCounts[k], 2) << "harmonic " << k << " must keep only its two loud layers";
    }
    EXPECT_EQ(BodyOf(0)->layerCounts[0], 3) << "a note outside the group must keep its layers";
}

TEST_F(NoteGroupEdits, DeleteEmptiesTheGroupAndRestartsItsLoops) {
    // The iterator is advanced once before the deletion. Without that step, a restart could not be
    // told from a loop that had never begun.
    RunInScriptCall("g = fep.note_group(2.0, 3.0)\nit = iter(g)\nnext(it)\nresult = g.delete()\n");
    EXPECT_EQ(NoteCount(), kNotes - 2) << "the two notes of the group must be deleted";
    EXPECT_EQ(Repr("result, len(g)"), "(None, 0)");
    // The emptied group object stays usable and is refilled with notes 0 and 1, which the old
    // iterator then walks.
    Run("g.include(fep.note_group(0.0, 1.0))\n");
    // A loop that had kept its place after one note would give 1 here instead of 2.
    EXPECT_EQ(Repr("len(list(it))"), "2") << "a loop over a deleted group must start again from its first note";
}

TEST_F(NoteGroupEdits, CopyAndMoveInTime) {
    // The group's notes at 2.0 and 2.5 s must keep their distance of 0.5 s, so the copy lands at
    // 0.0 and 0.5 s.
    RunInScriptCall("g = fep.note_group(2.0, 3.0)\ncopy = g.copy_to(-1.0)\n");
    EXPECT_EQ(NoteCount(), kNotes + 2) << "copying must add the group's two notes";
    EXPECT_EQ(Repr("type(copy).__name__, sorted(round(n.start, 3) for n in copy)"), "('NoteGroup', [0.0, 0.5])")
        << "a negative time places the copy at the first bar's start";
    EXPECT_EQ(Repr("sorted(round(n.start, 3) for n in g)"), "[2.0, 2.5]") << "the source stays where it was";

    // The count expected afterwards still includes the two notes added by the copy above. Unlike
    // copying, moving hands back the same group object with its notes at new times.
    RunInScriptCall("moved = g.move_to(time=4.0)\n");
    EXPECT_EQ(NoteCount(), kNotes + 2) << "moving must not add notes";
    EXPECT_EQ(Repr("moved is g, sorted(round(n.start, 3) for n in g)"), "(True, [4.0, 4.5])");
}

TEST_F(NoteGroupEdits, StretchSwapsAStartAfterTheEnd) {
    // The two times are taken in ascending order whichever way round they are given, so the group
    // of 1 s becomes one of 2 s, from 2.0 to 4.0.
    RunInScriptCall("g = fep.note_group(2.0, 3.0)\ng.stretch(start=4.0, end=2.0)\n");
    EXPECT_EQ(Repr("round(g.start, 3), round(g.end, 3)"), "(2.0, 4.0)");
    // A zero duration is accepted rather than refused, but the range must not collapse to nothing.
    RunInScriptCall("g.stretch(duration=0.0)\n");
    EXPECT_EQ(Repr("g.end > g.start"), "True") << "a duration of 0 keeps at least one analysis frame";
}

TEST_F(NoteGroupEdits, FilterAddsOrOmitsInTheGroupsOrder) {
    // The eight notes start at 0.0 to 3.5 s, so the test function splits them four and four, and
    // add and omit must return exact complements.
    Run("g = fep.note_group(0.0, 5.0)\n"
        "late = lambda n: n.start >= 2.0\n");
    EXPECT_EQ(Repr("[round(n.start, 2) for n in g.filter(late)]"), "[2.0, 2.5, 3.0, 3.5]");
    EXPECT_EQ(Repr("[round(n.start, 2) for n in g.filter(omit=late)]"), "[0.0, 0.5, 1.0, 1.5]");
    // The lambda binds the filtered group once, so that its length, start and end are read from
    // the same object.
    EXPECT_EQ(Repr("(lambda e: (len(e), e.start, e.end))(g.filter(add=lambda n: False))"), "(0, 0.0, 5.0)")
        << "an empty result keeps the source group's range";
    EXPECT_EQ(Raised("g.filter(lambda n: 1 / 0)").first, "ZeroDivisionError")
        << "an error of the filter function must stand";
    // A filter that grows the group while it runs yields more notes than the group held.
    Run("small = fep.note_group(0.0, 0.6)\n"
        "def grow(n):\n"
        "    small.include(fep.note_group(1.0, 5.0))\n"
        "    return True\n"
        "grown = small.filter(grow)\n");
    // The small group begins with the notes at 0.0 and 0.5 s. The first call of the filter adds
    // the six from 1.0 to 3.5 s, giving 2 + 6 = 8; the later calls include the same notes again
    // and must add none.
    EXPECT_EQ(Repr("len(grown)"), "8") << "the new group must grow to every yielded note";
}

TEST_F(NoteGroupEdits, GroupClearAndJoin) {
    // The range ends before note 1 starts at 0.5 s, so the group holds note 0 alone.
    RunInScriptCall("fep.note_group(0.0, 0.3).group()\n");
    EXPECT_EQ(DLTracks[track_].groupHead, nullptr) << "a single note must not be grouped";
    RunInScriptCall("fep.note_group(0.0, 1.0).group()\n");
    EXPECT_NE(DLTracks[track_].groupHead, nullptr) << "two notes must be grouped";
    // A new group object is made from the same time range, so dissolving does not depend on the
    // object that did the grouping.
    RunInScriptCall("fep.note_group(0.0, 1.0).ungroup(flatten=True)\n");
    EXPECT_EQ(DLTracks[track_].groupHead, nullptr) << "ungrouping must dissolve the group";

    Run("c = fep.note_group(0.0, 5.0)\nc.clear()\n");
    // Clearing resets the range to -1.0 as well, whereas an empty filter result keeps the range of
    // its source.
    EXPECT_EQ(Repr("len(c), c.start, c.end"), "(0, -1.0, -1.0)");
    EXPECT_EQ(NoteCount(), kNotes) << "clearing a group must not touch its notes";

    // Joining returns a single Note and not a group, and the track loses one note for the pair.
    RunInScriptCall("joined = fep.note_group(0.0, 1.0).join_notes()\n");
    EXPECT_EQ(Repr("type(joined).__name__"), "'Note'");
    EXPECT_EQ(NoteCount(), kNotes - 1) << "two notes joined must become one";
}

}  // namespace
