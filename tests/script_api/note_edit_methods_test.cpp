// quendal.Note's edit methods as a FepScript uses them on fixture notes of the real document model:
// refused arguments and limits, deleting, copying and moving a note, inserting slices, the pitch,
// formant, volume and panning adjustments, the multiple-edit period, notes on a locked layer and a note's
// defaults (its layer, level and sound).
#include "script_fixture.h"

#include <string>

#include "document/tracks/level_pan_conversions.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "document/tracks/layer_operations.h"
#include "script_api/script_object_records.h"

namespace {

using Error = std::pair<std::string, std::string>;

class NoteEdits : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        // The tests below show that note 2 runs from 1.0 to 1.2 seconds and that note 5 starts at
        // 2.5.
        Run("note = quendal.Note(fep, 2)\nlater = quendal.Note(fep, 5)");
    }
    uint32_t NoteCount() const { return DLTracks[track_].noteLists[0].count; }
};

TEST_F(NoteEdits, RefusedArgumentsAndLimitsChangeNothing) {
    // Lengthens note 3 to 29.5 seconds by moving its end, so that inserting one more second goes
    // over the 30-second limit.
    NoteAt(track_, 3).end = NoteAt(track_, 3).start + 29.5f;
    Run("long_note = quendal.Note(fep, 3)");
    const struct {
        const char* code;
        // For the two 359999.9 rows the start alone is still below 360000; it is the note's length
        // of 0.2 seconds that takes the end past the limit.
        Error error;
    } kRows[] = {
        {"note.insert_slices(0)", {"ValueError", "'duration' must be greater than zero"}},
        {"note.insert_slices(1.0, at=-1)", {"ValueError", "'at' must not be less than zero"}},
        {"long_note.insert_slices(1.0)", {"RuntimeError", "Notes cannot be longer than 30 seconds"}},
        {"note.adjust_pitch()", {"TypeError", "'by' must be supplied"}},
        {"note.copy_to(359999.9)", {"RuntimeError", "The Fep duration cannot be longer than 360000 seconds"}},
        {"note.move_to(359999.9)", {"RuntimeError", "The Fep duration cannot be longer than 360000 seconds"}},
        {"note.edits_pause()", {"RuntimeError", "Note is not set up for multiple edits"}},
    };
    for (const auto& row : kRows) {
        EXPECT_EQ(RaisedInScriptCall(row.code), row.error) << row.code;
    }
    EXPECT_EQ(NoteCount(), kNotes) << "no refused call may add or remove a note";
    EXPECT_EQ(NoteDataFrameCount(BodyOf(2)), kFrames) << "no refused call may add slices";
    EXPECT_FLOAT_EQ(NoteAt(track_, 2).start, 1.0f) << "no refused call may move the note";
    // Ending edits that were not started is allowed, in contrast to pausing them, which is one of
    // the refused rows above.
    RunInScriptCall("note.edits_end()");
}

TEST_F(NoteEdits, DeletedNoteReportsItselfDeletedAndLaterNotesMoveUp) {
    // Fetched before the deletion, so the script holds on to a volume object that outlives its
    // note.
    Run("vol = note.volume");
    RunInScriptCall("result = note.delete()");
    EXPECT_EQ(Repr("result"), "None");
    EXPECT_EQ(NoteCount(), kNotes - 1);
    EXPECT_EQ(Raised("note.start"), Error("RuntimeError", "Note not found - has it been deleted?"));
    EXPECT_EQ(Repr("vol._owner"), "None") << "the deleted note's cached volume must be let go";
    // later stood for index 5 and the deletion moved that note to 4. Its start still reads 2.5, so
    // the object followed its note and did not slide to the next one.
    EXPECT_FLOAT_EQ(static_cast<float>(PyFloat_AsDouble(Eval("later.start"))), 2.5f)
        << "a Note object of a later note must keep standing for the same note";
}

TEST_F(NoteEdits, CopiesAndMovesKeepTheirObjectsTrue) {
    RunInScriptCall("copy = note.copy_to()");
    EXPECT_EQ(NoteCount(), kNotes + 1);
    EXPECT_EQ(Repr("copy.start == note.start, copy is note, note.start"), "(True, False, 1.0)")
        << "copy_to() puts a copy at the note's own start and leaves the note as it was";
    // Only the start is given; the copy keeps the original's length of 0.2 seconds.
    RunInScriptCall("copy2 = note.copy_to(3.25)");
    EXPECT_EQ(Repr("round(copy2.start, 4), round(copy2.end - copy2.start, 4)"), "(3.25, 0.2)");

    // The end moves along with the start, 0.125 + 0.2 = 0.325, and the call returns the very
    // object it was made on.
    RunInScriptCall("moved = later.move_to(0.125)");
    EXPECT_EQ(Repr("moved is later, round(later.start, 4), round(later.end, 4)"), "(True, 0.125, 0.325)")
        << "moving within the Fep keeps the object and shifts both times";
}

TEST_F(NoteEdits, StretchingNeverLeavesANoteShorterThanOneFrame) {
    // One frame of the track, the least length a note can be stretched to.
    const double step = DLTracks[track_].timeStep;
    // The end is held at 1.2 when only a start is given, so a start of 5.0 is brought back to one
    // step before it.
    RunInScriptCall("note.stretch(start=5.0)");
    EXPECT_NEAR(NoteAt(track_, 2).start, 1.2 - step, 1e-5) << "a start past the end stops one frame before it";
    RunInScriptCall("later.stretch(duration=0)");
    EXPECT_NEAR(NoteAt(track_, 5).end - NoteAt(track_, 5).start, step, 1e-5);
    RunInScriptCall("other = quendal.Note(fep, 6)\nother.stretch(duration=0.4)");
    EXPECT_NEAR(NoteAt(track_, 6).end, 3.4, 1e-5);
    // The length goes from 0.2 to 0.4 seconds by doubling the time each frame lasts, from 0.01 to
    // 0.02, and not by adding frames.
    EXPECT_NEAR(BodyOf(6)->timeStep, 0.02, 1e-5) << "twice the length stretches the body's frames twice as long";
}

TEST_F(NoteEdits, InsertedSlicesLengthenTheNoteAndComeBackAsARange) {
    // A frame lasts 0.01 seconds, so 0.05 makes five slices and 0.02 is frame 2 counted from zero.
    // The range reads 3 to 7 because scripts count slices from one.
    RunInScriptCall("r = note.insert_slices(0.05, at=0.02)");
    EXPECT_EQ(NoteDataFrameCount(BodyOf(2)), kFrames + 5);
    EXPECT_EQ(Repr("r.first, r.last"), "(3, 7)") << "five slices go in at the third slice";
    RunInScriptCall("r = note.insert_slices(0.001)");
    EXPECT_EQ(NoteDataFrameCount(BodyOf(2)), kFrames + 6) << "a very short duration still inserts one slice";
    // The body has 20 + 5 + 1 frames by now, so the slice appended at the end is number 26 counted
    // from one.
    EXPECT_EQ(Repr("r.first, r.last"), "(26, 26)") << "without 'at' the slice goes after the last one";
}

TEST_F(NoteEdits, AdjustmentsChangeEveryFrame) {
    // The pointer is kept through all the adjustments below, which change the body's arrays in
    // place.
    DLNoteData* body = BodyOf(2);
    body->harmonics[0]->amplitude[0] = 30000;
    body->harmonics[0]->amplitude[1] = 1000;
    body->harmonics[0]->pan[0] = 0;
    ASSERT_NE(body->formant, nullptr) << "the fixture body has formants";
    body->formant[0] = 200.0f;
    body->formant[1] = 2000.0f;
    NoteAt(track_, 2).part.frequency = 220.0f;
    NoteAt(track_, 2).part.pitch = 57.0f;
    const float range[2] = {FullPitchRange[0], FullPitchRange[1]};
    // The pitch range is a global; these values leave room for the move from 57 to 69 and are
    // replaced by the saved pair at the end.
    FullPitchRange[0] = 12.0f;
    FullPitchRange[1] = 120.0f;

    RunInScriptCall("note.adjust_volume(0)");
    EXPECT_EQ(body->harmonics[0]->amplitude[1], 1000) << "adjust_volume(0) must leave amplitudes alone";
    RunInScriptCall("note.adjust_volume(6)");
    EXPECT_EQ(body->harmonics[0]->amplitude[0], 32767) << "a louder amplitude stops at full scale";
    // 1000 times a gain of about 1.9953 gives 1995, with one unit allowed for rounding.
    EXPECT_NEAR(body->harmonics[0]->amplitude[1], 1995, 1);

    RunInScriptCall("note.adjust_panning(90)");
    // Panning is asked to go 90 degrees from 0 but is held at 45, the furthest right.
    EXPECT_EQ(body->harmonics[0]->pan[0], AngleToPan(45.0)) << "panning stops at the right edge";

    RunInScriptCall("note.adjust_formant_pitch(12)");
    EXPECT_NEAR(body->formant[0], 400.0f, 0.01f) << "an octave up doubles the formant";
    // Doubling 2000 Hz would give 4000, so the value is cut to the upper limit, while the 200 Hz
    // entry beside it is free to reach 400.
    EXPECT_FLOAT_EQ(body->formant[1], 2217.0f) << "formants stay inside the display frequency range";

    RunInScriptCall("note.adjust_pitch(12)");
    EXPECT_NEAR(NoteAt(track_, 2).part.frequency, 440.0f, 1.0f) << "an octave up doubles the pitch";
    // Pitch and frequency are two stored fields for one thing and have to move together: 57 to 69
    // in semitones as 220 doubles to 440 Hz.
    EXPECT_NEAR(NoteAt(track_, 2).part.pitch, 69.0f, 0.01f);
    FullPitchRange[0] = range[0];
    FullPitchRange[1] = range[1];
}

TEST_F(NoteEdits, ANoteOnALockedLayerRefusesEveryEdit) {
    DLTrackTables* tables = DLTrackTablesOf(&DLTracks[track_]);
    ASSERT_NE(tables, nullptr);
    tables->layers[0] = DLLayer{};
    tables->layers[0].flags = kLayerSelected;
    // This layer is left without the selected flag that layer 0 carries. The note is assigned to
    // it by id below, and that is the state in which every edit must be refused.
    tables->layers[1] = DLLayer{};
    tables->layers[1].id = 1;
    // The count has to cover both entries filled in above, since the layer table on its own does
    // not tell how many are in use.
    DLTracks[track_].layerCount = 2;
    BodyOf(2)->layerBlock[0].layerId = 1;
    const uint16_t amplitude = BodyOf(2)->harmonics[0]->amplitude[0];
    for (const char* code : {"note.delete()", "note.move_to(3.0)", "note.reverse()", "note.insert_slices(0.1)",
                             "note.adjust_pitch(2)", "note.adjust_volume(6)", "note.adjust_panning(10)",
                             "note.adjust_formant_pitch(3)"}) {
        EXPECT_EQ(RaisedInScriptCall(code),
                  Error("RuntimeError", "Note is assigned to a locked layer and cannot be edited"))
            << code;
    }
    EXPECT_EQ(NoteCount(), kNotes);
    EXPECT_EQ(NoteDataFrameCount(BodyOf(2)), kFrames);
    // Checked besides the error, because an edit that raised after it had begun to change the
    // sound would pass the message check.
    EXPECT_EQ(BodyOf(2)->harmonics[0]->amplitude[0], amplitude) << "a refused edit must leave the sound alone";
    EXPECT_FLOAT_EQ(NoteAt(track_, 2).start, 1.0f);
}

TEST_F(NoteEdits, DefaultsPutTheNoteOnTheSelectedLayerOrOnANewPianoLayer) {
    DLTrack& track = DLTracks[track_];
    DLTrackTables* tables = DLTrackTablesOf(&track);
    ASSERT_NE(tables, nullptr);
    // Clears just the selected bit and keeps the layers' other flags. With no layer selected, the
    // first call must take the path that adds one.
    for (uint32_t k = 0; k < track.layerCount; ++k) tables->layers[k].flags &= ~kLayerSelected;
    RunInScriptCall("result = note.apply_defaults()");
    EXPECT_EQ(Repr("result is note"), "True") << "apply_defaults must return the note";
    const int32_t selected = DLFirstSelectedLayerIndex(track_);
    // A negative index means that no layer is selected. The test stops there, because the index is
    // used on the layer table next.
    ASSERT_GE(selected, 0) << "with no layer selected the Piano layer was not added and selected";
    EXPECT_EQ(tables->layers[selected].id, 3) << "the layer added is not the built-in Piano";
    EXPECT_EQ(BodyOf(2)->layerBlock[0].layerId, 3) << "the note did not go to the new layer";
    // Note 5 has not been edited, so its first amplitude serves as the level note 2 had before the
    // call.
    EXPECT_EQ(BodyOf(2)->harmonics[0]->amplitude[0], BodyOf(5)->harmonics[0]->amplitude[0])
        << "a note of many harmonics must keep its level";

    // A note of one harmonic with one layer (drawn by hand) is given a steady level.
    ReshapeBody(5, kFrames, {1});
    Run("lone = quendal.Note(fep, 5)");
    // The layer added by the first call is still selected, so this note joins it on the other
    // path, with no new layer needed.
    RunInScriptCall("lone.apply_defaults()");
    EXPECT_EQ(BodyOf(5)->layerBlock[0].layerId, 3) << "the note did not go to the selected layer";
    EXPECT_NE(BodyOf(5)->flags & kNoteDataNoJoin, 0) << "the lone harmonic's note was not marked";
    // The level must be the same 4000 on every slice, so the whole body is checked and not just
    // its first entry.
    for (int32_t t = 0; t < kFrames; ++t) {
        EXPECT_EQ(BodyOf(5)->harmonics[0]->amplitude[t], 4000) << "slice " << t << " of the lone harmonic";
    }
}

}  // namespace
