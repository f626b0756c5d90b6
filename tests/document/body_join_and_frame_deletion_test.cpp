// Frame ranges of note bodies: shrinking the stride, deleting runs of frames at the start, in the middle
// and past the end, and joining a later body onto an earlier one when they meet, leave a gap, overlap by
// more than half an analysis block (B = 16) or lie one inside the other. Every sample is checked
// against the bodies' recognisable test patterns (tests/document/body_fixture.h).
#include <gtest/gtest.h>

#include <vector>

#include "body_fixture.h"
#include "document/analysis/frame_ranges.h"
#include "document/notes/note_data.h"
#include "document/analysis/analysis_parameters.h"

namespace {

// Runs each test with an analysis block of 16 frames and puts the engine's value back afterwards.
class FrameRangeTest : public testing::Test {
protected:
    void SetUp() override {
        savedBlock_ = DLBlockFrames;
        DLBlockFrames = 16;
    }
    void TearDown() override { DLBlockFrames = savedBlock_; }

private:
    uint32_t savedBlock_ = 0;
};

// A body of the test pattern over [first, end) with these layer counts and a fundamental that marks it.
BodyPtr PatternBody(int32_t first, int32_t end, const std::vector<uint8_t>& layers, float fundamental) {
    BodyPtr body = MakeBody(end - first, layers, false, 0.01f, fundamental);
    FillTestSamples(body.get());
    for (int32_t t = 0; t < end - first; ++t) body->formant[t] = fundamental * 2.0f + static_cast<float>(t);
    body->firstFrame = first;
    body->endFrame = end;
    return body;
}

// Checks every layer E has at absolute frame t against the pattern of `source` (first frame
// sourceFirst, layer counts sourceLayers) at position t - sourceFirst; layers the source lacks must be 0.
void ExpectFrameFrom(const DLNoteData* joined, int32_t t, int32_t sourceFirst, const std::vector<uint8_t>& sourceLayers,
                     const char* what) {
    const int32_t at = t - joined->firstFrame;
    const int32_t from = t - sourceFirst;
    for (uint32_t k = 0; k < joined->harmonicCount; ++k) {
        for (uint32_t l = 0; l < joined->layerCounts[k]; ++l) {
            const bool present = k < sourceLayers.size() && l < sourceLayers[k];
            SCOPED_TRACE(testing::Message() << what << ": frame " << t << ", harmonic " << k << ", layer " << l);
            ASSERT_EQ(AmplitudeOf(joined, k, l, at), present ? TestAmplitude(k, l, from) : 0) << "wrong amplitude";
            ASSERT_EQ(PhaseOf(joined, k, l, at), present ? TestPhase(k, l, from) : 0u) << "wrong phase pair";
            ASSERT_EQ(PanOf(joined, k, l, at), present ? TestPan(k, l, from) : 0) << "wrong pan";
            ASSERT_FLOAT_EQ(FrequencyOf(joined, k, l, at), present ? TestFrequency(k, l, from) : 0.0f)
                << "wrong frequency";
        }
    }
}

}  // namespace

TEST_F(FrameRangeTest, DeletingFramesKeepsTheFollowingFramesInPlace) {
    struct Row {
        const char* name;
        int32_t frame;
        int32_t count;
        int32_t first;       // expected first frame afterwards
        int32_t end;         // expected end frame afterwards
        int32_t deletedAt;   // first deleted position
        int32_t deleted;     // frames deleted
    };
    const Row rows[] = {
        {"ten frames at the start", 0, 10, 10, 50, 0, 10},
        {"a run past the end", 20, 100, 0, 20, 20, 30},
        {"five frames in the middle", 20, 5, 0, 45, 20, 5},
        {"the last frame", 49, 1, 0, 49, 49, 1},
    };
    const std::vector<uint8_t> layers = {2, 1, 3};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = PatternBody(0, 50, layers, 220.0f);
        for (int32_t t = 0; t < 50; ++t) body->pitch[t] = 100.0f + static_cast<float>(t);
        NoteDataDeleteFrames(body.get(), row.frame, row.count);
        ASSERT_EQ(body->firstFrame, row.first) << "wrong first frame after the deletion";
        ASSERT_EQ(body->endFrame, row.end) << "wrong end frame after the deletion";
        ASSERT_TRUE(NoteDataLayoutIsValid(body.get())) << "the body's layout broke";
        for (int32_t p = 0; p < row.end - row.first; ++p) {
            // Positions before the run keep their frame; later ones hold the frame `deleted` further on.
            const int32_t old = p < row.deletedAt ? p : p + row.deleted;
            ASSERT_FLOAT_EQ(body->pitch[p], 100.0f + static_cast<float>(old)) << "wrong fundamental at " << p;
            for (uint32_t k = 0; k < layers.size(); ++k) {
                for (uint32_t l = 0; l < layers[k]; ++l) {
                    ASSERT_EQ(AmplitudeOf(body.get(), k, l, p), TestAmplitude(k, l, old)) << "amplitude at " << p;
                    ASSERT_EQ(PhaseOf(body.get(), k, l, p), TestPhase(k, l, old)) << "phase pair at " << p;
                    ASSERT_EQ(PanOf(body.get(), k, l, p), TestPan(k, l, old)) << "pan at " << p;
                    ASSERT_FLOAT_EQ(FrequencyOf(body.get(), k, l, p), TestFrequency(k, l, old)) << "frequency at " << p;
                }
            }
        }
    }
}

TEST_F(FrameRangeTest, DeletingOutsideTheBodyChangesNothing) {
    BodyPtr body = PatternBody(10, 30, {1, 1}, 220.0f);
    const int32_t cases[][2] = {{30, 4}, {9, 4}, {12, 0}, {12, -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c[0] << ", count " << c[1]);
        NoteDataDeleteFrames(body.get(), c[0], c[1]);
        EXPECT_EQ(body->firstFrame, 10) << "the first frame moved";
        EXPECT_EQ(body->endFrame, 30) << "the end frame moved";
        EXPECT_EQ(AmplitudeOf(body.get(), 1, 0, 19), TestAmplitude(1, 0, 19)) << "a sample changed";
    }
}

TEST_F(FrameRangeTest, JoiningBodiesThatMeetAppendsTheLaterFrames) {
    const std::vector<uint8_t> earlyLayers = {1, 1};
    const std::vector<uint8_t> lateLayers = {2, 1, 1};
    BodyPtr early = PatternBody(0, 100, earlyLayers, 220.0f);
    BodyPtr late = PatternBody(100, 150, lateLayers, 330.0f);
    ASSERT_EQ(NoteDataJoin(early.get(), late.get()), 1) << "the join failed";
    EXPECT_EQ(early->firstFrame, 0) << "the joined body must keep its start";
    EXPECT_EQ(early->endFrame, 150) << "the joined body must end where the later one ended";
    ASSERT_EQ(early->harmonicCount, 3) << "the joined body must hold the later body's extra harmonic";
    EXPECT_EQ(early->layerCounts[0], 2) << "the joined body must hold the later body's extra layer";
    EXPECT_TRUE(NoteDataLayoutIsValid(early.get())) << "the joined body's layout is broken";
    EXPECT_EQ(late->harmonicCount, 0) << "the later body was not destroyed";
    EXPECT_EQ(late->pitch, nullptr) << "the later body still owns its arrays";
    for (int32_t t = 0; t < 100; t += 11) ExpectFrameFrom(early.get(), t, 0, earlyLayers, "kept frame");
    for (int32_t t = 100; t < 150; ++t) {
        ExpectFrameFrom(early.get(), t, 100, lateLayers, "appended frame");
        ASSERT_FLOAT_EQ(early->pitch[t], 330.0f) << "the fundamental of frame " << t << " is not the later body's";
        ASSERT_FLOAT_EQ(early->formant[t], 660.0f + static_cast<float>(t - 100)) << "wrong formant at " << t;
    }
}

TEST_F(FrameRangeTest, AGapIsSilenceHoldingTheLastFundamental) {
    const std::vector<uint8_t> layers = {1, 2};
    BodyPtr early = PatternBody(0, 100, layers, 220.0f);
    early->pitch[98] = 250.0f;
    early->pitch[99] = 0.0f;  // the earlier body ends unvoiced: the held pitch is the last voiced one
    BodyPtr late = PatternBody(120, 150, layers, 330.0f);
    ASSERT_EQ(NoteDataJoin(late.get(), early.get()), 1) << "the join failed with the bodies given in reverse";
    ASSERT_EQ(early->endFrame, 150) << "the joined body must end where the later one ended";
    for (int32_t t = 100; t < 120; ++t) {
        SCOPED_TRACE(testing::Message() << "gap frame " << t);
        ASSERT_FLOAT_EQ(early->pitch[t], 250.0f) << "a gap frame must hold the last non-zero fundamental";
        ASSERT_FLOAT_EQ(early->formant[t], 0.0f) << "a gap frame must have no formant";
        ExpectFrameFrom(early.get(), t, 0, {}, "gap frame");
    }
    for (int32_t t = 120; t < 150; ++t) ExpectFrameFrom(early.get(), t, 120, layers, "later frame");
    ExpectFrameFrom(early.get(), 97, 0, layers, "kept frame");
}

TEST_F(FrameRangeTest, ALongOverlapKeepsTheEarlierFramesUpToHalfABlockBeforeItsEnd) {
    const std::vector<uint8_t> layers = {2, 1};
    BodyPtr early = PatternBody(0, 100, layers, 220.0f);
    BodyPtr late = PatternBody(60, 150, layers, 330.0f);
    ASSERT_EQ(NoteDataJoin(early.get(), late.get()), 1) << "the join failed";
    ASSERT_EQ(early->endFrame, 150) << "the joined body must end where the later one ended";
    for (int32_t t = 0; t < 92; ++t) ExpectFrameFrom(early.get(), t, 0, layers, "earlier frame");
    for (int32_t t = 92; t < 150; ++t) ExpectFrameFrom(early.get(), t, 60, layers, "later frame");
    EXPECT_FLOAT_EQ(early->pitch[91], 220.0f) << "frame 91 must keep the earlier fundamental";
    EXPECT_FLOAT_EQ(early->pitch[92], 330.0f) << "frame 92 must take the later fundamental";

    // A short overlap (less than half a block) takes the later body from its own first frame.
    BodyPtr shortEarly = PatternBody(0, 100, layers, 220.0f);
    BodyPtr shortLate = PatternBody(95, 130, layers, 330.0f);
    ASSERT_EQ(NoteDataJoin(shortEarly.get(), shortLate.get()), 1) << "the join failed";
    ExpectFrameFrom(shortEarly.get(), 94, 0, layers, "earlier frame before a short overlap");
    ExpectFrameFrom(shortEarly.get(), 95, 95, layers, "later frame of a short overlap");
}

TEST_F(FrameRangeTest, ABodyInsideTheOtherIsOnlyDestroyed) {
    const std::vector<uint8_t> layers = {1, 1};
    BodyPtr outer = PatternBody(0, 100, layers, 220.0f);
    BodyPtr inner = PatternBody(10, 90, {3, 3}, 330.0f);
    ASSERT_EQ(NoteDataJoin(outer.get(), inner.get()), 1) << "joining a contained body must succeed";
    EXPECT_EQ(outer->endFrame, 100) << "the outer body must keep its frames";
    EXPECT_EQ(outer->layerCounts[0], 1) << "the outer body must keep its layout";
    for (int32_t t = 0; t < 100; t += 7) ExpectFrameFrom(outer.get(), t, 0, layers, "outer frame");
    EXPECT_EQ(inner->harmonicCount, 0) << "the contained body was not destroyed";
}
