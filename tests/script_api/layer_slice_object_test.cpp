// quendal.LayerSlice as a FepScript uses it inside a script call: a frame past the note lengthens it,
// the volume, pitch and stereo phases of one layer at one frame, the channel check, the percussion
// reading, and a LayerSlice following frame insertions, removals and moves of its note. Fixture: note 2
// of the script fixture (20 frames of six harmonics with three layers).
#include "script_fixture.h"

#include <string>

#include "document/selection/edit_lock.h"
#include "document/notes/note_data.h"
#include "document/notes/slice_editing.h"
#include "script_api/script_note_invalidation.h"
#include "script_api/script_object_records.h"
#include "script_api/script_slice_edits.h"
#include "script_api/script_slice_notices.h"

namespace {

using Error = std::pair<std::string, std::string>;

// Works on harmonic index 1 and layer index 1 of note 2, which the script names harmonic(2) and
// layer(2). The helpers look the body up again at every call, so that no pointer or offset is kept
// across a call that lengthens or replaces the body.
class LayerSlices : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        Run("note = quendal.Note(fep, 2)\nlayer = note.slices.harmonic(2).layer(2)");
    }
    DLHarmonicData* Harmonic(uint32_t h) { return BodyOf(2)->harmonics[h]; }
    // Entries lie layer after layer, so an offset depends on the current frame count: layer 1 at
    // frame 6 is entry 26 with 20 frames, but entry 31 with 25. The first factor is widened so
    // that the product is not formed in 32 bits.
    size_t At(uint32_t l, int32_t t) { return size_t{l} * NoteDataFrameCount(BodyOf(2)) + t; }
    int32_t IndexOf(const char* name) { return reinterpret_cast<LayerSliceObject*>(Global(name))->index; }
};

TEST_F(LayerSlices, FramesAndLengthening) {
    EXPECT_EQ(Repr("quendal.LayerSlice(layer, -3).position"), "1") << "a negative frame is the first";
    // Progress is known only when it is passed in, as the third argument here; the same slice made
    // without it raises on reading.
    EXPECT_EQ(Repr("quendal.LayerSlice(layer, 4, 0.25).progress"), "0.25");
    EXPECT_EQ(Raised("quendal.LayerSlice(layer, 4).progress"),
              Error("RuntimeError", "Progress of LayerSlice through a loop not available"));
    // The constructor's frame is 0-based, so reaching frame 24 takes 25 frames.
    RunInScriptCall("far = quendal.LayerSlice(layer, 24)");
    EXPECT_EQ(NoteDataFrameCount(BodyOf(2)), 25) << "frame n + 4 of an n-frame note adds 5 slices";
    RunInScriptCall("farther = quendal.LayerSlice(layer, 3500)");
    EXPECT_EQ(NoteDataFrameCount(BodyOf(2)), 3501) << "a layer slice lengthens a note past 30 seconds too";
    EXPECT_EQ(Raised("far.__init__(layer, 1)"),
              Error("TypeError", "Calling __init__() manually on a LayerSlice is not supported"));
}

TEST_F(LayerSlices, VolumePitchAndPhasesOfOneEntry) {
    // Every entry of the harmonic starts at the same frequency, so a write that strays to another
    // layer or frame is caught below.
    for (uint32_t l = 0; l < 3; ++l) {
        for (int32_t t = 0; t < kFrames; ++t) Harmonic(1)->frequency[At(l, t)] = 440.0f;
    }
    RunInScriptCall("s = layer.slice(7)\ns.volume = quendal.amplitude(0.5)");
    // slice(7) is frame 6, and 0.5 * 32767 = 16383.5 loses its fraction.
    EXPECT_EQ(Harmonic(1)->amplitude[At(1, 6)], 16383);
    EXPECT_EQ(Harmonic(1)->amplitude[At(0, 6)], 0) << "another layer is never touched";

    Harmonic(1)->phase[At(1, 6)] = 12345;  // left half 1.2345 rad, right half 0
    RunInScriptCall("s._set_phase(quendal.CHANNEL_RIGHT, 90)");
    PyObject* right = EvalInScriptCall("s._get_phase(quendal.CHANNEL_RIGHT)");
    ASSERT_NE(right, nullptr);
    // Phases are stored in steps of 0.0001 rad, about 0.006 degrees, so 90 degrees cannot come
    // back exactly and the tolerance covers one step.
    EXPECT_NEAR(PyFloat_AsDouble(right), 90.0, 0.01);
    Py_DECREF(right);
    // The left phase is the low 16 bits; setting the right one must rewrite only the upper half.
    EXPECT_EQ(Harmonic(1)->phase[At(1, 6)] & 0xFFFF, 12345u) << "the left phase is unchanged";
    // The slice hands out one phase object and returns the same one at each reading.
    EXPECT_EQ(Repr("round(s.phase.right), s.phase is s.phase"), "(90, True)");

    PyObject* shifted = EvalInScriptCall("s._adjust_midi_number(12)");
    ASSERT_NE(shifted, nullptr);
    EXPECT_DOUBLE_EQ(PyFloat_AsDouble(shifted), 880.0);
    Py_DECREF(shifted);
    EXPECT_FLOAT_EQ(Harmonic(1)->frequency[At(1, 6)], 880.0f) << "this layer doubles at this frame";
    EXPECT_FLOAT_EQ(Harmonic(1)->frequency[At(1, 7)], 440.0f) << "the next frame stays";
    EXPECT_FLOAT_EQ(Harmonic(1)->frequency[At(2, 6)], 440.0f) << "the other layers stay";
    EXPECT_FLOAT_EQ(BodyOf(2)->pitch[6], 220.0f) << "the note's pitch curve stays";

    RunInScriptCall("s.pitch = quendal.frequency(3.0)");
    // A frequency below the range is held to 5.0 and one above it to 106416.0; neither raises an
    // error.
    EXPECT_FLOAT_EQ(Harmonic(1)->frequency[At(1, 6)], 5.0f);
    RunInScriptCall("s.pitch = quendal.frequency(200000.0)");
    EXPECT_FLOAT_EQ(Harmonic(1)->frequency[At(1, 6)], 106416.0f);

    // The plain numbers 0 and 1 are refused as channels, so a script has to pass the named
    // constants.
    const struct {
        const char* code;
        Error error;
    } kRefusals[] = {
        {"s._get_phase(0)", {"TypeError", "'channel' must be CHANNEL_LEFT or CHANNEL_RIGHT"}},
        {"s._set_phase(1, 45.0)", {"TypeError", "'channel' must be CHANNEL_LEFT or CHANNEL_RIGHT"}},
        {"s._adjust_midi_number(1, True)", {"RuntimeError", "pitch could not be adjusted"}},
        {"s._adjust_db('x')", {"TypeError", "Volume can only be adjusted by a number of decibels"}},
        {"del s.pitch", {"AttributeError", "A LayerSlice's pitch cannot be deleted"}},
        {"s.volume = 1", {"TypeError", "A LayerSlice's volume must be set to a volume object"}},
    };
    for (const auto& row : kRefusals) EXPECT_EQ(RaisedInScriptCall(row.code), row.error) << row.code;

    // With the percussion flag set, the frequency array is indexed by layer alone, so layer 2
    // reads entry 1 whatever the frame. The flag comes last because it changes how the array
    // filled above is read.
    BodyOf(2)->flags = kNoteDataPercussion;
    Harmonic(1)->frequency[1] = 330.0f;  // layer 2's one frequency on a percussion body
    EXPECT_EQ(Repr("s._internal_pitch(), s._adjust_midi_number(5)"), "((330.0, True), 0.0)")
        << "a percussion body keeps one frequency per layer and its pitch is not adjusted";
}

TEST_F(LayerSlices, ALayerSliceFollowsTheFramesOfItsNote) {
    // Slice numbers are 1-based, so early starts at frame 2 and late at frame 11.
    Run("early = layer.slice(3)\nlate = layer.slice(12)");
    auto* record = &NoteAt(track_, 2);
    const auto key = static_cast<int32_t>(fepId_);
    {
        // The guard is held for the insertion only and is released at the end of the block, before
        // the frames are moved.
        EditLockGuard lock;
        NoteInsertSlices(record, 1, 2, false, track_, key, 2);
    }
    EXPECT_EQ(std::make_pair(IndexOf("early"), IndexOf("late")), std::make_pair(4, 13))
        << "two frames inserted before both move both";
    // Frame 13 goes to 0. That is where late stands, so it becomes 0, while early at 4 is passed
    // over and becomes 5.
    NoteMoveFrames(fepId_, 2, 13, 0, 1);
    EXPECT_EQ(std::make_pair(IndexOf("early"), IndexOf("late")), std::make_pair(5, 0))
        << "a moved frame carries its layer slice, the frames it passed move the other way";
    {
        EditLockGuard lock;
        // Deletes exactly the frame early now stands on. Frame 0 lies before it, so late keeps its
        // index.
        SliceDeleteRange(record, 5, 1, false, track_, key, 2);
    }
    EXPECT_EQ(Raised("early.volume"), Error("RuntimeError", "LayerSlice not found - has it been deleted?"));
    EXPECT_EQ(IndexOf("late"), 0);
    // The new body has a frame 0 and a second layer too, so late would still fit it by its
    // numbers. The invalidation is what makes it refuse.
    ReshapeBody(2, kFrames, {3, 3, 3});
    ScriptInvalidateNoteObjects(fepId_, 2);
    EXPECT_EQ(Raised("late.volume"), Error("RuntimeError", "LayerSlice not found - has it been deleted?"))
        << "a layer slice of a replaced body no longer stands for a frame";
}

}  // namespace
