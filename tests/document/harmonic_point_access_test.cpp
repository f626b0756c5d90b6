// Point access to note-body samples: reads hold the frame inside the body, writes outside it change
// nothing, amplitudes round half up into 0..65535, a fundamental can be set through a harmonic, and
// percussion bodies take every frequency and formant write in their one pitch frame. Also the
// harmonic-transfer queries, which stay idle while nothing enters a transfer mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "body_fixture.h"
#include "document/harmonics/harmonic_access.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "editor/edit_modes.h"

TEST(HarmonicPointAccess, AmplitudeWritesRoundHalfUpAndClamp) {
    struct Row { const char* name; float value; uint16_t stored; };
    // The rows share one sample, and their order helps: -3 and NaN each follow a row that stored
    // 65535, so a skipped write would show as 65535 instead of 0. NaN needs care in a clamp, since
    // every ordered comparison with it is false.
    const Row kRows[] = {
        {"70000", 70000.0f, 65535}, {"-3", -3.0f, 0},  {"1.5", 1.5f, 2},
        {"1.49", 1.49f, 1},         {"65534.6", 65534.6f, 65535}, {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    BodyPtr body = MakeBody(4, {2});
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The setter takes harmonic, frame, layer while AmplitudeOf takes harmonic, layer, frame,
        // so the 2 and the 1 trade places between these two calls.
        NoteDataSetHarmonicAmplitude(body.get(), 0, 2, 1, row.value);
        EXPECT_EQ(AmplitudeOf(body.get(), 0, 1, 2), row.stored) << "wrong stored amplitude";
    }
}

TEST(HarmonicPointAccess, WritesOutsideTheBodyChangeNothing) {
    BodyPtr body = MakeBody(4, {2, 1});
    FillTestSamples(body.get());
    struct Row { const char* name; uint32_t k; int32_t t; int32_t l; };
    // Layers lie one after another, four frames each, so an unchecked frame 4 of layer 0 would hit
    // frame 0 of layer 1 in the same harmonic. Layer -1 is refused here, although the frequency
    // setter gives kAllLayers a meaning.
    const Row kRows[] = {
        {"frame -5", 0, -5, 0}, {"frame past the end", 0, 4, 0}, {"harmonic past the count", 2, 1, 0},
        {"layer past the count", 1, 1, 1}, {"negative layer", 0, 1, -1},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        NoteDataSetHarmonicAmplitude(body.get(), row.k, row.t, row.l, 5.0f);
        for (uint32_t k = 0; k < 2; ++k) {
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                for (int32_t t = 0; t < 4; ++t) {
                    ASSERT_EQ(AmplitudeOf(body.get(), k, l, t), TestAmplitude(k, l, t))
                        << "a write outside changed a sample";
                }
            }
        }
    }
    // No expectation follows: the null body passes as long as the call returns.
    NoteDataSetHarmonicAmplitude(nullptr, 0, 0, 0, 1.0f);
}

TEST(HarmonicPointAccess, ReadsHoldTheFrameInsideTheBody) {
    BodyPtr body = MakeBody(4, {3});
    FillTestSamples(body.get());
    struct Row { const char* name; int32_t t; int32_t l; float expected; };
    // Only the frame is clamped: with four frames, -5 becomes 0 and 40 becomes 3. A layer past the
    // count is not moved to a neighbour but reads as 0.
    const Row kRows[] = {
        {"frame -5 reads frame 0", -5, 1, float(TestAmplitude(0, 1, 0))},
        {"frame past the end reads the last", 40, 2, float(TestAmplitude(0, 2, 3))},
        {"all layers summed", 1, kAllLayers,
         float(TestAmplitude(0, 0, 1)) + TestAmplitude(0, 1, 1) + TestAmplitude(0, 2, 1)},
        {"layer past the count", 1, 3, 0.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NoteDataHarmonicAmplitude(body.get(), 0, row.t, row.l), row.expected) << "wrong amplitude read";
    }
    EXPECT_EQ(NoteDataHarmonicAmplitude(body.get(), 1, 0, 0), 0.0f) << "a harmonic past the count was read";
    EXPECT_EQ(NoteDataHarmonicAmplitude(nullptr, 0, 0, 0), 0.0f);
    // With no frames there is no last frame to clamp to, so the reader has to answer 0 before it
    // indexes anything.
    BodyPtr empty = MakeBody(0, {1});
    EXPECT_EQ(NoteDataHarmonicAmplitude(empty.get(), 0, 0, 0), 0.0f) << "a body without frames was read";
}

TEST(HarmonicPointAccess, FrequencyWriteThroughTheFundamental) {
    BodyPtr body = MakeBody(4, {1, 1, 1});
    FillTestSamples(body.get());
    body->harmonics[2]->harmonicNumber = 3;
    // kAllLayers routes the write to the fundamental: the value is divided by the harmonic number,
    // 660 / 3 = 220, and stored in pitch at that frame, leaving the harmonic's own frequencies
    // alone.
    NoteDataSetHarmonicFreq(body.get(), 2, 1, kAllLayers, 660.0f);
    EXPECT_FLOAT_EQ(body->pitch[1], 220.0f) << "660 Hz on harmonic number 3 should set a 220 Hz fundamental";
    EXPECT_EQ(FrequencyOf(body.get(), 2, 0, 1), TestFrequency(2, 0, 1)) << "the layer frequency changed too";
    NoteDataSetHarmonicFreq(body.get(), 0, 2, kAllLayers, 300.0f);
    EXPECT_EQ(body->pitch[2], 300.0f) << "harmonic 0 should set the fundamental itself";
    NoteDataSetHarmonicFreq(body.get(), 1, 3, 0, 450.0f);
    EXPECT_EQ(FrequencyOf(body.get(), 1, 0, 3), 450.0f) << "a layer's frequency was not written";
    NoteDataSetHarmonicFreq(body.get(), 1, 3, 1, 999.0f);
    // Writes past the end are dropped, not clamped as reads are. Frame 3 is the one checked
    // because a clamped frame 4 would have put 999 there.
    NoteDataSetHarmonicFreq(body.get(), 1, 4, 0, 999.0f);
    EXPECT_EQ(FrequencyOf(body.get(), 1, 0, 3), 450.0f) << "an out-of-range write landed";
    // A harmonic number of 0 cannot divide the frequency back to a fundamental, so kAllLayers
    // falls back to writing layer 0 directly.
    body->harmonics[1]->harmonicNumber = 0;
    NoteDataSetHarmonicFreq(body.get(), 1, 0, kAllLayers, 123.0f);
    EXPECT_EQ(FrequencyOf(body.get(), 1, 0, 0), 123.0f) << "without a harmonic number layer -1 means layer 0";
}

TEST(HarmonicPointAccess, PercussionWritesLandInTheOnePitchFrame) {
    BodyPtr body = MakeBody(5, {2, 1}, true);
    // The body has five amplitude frames but a single frequency frame per layer, so a write at
    // frame 4 has to be redirected to index 0.
    NoteDataSetHarmonicFreq(body.get(), 0, 4, 1, 500.0f);
    EXPECT_EQ(FrequencyOf(body.get(), 0, 1, 0), 500.0f) << "frame 4 did not land in the pitch frame";
    NoteDataSetHarmonicFreq(body.get(), 1, 3, kAllLayers, 700.0f);
    EXPECT_EQ(FrequencyOf(body.get(), 1, 0, 0), 700.0f) << "layer -1 on percussion should write layer 0";
    EXPECT_EQ(body->pitch[0], 220.0f) << "a percussion write moved the fundamental";
    NoteDataSetFormantAtFrame(body.get(), 3, 880.0f);
    EXPECT_EQ(body->formant[0], 880.0f) << "the formant write did not land in the pitch frame";
    EXPECT_EQ(NoteDataFormantAtFrame(body.get(), 4), 880.0f);
    // The range check uses the body's five frames, not the one pitch frame: frame 3 was accepted
    // above and stored at index 0, while 5 is refused.
    NoteDataSetFormantAtFrame(body.get(), 5, 1.0f);
    EXPECT_EQ(body->formant[0], 880.0f) << "a formant write past the end landed";
}

TEST(HarmonicPointAccess, FormantReadsClampAndWritesStayInside) {
    BodyPtr body = MakeBody(3, {1});
    for (int32_t t = 0; t < 3; ++t) body->formant[t] = 100.0f * (t + 1);
    EXPECT_EQ(NoteDataFormantAtFrame(body.get(), -5), 100.0f);
    EXPECT_EQ(NoteDataFormantAtFrame(body.get(), 9), 300.0f);
    NoteDataSetFormantAtFrame(body.get(), 1, 250.0f);
    EXPECT_EQ(body->formant[1], 250.0f);
    NoteDataSetFormantAtFrame(body.get(), -1, 1.0f);
    EXPECT_EQ(body->formant[0], 100.0f) << "a formant write before the start landed";
    EXPECT_EQ(NoteDataFormantAtFrame(nullptr, 0), 0.0f);
}

TEST(HarmonicTransferQueries, IdleWithoutATransferMode) {
    // These expectations rely on the global HarmonicTransfer being idle on entry, so a test that
    // changes it has to put it back.
    EXPECT_FALSE(HarmonicTransferMode1Active());
    EXPECT_FALSE(HarmonicTransferMode2Active());
    EXPECT_EQ(HarmonicTransferAmount(), 0.0f);
    HarmonicTransferEnd(false);
    EXPECT_EQ(HarmonicTransfer.mode, kTransferNone) << "ending no transfer changed the mode";
}

TEST(HarmonicTransferQueries, ModesAnswerOutsideTheUnpitchedEditMode) {
    HarmonicTransfer.mode = kTransferPitched;
    HarmonicTransfer.amount = 1.5f;
    EXPECT_TRUE(HarmonicTransferMode1Active());
    EXPECT_EQ(HarmonicTransferAmount(), 1.5f);
    EditMode = kEditModeUnpitched;
    EXPECT_FALSE(HarmonicTransferMode1Active()) << "the unpitched edit mode hides the transfer";
    // The amount query is no plain getter: called while mode 1 is inactive, it also clears the
    // stored amount, so the 1.5 is gone even after the edit mode changes back.
    EXPECT_EQ(HarmonicTransferAmount(), 0.0f);
    EXPECT_EQ(HarmonicTransfer.amount, 0.0f) << "asking outside mode 1 should reset the amount";
    EditMode = kEditModeMoveResize;
    HarmonicTransfer.mode = kTransferUnpitched;
    EXPECT_TRUE(HarmonicTransferMode2Active());
    HarmonicTransferEnd(true);
    EXPECT_EQ(HarmonicTransfer.mode, kTransferNone) << "ending an active transfer left its mode";
    EXPECT_FALSE(HarmonicTransferMode2Active());
    HarmonicTransfer = {};
}
