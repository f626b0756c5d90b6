// The values of a quendal.SliceRange as FepScripts read and change them inside a script call: pitch and
// formant pitch by ratio (held to 33..2217 Hz, with the chosen harmonics' frequencies following),
// volume by gain or spread over a silent range, panning by angle, the refusals with their texts, the
// percussion rule and the binding of the value objects. Fixture: note 2 of the script fixture, 20
// frames, six harmonics of three layers, a flat 220 Hz fundamental.
#include "script_fixture.h"

#include <cmath>
#include <string>

#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_data.h"

namespace {

using Error = std::pair<std::string, std::string>;

// Changes values through a script range and reads the raw pitch, formant, frequency, amplitude and
// pan arrays to see which frames and layers moved. SetUp gives harmonic h the frequency 220 * (h +
// 1) in every layer, so scaled and untouched entries can be told apart by number. Expected values
// build on what earlier calls in the same test left behind, so inserting or reordering a call
// changes the figures after it. Bounds given to the SliceRange constructor are frames from 0,
// while exclude_harmonics takes multiples from 1, so multiple 2 is harmonic index 1 in the
// accessors.
class SliceRangeValues : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        Run("note = quendal.Note(fep, 2)");
        body_ = BodyOf(2);
        frames_ = NoteDataFrameCount(body_);
        for (uint32_t h = 0; h < body_->harmonicCount; ++h) {
            for (uint32_t l = 0; l < body_->layerCounts[h]; ++l) {
                for (int32_t t = 0; t < frames_; ++t) Frequency(h, l, t) = 220.0f * static_cast<float>(h + 1);
            }
        }
    }
    // The three accessors return references, so tests both set up and check values through them.
    // Each array holds one layer's frames after another, which makes frames_ the stride: for 20
    // frames, layer 2 at frame 8 is entry 48.
    float& Frequency(uint32_t h, uint32_t l, int32_t t) { return body_->harmonics[h]->frequency[l * frames_ + t]; }
    uint16_t& Amplitude(uint32_t h, uint32_t l, int32_t t) { return body_->harmonics[h]->amplitude[l * frames_ + t]; }
    int16_t& Pan(uint32_t h, uint32_t l, int32_t t) { return body_->harmonics[h]->pan[l * frames_ + t]; }
    // Every layer of harmonic h over frames [first, last] gets the amplitude.
    void Fill(uint32_t h, int32_t first, int32_t last, uint16_t amplitude) {
        for (uint32_t l = 0; l < body_->layerCounts[h]; ++l) {
            for (int32_t t = first; t <= last; ++t) Amplitude(h, l, t) = amplitude;
        }
    }

    // Points into the note's own data and is not released here. It and frames_ are taken once in
    // SetUp, so a test that changed the number of frames would have to fetch both again before
    // using the accessors.
    DLNoteData* body_ = nullptr;
    int32_t frames_ = 0;
};

TEST_F(SliceRangeValues, PitchChangesFollowTheChosenHarmonicsAndStopAtTheRangeEnds) {
    // High enough that doubling gives 3000 Hz, which brings the upper limit into play in just one
    // frame of the range.
    body_->pitch[10] = 1500.0f;
    RunInScriptCall("r = quendal.SliceRange(note, 8, 11).exclude_harmonics([2])\nr.adjust_pitch(12)");
    EXPECT_FLOAT_EQ(body_->pitch[7], 220.0f) << "a frame before the range keeps its pitch";
    EXPECT_FLOAT_EQ(body_->pitch[8], 440.0f) << "12 semitones double the pitch";
    EXPECT_FLOAT_EQ(body_->pitch[10], 2217.0f) << "a doubled 1500 Hz stops at 2217 Hz";
    EXPECT_FLOAT_EQ(Frequency(0, 2, 8), 440.0f) << "a chosen harmonic's layers double";
    EXPECT_FLOAT_EQ(Frequency(2, 0, 11), 1320.0f);
    // Here 440 is the starting value of harmonic index 1, not a doubled one; had the exclusion
    // failed it would read 880.
    EXPECT_FLOAT_EQ(Frequency(1, 0, 8), 440.0f) << "the excluded multiple 2 keeps its frequencies";
    EXPECT_FLOAT_EQ(Frequency(0, 0, 12), 220.0f) << "a frame after the range keeps its frequencies";

    body_->pitch[9] = 20.0f;
    // A zero frequency shows whether a ratio of 1 recomputes the harmonics: if it did, this entry
    // would become non-zero.
    Frequency(3, 1, 9) = 0.0f;
    RunInScriptCall("r.adjust_pitch(0)");
    EXPECT_FLOAT_EQ(body_->pitch[9], 33.0f) << "a ratio of 1 still holds the pitch to the range";
    EXPECT_FLOAT_EQ(Frequency(3, 1, 9), 0.0f) << "a ratio of 1 leaves the harmonics alone";

    // The silent range weighs its frames alike: its pitch is the plain mean of the curve.
    const double mean = (body_->pitch[8] + body_->pitch[9] + body_->pitch[10] + body_->pitch[11]) / 4.0;
    // The mean has to be taken before the assignment rewrites the curve. The range now holds 440,
    // 33, 2217 and 440 Hz, so the mean is 782.5 and the ratio about 1.278.
    const double ratio = 1000.0 / mean;
    RunInScriptCall("r.pitch = quendal.frequency(1000.0)");
    // The frequency in frame 9 is still 440 from the first doubling, although the pitch there was
    // reset to 33, so it ends at about 562 Hz. The ratio applies to the stored frequency, not to
    // the frame's pitch.
    EXPECT_NEAR(Frequency(0, 0, 9), 440.0 * ratio, 0.01)
        << "assigning a pitch scales the frequencies by the assigned over the range's pitch";
    EXPECT_NEAR(body_->pitch[11], 440.0 * ratio, 0.01);
    EXPECT_FLOAT_EQ(body_->pitch[10], 2217.0f) << "a scaled pitch is held to the range as well";
    EXPECT_EQ(Repr("r.pitch._owner is r, r.pitch.formant"), "(True, False)");

    body_->formant[8] = 300.0f;
    PyObject* shifted = EvalInScriptCall("r._adjust_midi_number(-12, True)");
    ASSERT_NE(shifted, nullptr);
    Py_DECREF(shifted);
    EXPECT_FLOAT_EQ(body_->formant[8], 150.0f) << "the formant flag halves the formant curve";
    EXPECT_EQ(RaisedInScriptCall("r._adjust_midi_number('x')"),
              Error("TypeError", "pitch can only be adjusted by a number of semitones"));
    // This number is refused with the text for a missing argument even though it is passed by
    // name.
    EXPECT_EQ(RaisedInScriptCall("r.adjust_pitch(by=2147483647.0)"), Error("TypeError", "'by' must be supplied"));
}

TEST_F(SliceRangeValues, PitchAssignmentTakesEveryFrameToTheTargetWhereThereIsNoRatio) {
    // A curve of zeros has a mean of 0, so no ratio to the target exists and the setter has to
    // write the pitch itself.
    for (int32_t t = 0; t < frames_; ++t) body_->pitch[t] = 0.0f;
    RunInScriptCall("r = quendal.SliceRange(note, 0, 3)\nr.pitch = quendal.frequency(5000.0)");
    EXPECT_FLOAT_EQ(body_->pitch[2], 2217.0f) << "an assigned pitch is held to 2217 Hz; a silent curve takes it";
    // The harmonic follows the held pitch, not the requested one: 2 * 2217 = 4434 Hz, rather than
    // 10000 Hz.
    EXPECT_FLOAT_EQ(Frequency(1, 0, 2), 2.0f * 2217.0f) << "without a ratio the harmonics are computed from it";
    EXPECT_FLOAT_EQ(body_->pitch[4], 0.0f);
}

TEST_F(SliceRangeValues, VolumeIsScaledByGainOrSpreadOverASilentRange) {
    Fill(0, 0, 3, 20000);
    Fill(1, 0, 3, 30000);
    RunInScriptCall("quendal.SliceRange(note, 0, 3).exclude_harmonics([2]).adjust_volume(-6)");
    // Adding 0.5 before the cast rounds to the nearest whole amplitude, as the adjustment does;
    // about 10024 is expected.
    EXPECT_EQ(Amplitude(0, 1, 2), static_cast<uint16_t>(DecibelsToGain(-6.0f) * 20000.0f + 0.5f));
    EXPECT_EQ(Amplitude(1, 1, 2), 30000) << "the excluded multiple keeps its amplitudes";
    // Frames 0 and 1 only: 30000 raised by 6 dB would be nearly 60000, so frame 1 is held at the
    // limit while frame 2 shows the untouched value.
    RunInScriptCall("quendal.SliceRange(note, 0, 1).adjust_volume(6)");
    EXPECT_EQ(Amplitude(1, 2, 1), 32767) << "amplitudes stop at 32767";
    EXPECT_EQ(Amplitude(1, 2, 2), 30000) << "a frame after the range keeps its amplitude";

    // Leaves multiples 5 and 6, the last two the note has, with three layers each.
    Run("q = quendal.SliceRange(note, 10, 11).exclude_harmonics([1, 2, 3, 4])");
    RunInScriptCall("q.volume = quendal.amplitude(0.5)");
    // Half of 32767 over 6 layers is 2730.58, and the cast drops the fraction, so each layer gets
    // 2730.
    const auto share = static_cast<uint16_t>(0.5f * 32767.0f / 6.0f);
    EXPECT_EQ(Amplitude(4, 0, 10), share) << "a silent range spreads the volume over the 6 chosen layers";
    EXPECT_EQ(Amplitude(5, 2, 11), share);
    EXPECT_EQ(Amplitude(0, 0, 10), 0) << "an excluded harmonic stays silent";
    EXPECT_EQ(Amplitude(4, 0, 12), 0);
    // The returned mean adds up the layers, so it comes to 6 * 2730 = 16380, slightly below the
    // 16383.5 asked for because each share was cut down.
    PyObject* mean = EvalInScriptCall("q._adjust_db(0) * 32767");
    ASSERT_NE(mean, nullptr);
    EXPECT_NEAR(PyFloat_AsDouble(mean), 6.0 * share, 0.01) << "_adjust_db(0) keeps the amplitudes and gives the mean";
    Py_DECREF(mean);
    EXPECT_EQ(Amplitude(4, 0, 10), share);
    EXPECT_EQ(RaisedInScriptCall("q._adjust_db('x')"),
              Error("TypeError", "Volume can only be adjusted by a number of decibels"));
    EXPECT_EQ(RaisedInScriptCall("del q.volume"), Error("AttributeError", "A SliceRange's volume cannot be deleted"));
    EXPECT_EQ(RaisedInScriptCall("q.volume = 0.5"),
              Error("TypeError", "A SliceRange's volume must be set to a volume object"));
}

TEST_F(SliceRangeValues, PanningMovesByAngleAndRefusesWhatItCannotStore) {
    // An angle of 60 is accepted as a movement even though it passes the edge; the result is held
    // at 45, which is stored as 32767. The setter below refuses angles outside that span instead.
    RunInScriptCall("r = quendal.SliceRange(note, 2, 3)\nr.adjust_panning(60)");
    EXPECT_EQ(Pan(3, 1, 2), 32767) << "centred slices moved by 60 degrees end at +45";
    EXPECT_EQ(Pan(3, 1, 4), 0);
    EXPECT_EQ(Repr("r._internal_panning()"), "(45.0, 1.0)");
    RunInScriptCall("r.panning = quendal.Panning(0.0, 1.0)");
    EXPECT_EQ(Pan(5, 2, 3), 0) << "setting the centre takes the mean pan back to 0";
    // Each Panning row breaks one condition only: the first has a valid angle with a wrong
    // distance, the second a valid distance with a wrong angle.
    const struct {
        const char* code;
        Error error;
    } kRefusals[] = {
        {"r.panning = quendal.Panning(10.0, 2.0)", {"TypeError", "Panning distance must currently be set to 1"}},
        {"r.panning = quendal.Panning(-50.0, 1.0)",
         {"TypeError", "Panning angle must currently be between -45 (left) and 45 degrees (right)"}},
        {"r.panning = 3", {"TypeError", "A SliceRange's panning must be set to a panning object"}},
        {"del r.panning", {"AttributeError", "A SliceRange's panning cannot be deleted"}},
        {"del r.pitch", {"AttributeError", "A SliceRange's pitch cannot be deleted"}},
        {"r.formant_pitch = 3", {"TypeError", "A SliceRange's formant_pitch must be set to a pitch object"}},
    };
    for (const auto& row : kRefusals) EXPECT_EQ(RaisedInScriptCall(row.code), row.error) << row.code;
    EXPECT_EQ(Pan(5, 2, 3), 0) << "a refused panning changes nothing";
}

TEST_F(SliceRangeValues, PercussionKeepsItsPitchUnderTheSettersButNotUnderAdjustPitch) {
    body_->flags = kNoteDataPercussion;
    // The value object is kept from before the setters so that the identity check shows they did
    // not bind the new one either.
    Run("r = quendal.SliceRange(note, 0, 4)\nkept = r.pitch");
    RunInScriptCall("r.pitch = quendal.frequency(880.0)\nr.formant_pitch = quendal.frequency(880.0)");
    EXPECT_FLOAT_EQ(body_->pitch[0], 220.0f) << "a percussion note keeps its pitch under the setter";
    EXPECT_FLOAT_EQ(body_->formant[0], 220.0f);
    // For percussion _adjust_midi_number makes no change and reports 0.0, while adjust_pitch does
    // not go by that rule.
    EXPECT_EQ(Repr("r.pitch is kept, r._adjust_midi_number(2)"), "(True, 0.0)");
    RunInScriptCall("r.adjust_pitch(12)");
    EXPECT_FLOAT_EQ(body_->pitch[0], 440.0f) << "adjust_pitch changes a percussion note too";
    EXPECT_FLOAT_EQ(Frequency(0, 0, 0), 440.0f) << "the one pitch frame's frequencies follow";
}

TEST_F(SliceRangeValues, TheSameValueObjectIsBoundOnce) {
    Run("r = quendal.SliceRange(note, 0, 4)\nv = quendal.amplitude(0.2)\nw = quendal.amplitude(0.3)");
    // Overwriting _owner between the two assignments leaves a trace: a second binding would put r
    // back in place of the text.
    RunInScriptCall("r.volume = v\nv._owner = 'kept'\nr.volume = v");
    EXPECT_EQ(Repr("r.volume is v, v._owner"), "(True, 'kept')") << "the same object assigned again is not bound again";
    RunInScriptCall("r.volume = w");
    EXPECT_EQ(Repr("v._owner, w._owner is r, r.volume is w"), "(None, True, True)")
        << "a replaced value object is let go and the new one bound";
    RunInScriptCall("r.formant_pitch = quendal.frequency(300.0)");
    // The plain frequency object becomes a formant value by being assigned here; the one assigned
    // to pitch reports False.
    EXPECT_EQ(Repr("r.formant_pitch.formant, r.formant_pitch._owner is r"), "(True, True)");
}

}  // namespace
