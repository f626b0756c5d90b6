// quendal.Harmonic as a FepScript uses it inside a script call: a multiple the note lacks is added, the
// harmonic's layers, its readings, the volume and pitch setters and adjustments over the frames of its
// slice range (never outside them), the refusals with their texts, and a dropped Harmonic being freed.
// Fixture: note 2 of the script fixture (20 frames, a flat 220 Hz fundamental).
#include "script_fixture.h"

#include <string>

#include "document/harmonics/frequency_limits.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_data.h"

namespace {

using Error = std::pair<std::string, std::string>;

class Harmonics : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        // Both ends of the range belong to it: frames 4 to 9 change in the tests below, and frames
        // 3 and 10 must not.
        Run("note = quendal.Note(fep, 2)\nr = quendal.SliceRange(note, 4, 9)");
        Refresh();
    }
    void TearDown() override {
        // The pitch test changes this global limit, so each test puts back the value found when
        // its fixture object was built.
        FrequencyLimitHigh = savedHigh_;
        ScriptApiFixture::TearDown();
    }
    // Needed again after anything that reshapes the body, because Frequency and Amplitude go
    // through body_ and work out their index from frames_.
    void Refresh() {
        body_ = BodyOf(2);
        frames_ = NoteDataFrameCount(body_);
    }
    // A harmonic stores its layers one after another with frames_ values each. With 20 frames,
    // layer 2 at frame 9 is entry 2 * 20 + 9 = 49. The result is a reference, so tests can also
    // write through it.
    float& Frequency(uint32_t h, uint32_t l, int32_t t) { return body_->harmonics[h]->frequency[l * frames_ + t]; }
    uint16_t& Amplitude(uint32_t h, uint32_t l, int32_t t) { return body_->harmonics[h]->amplitude[l * frames_ + t]; }

    DLNoteData* body_ = nullptr;
    int32_t frames_ = 0;
    float savedHigh_ = FrequencyLimitHigh;
};

// The constructor takes an index from 0, while multiple counts from 1, so index 47 is multiple 48,
// the highest allowed, and index 48 is refused.
TEST_F(Harmonics, AMultipleTheNoteLacksIsAddedWithOneLayer) {
    ReshapeBody(2, kFrames, std::vector<uint8_t>(10, 2));
    RunInScriptCall("h = quendal.Harmonic(r, 47)");
    Refresh();
    EXPECT_EQ(body_->harmonicCount, 48) << "harmonic index 47 grows a 10-harmonic note to 48 harmonics";
    EXPECT_EQ(body_->layerCounts[47], 1) << "the new harmonic 48 has one layer";
    EXPECT_EQ(body_->layerCounts[3], 2) << "the harmonics the note had keep their layers";
    EXPECT_EQ(Repr("h.multiple, h.number_of_layers, type(h.layers).__name__, len(h.layers)"),
              "(48, 1, 'LayerGroup', 1)");
    // The two _adjust_midi_number rows differ only in the second argument, yet the same wrong
    // value must raise a different error type and text for each.
    const struct {
        const char* code;
        Error error;
    } kRefusals[] = {
        {"quendal.Harmonic(r, 48)", {"RuntimeError", "Harmonic multiple must not be greater than 48"}},
        {"h.__init__(r, 1)", {"TypeError", "Calling __init__() manually on a Harmonic is not supported"}},
        {"h.progress", {"RuntimeError", "Progress of Harmonic through a loop not available"}},
        {"h.layer(0)", {"ValueError", "'number' must be at least 1"}},
        {"h._adjust_midi_number('x', True)", {"RuntimeError", "pitch could not be adjusted"}},
        {"h._adjust_midi_number('x', False)", {"TypeError", "pitch can only be adjusted by a number of semitones"}},
        {"h._adjust_db(None)", {"TypeError", "Volume can only be adjusted by a number of decibels"}},
        {"h.volume = 0.5", {"TypeError", "A Harmonic's volume must be set to a volume object"}},
        {"del h.pitch", {"AttributeError", "A Harmonic's pitch cannot be deleted"}},
    };
    for (const auto& row : kRefusals) EXPECT_EQ(RaisedInScriptCall(row.code), row.error) << row.code;
    // The optional third argument is the progress. harmonic() counts from 1, unlike the
    // constructor, so harmonic(3) and index 2 mean the same multiple.
    EXPECT_EQ(Repr("quendal.Harmonic(r, 2, 0.5).progress, r.harmonic(3).multiple"), "(0.5, 3)");
}

TEST_F(Harmonics, VolumeChangesOnlyTheHarmonicOverItsRange) {
    // The volume is split evenly over the three layers: 0.3 * 32767 = 9830.1, a third of that is
    // 3276.7, and 3276 is stored with the fraction dropped. Reading it back adds up the layers,
    // which gives 3 * 3276 = 9828 and not 9830.
    RunInScriptCall("h = r.harmonic(2)\nh.volume = quendal.amplitude(0.3)");
    for (uint32_t l = 0; l < 3; ++l) {
        for (int32_t t = 4; t <= 9; ++t) EXPECT_EQ(Amplitude(1, l, t), 3276) << "9830.1 over 3 layers at frame " << t;
    }
    EXPECT_EQ(Amplitude(1, 0, 3), 0) << "a frame before the range is never touched";
    EXPECT_EQ(Amplitude(1, 2, 10), 0) << "a frame after the range is never touched";
    EXPECT_EQ(Amplitude(0, 0, 5), 0) << "another harmonic is never touched";
    EXPECT_EQ(Repr("round(h._internal_volume() * 32767)"), "9828");
    PyObject* mean = EvalInScriptCall("h._adjust_db(-6) * 32767");
    ASSERT_NE(mean, nullptr);
    // The adjustment rounds to the nearest value, where the setter dropped the fraction. At -6 dB
    // the gain is about 0.501, so 3276 becomes 1642, and the mean over three layers is about 4926.
    const auto scaled = static_cast<uint16_t>(DecibelsToGain(-6.0f) * 3276.0f + 0.5f);
    EXPECT_EQ(Amplitude(1, 2, 9), scaled);
    EXPECT_NEAR(PyFloat_AsDouble(mean), 3.0 * scaled, 0.01) << "_adjust_db gives the mean volume over the range";
    Py_DECREF(mean);
}

TEST_F(Harmonics, PitchScalesTheHarmonicsFrequenciesAndIsHeldToItsRange) {
    for (uint32_t l = 0; l < 3; ++l) {
        for (int32_t t = 0; t < frames_; ++t) Frequency(1, l, t) = 440.0f;
    }
    // One entry inside the range has no frequency. The harmonic must still count as 440 Hz for the
    // ratio to come out as 2, and since 0 cannot be scaled, this entry is set directly.
    Frequency(1, 1, 6) = 0.0f;
    RunInScriptCall("h = r.harmonic(2)\nh.pitch = quendal.frequency(880.0)");
    EXPECT_FLOAT_EQ(Frequency(1, 0, 5), 880.0f) << "the harmonic's frequencies take the ratio 880 / 440";
    EXPECT_FLOAT_EQ(Frequency(1, 1, 6), 880.0f) << "an entry without frequency takes the assigned pitch";
    EXPECT_FLOAT_EQ(Frequency(1, 0, 10), 440.0f) << "a frame after the range keeps its frequency";
    EXPECT_FLOAT_EQ(body_->pitch[5], 220.0f) << "the note's pitch curve is not the harmonic's";

    // With this limit the harmonic's upper bound is 48 * 4434 = 212832 Hz, so 10000 Hz passes
    // although it is above the limit itself.
    FrequencyLimitHigh = 4434.0f;
    RunInScriptCall("h.pitch = quendal.frequency(10000.0)");
    EXPECT_FLOAT_EQ(Frequency(1, 2, 9), 10000.0f) << "10000 Hz lies below 48 x 4434 Hz";
    RunInScriptCall("h.pitch = quendal.frequency(2.0)");
    EXPECT_FLOAT_EQ(Frequency(1, 2, 9), 5.0f) << "a pitch below 5 Hz stores 5 Hz";

    // The harmonic stands at the 5 Hz left by the step before. Twelve semitones double it, and the
    // method returns the new pitch, 10.0.
    PyObject* shifted = EvalInScriptCall("h._adjust_midi_number(12, False)");
    ASSERT_NE(shifted, nullptr);
    EXPECT_DOUBLE_EQ(PyFloat_AsDouble(shifted), 10.0);
    Py_DECREF(shifted);
    EXPECT_FLOAT_EQ(Frequency(1, 0, 4), 10.0f) << "12 semitones double the harmonic over the range";
    EXPECT_FLOAT_EQ(Frequency(1, 0, 3), 440.0f);

    // The flag is set through a freshly fetched body, since script calls have run since body_ was
    // last read.
    BodyOf(2)->flags = kNoteDataPercussion;
    EXPECT_EQ(Repr("h._adjust_midi_number(12, False)"), "0.0") << "a percussion note's harmonics keep their pitch";
}

TEST_F(Harmonics, ADroppedHarmonicWithLiveLayersIsFreed) {
    // Both names are dropped and the collector runs before the check, so references between the
    // harmonic and its layer cannot keep either alive. The range r stays and must still list its
    // six harmonics.
    Run("import weakref\nh = r.harmonic(1)\nlayer = h.layer(2)\ngone = weakref.ref(h)\ndel h, layer\ngc.collect()");
    EXPECT_EQ(Repr("gone() is None, len(r.harmonics)"), "(True, 6)");
}

}  // namespace
