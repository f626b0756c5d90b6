// quendal.Layer as a FepScript uses it inside a script call: a layer the harmonic lacks is added with
// the layers below it, its LayerSlices, the volume and pitch of the one layer over the range, and a
// layer added while the note's edits are started taking the wanted volume. Fixture: note 2 of the
// script fixture, its harmonic 2 given two layers.
#include "script_fixture.h"

#include <string>

#include "document/notes/note_data.h"
#include "document/selection/script_note_edits.h"
#include "script_api/script_object_records.h"

namespace {

using Error = std::pair<std::string, std::string>;

// Sets up note 2 with harmonics of 3, 2 and 3 layers and a script range over frames 2..5. The
// script's harmonic(2) is 1-based, so h is harmonic index 1, the one with two layers.
class Layers : public ScriptApiFixture {
protected:
    void SetUp() override {
        // The base fixture has to be set up first, since the reshaping and the script below work
        // on its document and interpreter.
        ScriptApiFixture::SetUp();
        ReshapeBody(2, kFrames, {3, 2, 3});
        Run("note = quendal.Note(fep, 2)\nr = quendal.SliceRange(note, 2, 5)\nh = r.harmonic(2)");
    }
    // All arguments are 0-based. The array holds every frame of layer 0, then every frame of layer
    // 1, and so on: with 20 frames, layer 1 at frame 2 is entry 22.
    uint16_t Amplitude(uint32_t h, uint32_t l, int32_t t) {
        const DLNoteData* body = BodyOf(2);
        return body->harmonics[h]->amplitude[l * NoteDataFrameCount(body) + t];
    }
    float Frequency(uint32_t h, uint32_t l, int32_t t) {
        const DLNoteData* body = BodyOf(2);
        return body->harmonics[h]->frequency[l * NoteDataFrameCount(body) + t];
    }
};

TEST_F(Layers, AMissingLayerIsAddedWithTheLayersBelowIt) {
    RunInScriptCall("five = h.layer(5)");
    EXPECT_EQ(BodyOf(2)->layerCounts[1], 5) << "layer number 5 of a 2-layer harmonic makes 5 layers";
    RunInScriptCall("three = h.layer(3)");
    EXPECT_EQ(BodyOf(2)->layerCounts[1], 5) << "layer number 3 then adds none";
    EXPECT_EQ(Repr("five.number, three.number, h.number_of_layers"), "(5, 3, 5)");
    // The constructor takes a 0-based index while h.layer() takes a 1-based number, so index 253
    // asks for the 254th layer.
    RunInScriptCall("top = quendal.Layer(h, 253)");
    EXPECT_EQ(BodyOf(2)->layerCounts[1], 254) << "layer index 253 is the last a harmonic can hold";
    const struct {
        const char* code;
        Error error;
    } kRefusals[] = {
        {"quendal.Layer(h, 254)", {"RuntimeError", "Harmonic layer must not be greater than 254"}},
        {"five.__init__(h, 1)", {"TypeError", "Calling __init__() manually on a Layer is not supported"}},
        {"five.slice(0)", {"ValueError", "'position' must be at least 1"}},
        {"five.progress", {"RuntimeError", "Progress of Layer through a loop not available"}},
        {"five._adjust_midi_number(2, True)", {"RuntimeError", "pitch could not be adjusted"}},
        {"five.pitch = 3", {"TypeError", "A Layer's pitch must be set to a pitch object"}},
        {"del five.volume", {"AttributeError", "A Layer's volume cannot be deleted"}},
    };
    for (const auto& row : kRefusals) EXPECT_EQ(RaisedInScriptCall(row.code), row.error) << row.code;
    // The slice number counts from the start of the note, not from the start of the layer's range:
    // the range begins at frame 2, yet slice 1 is frame 0. The group of slices below does keep to
    // the range and has four items, frames 2..5.
    PyObject* slice = Eval("five.slice(1)");
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(reinterpret_cast<LayerSliceObject*>(slice)->index, 0) << "slice 1 is frame 0";
    Py_DECREF(slice);
    EXPECT_EQ(Repr("type(five.slices).__name__, len(five.slices)"), "('LayerSliceGroup', 4)");
    // The count is lowered behind the script objects' backs. The object five still holds index 4,
    // so the refusal has to come from the check made when it is used.
    BodyOf(2)->layerCounts[1] = 2;
    EXPECT_EQ(Raised("five.number").second, "Layer not found (2)" + ReportSuffix())
        << "a layer past its harmonic's layers no longer validates";
}

TEST_F(Layers, VolumeAndPitchChangeTheOneLayerOverTheRange) {
    RunInScriptCall("layer = h.layer(2)\nlayer.volume = quendal.amplitude(2.0)");
    // The amplitude is held at full scale, which is why the volume reads back as 1.0 at the end of
    // this test. Frames 2 and 5 are the two ends of the range, both included.
    EXPECT_EQ(Amplitude(1, 1, 2), 32767) << "a volume of 2.0 stores 32767";
    EXPECT_EQ(Amplitude(1, 1, 5), 32767);
    EXPECT_EQ(Amplitude(1, 1, 6), 0) << "a frame after the range is never touched";
    EXPECT_EQ(Amplitude(1, 0, 3), 0) << "the other layer is never touched";
    RunInScriptCall("layer.pitch = quendal.frequency(300.0)");
    EXPECT_FLOAT_EQ(Frequency(1, 1, 4), 300.0f) << "a layer without frequencies takes the assigned pitch";
    EXPECT_FLOAT_EQ(Frequency(1, 0, 4), 0.0f);
    PyObject* shifted = EvalInScriptCall("layer._adjust_midi_number(-12, False)");
    ASSERT_NE(shifted, nullptr);
    // Twelve semitones down halve 300 to 150, and the call returns the new frequency as well as
    // storing it.
    EXPECT_DOUBLE_EQ(PyFloat_AsDouble(shifted), 150.0);
    Py_DECREF(shifted);
    EXPECT_FLOAT_EQ(Frequency(1, 1, 5), 150.0f);
    EXPECT_EQ(Repr("layer._internal_pitch(), round(layer._internal_volume(), 4)"), "((150.0, True), 1.0)");
}

TEST_F(Layers, ALayerAddedWhileEditsAreStartedTakesTheWantedVolume) {
    // The edits must be started before the layer is added, so that the copy they hold has only the
    // harmonic's two layers when the volume of layer 4 is written.
    ASSERT_EQ(NoteEditsBegin(2, track_), 1u) << "the note's edits could not be started";
    RunInScriptCall("layer = h.layer(4)\nlayer.volume = quendal.amplitude(0.25)");
    // The conversion cuts off the fraction: 0.25 * 32767 is 8191.75 and is stored as 8191.
    const auto wanted = static_cast<uint16_t>(0.25f * 32767.0f);
    EXPECT_EQ(Amplitude(1, 3, 3), wanted) << "the started copy lacks the layer: the wanted amplitude is stored";
    NoteEditsEnd(-1, -1);
}

}  // namespace
