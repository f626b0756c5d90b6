// quendal.Slice as a FepScript uses it inside a script call: its position (a position past the note
// lengthens it within 30 seconds), progress and validation, the readings and setters of pitch, formant
// pitch, volume and panning of its one frame with their refusals, the percussion rule, and a slice made
// through a slice range changing only the range's harmonics. Fixture: note 2 of the script fixture.
#include "script_fixture.h"

#include <string>

#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_data.h"
#include "document/selection/edit_lock.h"
#include "document/notes/slice_editing.h"
#include "script_api/script_slice_edits.h"

namespace {

using Error = std::pair<std::string, std::string>;

// The accessors reach into the body through body_ and frames_, which Refresh copies. A test that
// replaces or lengthens the body must call Refresh before using them again, or they index with an
// old pointer and frame count. Their indexes count from 0, unlike a script's positions.
class Slices : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        Run("note = quendal.Note(fep, 2)");
        Refresh();
    }
    void Refresh() {
        body_ = BodyOf(2);
        frames_ = NoteDataFrameCount(body_);
    }
    // Layers lie one after another, each frames_ long: in the 20-frame body, layer 2, frame 5 is
    // element 2 * 20 + 5 = 45. Amplitude and Pan use the same layout.
    float& Frequency(uint32_t h, uint32_t l, int32_t t) { return body_->harmonics[h]->frequency[l * frames_ + t]; }
    uint16_t& Amplitude(uint32_t h, uint32_t l, int32_t t) { return body_->harmonics[h]->amplitude[l * frames_ + t]; }
    int16_t& Pan(uint32_t h, uint32_t l, int32_t t) { return body_->harmonics[h]->pan[l * frames_ + t]; }

    DLNoteData* body_ = nullptr;
    int32_t frames_ = 0;
};

TEST_F(Slices, PositionsProgressAndLengthening) {
    EXPECT_EQ(Repr("quendal.Slice(note, -3).position, quendal.Slice(note, 0).position"), "(1, 1)")
        << "a negative position is the first frame";
    // Progress is the value handed in as the fourth argument. Without it, as in the next check,
    // reading it raises.
    EXPECT_EQ(Repr("quendal.Slice(note, 4, note.slices, 0.5).progress"), "0.5");
    EXPECT_EQ(Raised("quendal.Slice(note, 4).progress"),
              Error("RuntimeError", "Progress of Slice through a loop not available"));
    EXPECT_EQ(Raised("quendal.Slice(note, 4, 7)").first, "TypeError") << "a third argument must be a SliceRange";
    Run("s = quendal.Slice(note, 4)");
    EXPECT_EQ(Raised("s.__init__(note, 4)"), Error("TypeError", "Calling __init__() manually on a Slice is not supported"));

    ReshapeBody(2, 100, {2, 2});
    // The argument 200 counts from 0, so the note needs 201 frames. Lengthening edits the note,
    // which is why this runs inside a script call, where edits take the edit lock.
    RunInScriptCall("far = quendal.Slice(note, 200)");
    Refresh();
    EXPECT_EQ(frames_, 201) << "a slice at position 200 of a 100-frame note lengthens it to 201 frames";
    EXPECT_EQ(Repr("far.position, note.number_of_slices"), "(201, 201)");
    EXPECT_EQ(RaisedInScriptCall("quendal.Slice(note, 3000)"),
              Error("RuntimeError", "Slice 'at' time must not be greater than 30 seconds"));
    EXPECT_EQ(NoteDataFrameCount(BodyOf(2)), 201) << "a refused slice leaves the note as it was";

    Run("gone = quendal.Slice(note, 10)");
    {
        // The edit below is called directly, not from a script call, so the test takes the lock
        // itself. The end of the block gives it back before the snippets that follow run.
        EditLockGuard lock;
        // Three frames from 9 on are removed, 9 to 11, which takes in frame 10 that gone denotes.
        SliceDeleteRange(&NoteAt(track_, 2), 9, 3, false, track_, static_cast<int32_t>(fepId_), 2);
    }
    for (const char* use : {"gone.position", "gone.volume", "gone._internal_pitch()"}) {
        EXPECT_EQ(Raised(use), Error("RuntimeError", "Slice not found - has it been deleted?")) << use;
    }
}

TEST_F(Slices, VolumeOfOneFrame) {
    ReshapeBody(2, 20, {2, 2});
    Refresh();
    // The frame is silent, so there is no balance between layers to keep and the volume is shared
    // equally: 0.5 * 32767 = 16383.5, a quarter of it 4095.875, stored as 4095.
    RunInScriptCall("s = quendal.Slice(note, 6)\ns.volume = quendal.amplitude(0.5)");
    for (uint32_t h = 0; h < 2; ++h) {
        for (uint32_t l = 0; l < 2; ++l) EXPECT_EQ(Amplitude(h, l, 6), 4095) << "16383.5 over 4 layers, truncated";
    }
    EXPECT_EQ(Amplitude(0, 0, 7), 0) << "the next frame stays silent";
    // Four layers of 4095 add up to 16380, and 16380 / 32767 is 0.4999: the truncation shows in
    // the reading.
    EXPECT_EQ(Repr("round(s._internal_volume(), 4), s.volume._owner is s"), "(0.4999, True)");
    RunInScriptCall("s.volume = quendal.amplitude(1.0)");
    // 4095 * 32767 / 16380 is 8191.75; adding 0.5 before the cast rounds it to 8192.
    EXPECT_EQ(Amplitude(1, 1, 6), static_cast<uint16_t>(32767.0f / 16380.0f * 4095.0f + 0.5f))
        << "a frame with sound is scaled by the wanted over the current volume";
    const struct {
        const char* code;
        Error error;
    } kRefusals[] = {
        {"del s.volume", {"AttributeError", "A Slice's volume cannot be deleted"}},
        {"s.volume = 1", {"TypeError", "A Slice's volume must be set to a volume object"}},
        {"s._adjust_db('loud')", {"TypeError", "Volume can only be adjusted by a number of decibels"}},
    };
    for (const auto& row : kRefusals) EXPECT_EQ(RaisedInScriptCall(row.code), row.error) << row.code;
}

TEST_F(Slices, PitchFormantAndPanningOfOneFrame) {
    for (uint32_t h = 0; h < body_->harmonicCount; ++h) {
        for (uint32_t l = 0; l < body_->layerCounts[h]; ++l) Frequency(h, l, 5) = 123.0f;
    }
    RunInScriptCall("s = quendal.Slice(note, 5)\ns.pitch = quendal.frequency(220.0)");
    EXPECT_FLOAT_EQ(Frequency(2, 1, 5), 123.0f) << "the current pitch assigned again changes only the curve";
    RunInScriptCall("s.pitch = quendal.frequency(440.0)");
    EXPECT_FLOAT_EQ(body_->pitch[5], 440.0f);
    EXPECT_FLOAT_EQ(Frequency(2, 1, 5), 246.0f) << "twice the pitch doubles the frame's frequencies";
    EXPECT_FLOAT_EQ(body_->pitch[6], 220.0f);
    RunInScriptCall("s.pitch = quendal.frequency(10.0)");
    EXPECT_FLOAT_EQ(body_->pitch[5], 33.0f) << "an assigned pitch is held to the frequency limits";
    // Starts from the limited 33: twelve semitones are an octave, so 66 comes back.
    PyObject* shifted = EvalInScriptCall("s._adjust_midi_number(12, False)");
    ASSERT_NE(shifted, nullptr);
    EXPECT_DOUBLE_EQ(PyFloat_AsDouble(shifted), 66.0);
    Py_DECREF(shifted);
    RunInScriptCall("s.formant_pitch = quendal.frequency(500.0)");
    EXPECT_FLOAT_EQ(body_->formant[5], 500.0f);
    EXPECT_EQ(Repr("s.formant_pitch.formant, s._internal_formant_pitch()"), "(True, (500.0, True))");

    RunInScriptCall("s.panning = quendal.Panning(45.0, 1.0)");
    // 45 degrees is the end of the accepted range and gives the largest 16-bit value; 46 is
    // refused below.
    EXPECT_EQ(Pan(4, 2, 5), 32767) << "equal pans moved to +45 degrees";
    EXPECT_EQ(Pan(4, 2, 4), 0);
    const struct {
        const char* code;
        Error error;
    } kRefusals[] = {
        {"s.panning = quendal.Panning(46.0, 1.0)",
         {"TypeError", "Panning angle must currently be between -45 (left) and 45 degrees (right)"}},
        {"s.panning = quendal.Panning(0.0, 0.5)", {"TypeError", "Panning distance must currently be set to 1"}},
        {"del s.formant_pitch", {"AttributeError", "A Slice's format_pitch cannot be deleted"}},
        {"s.formant_pitch = 500", {"TypeError", "A Slice's formant_pitch must be set to a pitch object"}},
        {"s.pitch = 500", {"TypeError", "A Slice's pitch must be set to a pitch object"}},
        {"s._adjust_midi_number('up', False)", {"TypeError", "Pitch can only be adjusted by a number of semitones"}},
    };
    // Type and text are compared as a pair, and Raised gives an empty pair when nothing was
    // raised, so a call that is wrongly accepted fails here as well.
    for (const auto& row : kRefusals) EXPECT_EQ(RaisedInScriptCall(row.code), row.error) << row.code;
    EXPECT_EQ(Pan(4, 2, 5), 32767) << "a refused panning changes nothing";
}

TEST_F(Slices, PercussionKeepsItsPitchButItsVolumeScales) {
    body_->flags = kNoteDataPercussion;
    // The frame needs sound, as a silent one has nothing for the -6 dB to scale.
    for (uint32_t l = 0; l < 3; ++l) Amplitude(1, l, 3) = 20000;
    Run("s = quendal.Slice(note, 3)");
    // Where a tonal slice returned its new pitch, 66.0 in the test above, a percussion slice
    // returns 0.0.
    EXPECT_EQ(Repr("s._adjust_midi_number(2, False)"), "0.0");
    RunInScriptCall("s.pitch = quendal.frequency(880.0)");
    EXPECT_FLOAT_EQ(body_->pitch[0], 220.0f) << "a percussion note keeps its pitch";
    RunInScriptCall("s._adjust_db(-6)");
    EXPECT_EQ(Amplitude(1, 2, 3), static_cast<uint16_t>(DecibelsToGain(-6.0f) * 20000.0f + 0.5f));
}

TEST_F(Slices, ASliceThroughARangeWithoutHarmonicOneNeverTouchesIt) {
    // Each harmonic gets its own frequency in frame 8, 220 times its number, so index 0 starts at
    // 220 and index 1 at 440, the values compared at the end.
    for (uint32_t h = 0; h < body_->harmonicCount; ++h) {
        for (uint32_t l = 0; l < body_->layerCounts[h]; ++l) {
            Amplitude(h, l, 8) = 1000;
            Frequency(h, l, 8) = 220.0f * static_cast<float>(h + 1);
        }
    }
    // The range starts at frame 5, so its item 3 is frame 8, read as position 9. exclude_harmonics
    // counts from 1, so [1] leaves out index 0.
    RunInScriptCall("r = quendal.SliceRange(note, 5, 10).exclude_harmonics([1])\ns = list(r)[3]\n"
                    "s.volume = quendal.amplitude(0.9)\ns._adjust_db(3)\ns.panning = quendal.Panning(-30.0, 1.0)\n"
                    "s.pitch = quendal.frequency(300.0)\ns._adjust_midi_number(1, False)");
    EXPECT_EQ(Repr("s.position"), "9");
    for (uint32_t l = 0; l < 3; ++l) {
        EXPECT_EQ(Amplitude(0, l, 8), 1000) << "harmonic 1 keeps its amplitude";
        EXPECT_EQ(Pan(0, l, 8), 0) << "harmonic 1 keeps its pan";
        EXPECT_FLOAT_EQ(Frequency(0, l, 8), 220.0f) << "harmonic 1 keeps its frequency";
    }
    // Several edits act on these values in turn, so the checks ask only for a change, and for a
    // negative pan from the -30 degrees.
    EXPECT_NE(Amplitude(1, 0, 8), 1000) << "the range's other harmonics change";
    EXPECT_LT(Pan(1, 0, 8), 0);
    EXPECT_NE(Frequency(1, 0, 8), 440.0f);
}

}  // namespace
