// The value rules the note-body script types share, on the fixture track's bodies: the number test, the
// amplitude scaling rule (rounded half up, capped, 0 where the reference lacks the entry), the frequency
// scaling rule with its fallback, the clamps, and adjustments inside a started multi-edit that start from
// the started copy each time rather than accumulating.
#include "script_fixture.h"

#include "document/harmonics/frequency_limits.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_data.h"
#include "document/selection/script_note_edits.h"
#include "script_api/note_body_values.h"

namespace {

class NoteBodyValueRules : public ScriptApiFixture {
protected:
    void TearDown() override {
        // The multi-edit test pauses its edits without ending them, and a failed assertion could
        // leave others started. Ending them here keeps them from reaching the next test.
        NoteEditsEnd(-1, -1);
        ScriptApiFixture::TearDown();
    }
    // Entry (harmonic h, layer l, position p) of note i's amplitudes and frequencies.
    uint16_t& Amplitude(uint32_t note, uint32_t h, uint32_t l, uint32_t p) {
        // An amplitude array holds its layers one after another, kFrames entries each: with 20
        // frames, layer 2 at position 4 is entry 44. Nothing is checked, so the harmonic and the
        // layer must exist in the body.
        return BodyOf(note)->harmonics[h]->amplitude[l * kFrames + p];
    }
    float& Frequency(uint32_t note, uint32_t h, uint32_t l, uint32_t p) {
        return BodyOf(note)->harmonics[h]->frequency[l * kFrames + p];
    }
};

}  // namespace

TEST_F(NoteBodyValueRules, ScriptNumbers) {
    const struct {
        // Subclasses of int and float count as numbers, and so does an int too large for 64 bits.
        // Strings, complex numbers and Decimal do not, even where Python could convert them.
        const char* expression;
        bool number;
    } cases[] = {
        {"1", true},       {"2.5", true},          {"True", true},          {"type('F', (float,), {})(1.0)", true},
        {"10**30", true},  {"type('I', (int,), {})(3)", true},          {"'1'", false},
        {"None", false},   {"1j", false},          {"__import__('decimal').Decimal(1)", false},
    };
    for (const auto& c : cases) {
        PyObject* value = Eval(c.expression);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(IsScriptNumber(value), c.number) << c.expression;
        Py_DECREF(value);
    }
    PyObject* flag = Eval("True");
    // A bool passes the number test because it is a kind of int, so its value has to come out as 1
    // as well.
    EXPECT_EQ(ScriptNumberValue(flag), 1.0) << "True does not count as 1";
    Py_DECREF(flag);
}

TEST_F(NoteBodyValueRules, AmplitudesAreRoundedHalfUpCappedAndZeroWithoutAReference) {
    // The three values sit in different harmonics and layers, so a lookup that mixes up the two
    // indexes reads a wrong entry and fails.
    Amplitude(0, 0, 0, 4) = 20000;
    Amplitude(0, 1, 2, 4) = 30000;
    Amplitude(0, 2, 1, 4) = 101;
    const NoteBodies bodies = NoteBodyAndReference(&NoteAt(track_, 0));
    ASSERT_EQ(bodies.target, BodyOf(0));
    EXPECT_EQ(bodies.reference, BodyOf(0)) << "outside started edits the reference is not the body itself";
    EXPECT_EQ(ScaledAmplitude(bodies.reference, 0, 0, 4, DecibelsToGain(0.0f)), 20000) << "0 dB changed a value";
    // A gain of 6 dB is about 1.995, which would take 30000 to nearly 59,900. The result stops at
    // 32767, the largest amplitude.
    EXPECT_EQ(ScaledAmplitude(bodies.reference, 1, 2, 4, DecibelsToGain(6.0f)), 32767) << "+6 dB was not capped";
    // 101 * 0.5 is 50.5; plain truncation would give 50.
    EXPECT_EQ(ScaledAmplitude(bodies.reference, 2, 1, 4, 0.5f), 51) << "50.5 was not rounded half up";
    // Harmonic 0 exists but has no layer 3, and the next line asks for a harmonic beyond the last.
    // Both must give 0 rather than read past an array.
    EXPECT_EQ(ScaledAmplitude(bodies.reference, 0, 3, 4, 1.0f), 0) << "a layer the reference lacks is not 0";
    EXPECT_EQ(ScaledAmplitude(bodies.reference, 6, 0, 4, 1.0f), 0) << "a harmonic the reference lacks is not 0";
}

TEST_F(NoteBodyValueRules, FrequenciesScaleFromTheReferenceOrFallBack) {
    // With no inharmonicity the fallback is simply the harmonic's number times the pitch. Harmonic
    // indexes count from zero, so index 2 is the third: 3 * 200 = 600 Hz.
    BodyOf(1)->inharmonicity = 0.0f;
    Frequency(1, 2, 0, 3) = 660.0f;
    Frequency(1, 2, 1, 3) = 0.0f;
    const DLNoteData* body = BodyOf(1);
    const float fallback = FallbackFrequency(body, 2, 200.0f);
    EXPECT_EQ(fallback, 600.0f) << "the third harmonic of 200 Hz is not 600 Hz";
    // The stored 660 Hz is doubled to 1320, so the fallback of 600 plays no part while both the
    // entry and the ratio are usable.
    EXPECT_EQ(ScaledFrequency(body, 2, 0, 3, 2.0, fallback), 1320.0f);
    EXPECT_EQ(ScaledFrequency(body, 2, 0, 3, 0.0, fallback), fallback) << "a zero ratio did not take the fallback";
    EXPECT_EQ(ScaledFrequency(body, 2, 1, 3, 2.0, fallback), fallback) << "a zero entry did not take the fallback";
    EXPECT_EQ(ScaledFrequency(body, 7, 0, 3, 2.0, fallback), fallback) << "a missing harmonic did not fall back";
    BodyOf(1)->inharmonicity = 0.01f;
    // The third harmonic is stretched by 1 + 0.01 * 8, which makes 600 into 648 Hz. The result is
    // a rounded float product, hence the comparison with a small tolerance.
    EXPECT_FLOAT_EQ(FallbackFrequency(body, 2, 200.0f), 3.0f * 200.0f * (1.0f + 0.01f * 8.0f));
}

TEST_F(NoteBodyValueRules, PitchClamps) {
    const float low = FrequencyLimitLow;
    const float high = FrequencyLimitHigh;
    // The limits are globals, so they are pinned to known values here and put back at the end. The
    // checks between do not stop the test on failure, so the restore is reached either way.
    FrequencyLimitLow = 33.0f;
    FrequencyLimitHigh = 2217.0f;
    EXPECT_EQ(ClampSlicePitch(10.0f), 33.0f);
    EXPECT_EQ(ClampSlicePitch(5000.0f), 2217.0f);
    EXPECT_EQ(ClampSlicePitch(440.0f), 440.0f);
    // A harmonic has its own bounds, 5 Hz at the bottom and 48 times the upper display limit at
    // the top. That is why 10 Hz passes here though a slice's pitch would be raised to 33.
    EXPECT_EQ(ClampHarmonicPitch(1.0f), 5.0f);
    EXPECT_EQ(ClampHarmonicPitch(10.0f), 10.0f) << "a harmonic's pitch was held to the display range";
    EXPECT_EQ(ClampHarmonicPitch(200000.0f), 48.0f * 2217.0f);
    FrequencyLimitLow = low;
    FrequencyLimitHigh = high;
}

TEST_F(NoteBodyValueRules, AdjustmentsInStartedEditsStartFromTheStartedCopy) {
    // Must be written before the edits begin, because the copy taken at that moment is what later
    // adjustments read from.
    Amplitude(2, 0, 1, 5) = 10000;
    ASSERT_EQ(NoteEditsBegin(2, track_), 1u) << "the multi-edit did not start";
    const float gain = DecibelsToGain(3.0f);
    for (int step = 0; step < 2; ++step) {
        // Fetched anew on each pass: target is the live body to write to, and reference is the
        // copy from the start of the edits.
        const NoteBodies bodies = NoteBodyAndReference(&NoteAt(track_, 2));
        ASSERT_NE(bodies.reference, bodies.target) << "started edits did not give the started copy";
        // Both passes compute from the untouched 10000, so each writes about 14,125. Reading from
        // target instead would give roughly 19,950 after the second pass.
        bodies.target->harmonics[0]->amplitude[1 * kFrames + 5] = ScaledAmplitude(bodies.reference, 0, 1, 5, gain);
    }
    EXPECT_EQ(Amplitude(2, 0, 1, 5), static_cast<uint16_t>(gain * 10000.0f + 0.5f))
        << "two +3 dB adjustments accumulated to +6 dB";
    // Pausing makes the live body its own reference again, so an adjustment made now would build
    // on the current values.
    NoteEditsPause(2, track_);
    EXPECT_EQ(NoteBodyAndReference(&NoteAt(track_, 2)).reference, BodyOf(2))
        << "paused edits still read the started copy";
}
