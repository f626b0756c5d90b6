// Phase refresh of note bodies from their frequencies: phases follow frequency x duration frame by
// frame, a later range continues the frames before it, the reference copy sets the note's first frame,
// a moved pitch re-fits the inharmonicity, and a body on no valid track keeps its phases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "body_fixture.h"
#include "document/harmonics/harmonic_phase_refresh.h"
#include "document/notes/note_record.h"

namespace {

double FirstPhase(const DLNoteData* body, uint32_t k, uint32_t l, int32_t t) {
    double a = 0.0;
    double b = 0.0;
    DLUnpackPhasePair(PhaseOf(body, k, l, t), &a, &b);
    return a;
}
double SecondPhase(const DLNoteData* body, uint32_t k, uint32_t l, int32_t t) {
    double a = 0.0;
    double b = 0.0;
    DLUnpackPhasePair(PhaseOf(body, k, l, t), &a, &b);
    return b;
}

// Distance between two angles on the circle.
double AngleError(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), kTwoPi);
    return std::min(d, kTwoPi - d);
}

void SetLayerFrequency(DLNoteData* body, uint32_t k, uint32_t l, float freq) {
    for (int32_t t = 0; t < NoteDataPitchFrameCount(body); ++t) body->harmonics[k]->frequency[l * NoteDataFrameCount(body) + t] = freq;
}

}  // namespace

class HarmonicPhaseRefresh : public OneTrackFixture {};

TEST_F(HarmonicPhaseRefresh, PhasesAdvanceByFrequencyTimesEachFramesDuration) {
    BodyPtr body = MakeBody(12, {2, 1});
    SetLayerFrequency(body.get(), 0, 0, 221.7f);
    SetLayerFrequency(body.get(), 0, 1, 333.3f);
    SetLayerFrequency(body.get(), 1, 0, 443.4f);
    // Uneven frame durations, as time effects leave them.
    body->stepArray = static_cast<float*>(std::malloc(sizeof(float) * 12));
    for (int32_t t = 0; t < 12; ++t) body->stepArray[t] = 0.01f + 0.001f * (t % 3);
    for (uint32_t k = 0; k < 2; ++k) {
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) DLPackPhasePair(&body->harmonics[k]->phase[l * 12], 0.25 * (k + l), 1.5);
    }
    NoteDataRefreshPhases(body.get(), false, nullptr, nullptr, -1, -1, -1);

    const struct {
        uint32_t k;
        uint32_t l;
        float freq;
    } kLayers[] = {{0, 0, 221.7f}, {0, 1, 333.3f}, {1, 0, 443.4f}};
    for (const auto& layer : kLayers) {
        SCOPED_TRACE(layer.freq);
        double expected = 0.25 * (layer.k + layer.l);
        double worst = 0.0;
        for (int32_t t = 0; t < 12; ++t) {
            worst = std::max(worst, AngleError(FirstPhase(body.get(), layer.k, layer.l, t), expected));
            worst = std::max(worst, AngleError(SecondPhase(body.get(), layer.k, layer.l, t),
                                               expected + 1.5 - 0.25 * (layer.k + layer.l)));
            expected += kTwoPi * layer.freq * body->stepArray[t];
        }
        EXPECT_LT(worst, 1.1e-4) << "a refreshed phase strays from frequency x duration by " << worst;
    }
}

TEST_F(HarmonicPhaseRefresh, LaterRangesContinueAndOnlyTheNoteStartTakesTheReference) {
    BodyPtr body = MakeBody(10, {1});
    SetLayerFrequency(body.get(), 0, 0, 250.0f);
    DLPackPhasePair(&body->harmonics[0]->phase[0], 0.5, 0.5);
    NoteDataRefreshPhases(body.get(), false, nullptr, nullptr, -1, 0, 4);

    BodyPtr reference = MakeBody(10, {1});
    for (int32_t t = 0; t < 10; ++t) DLPackPhasePair(&reference->harmonics[0]->phase[t], 3.0, 3.0);

    // A later window with a reference carries on from frame 3 instead of jumping to the reference.
    NoteDataRefreshPhases(body.get(), false, reference.get(), nullptr, -1, 4, -1);
    const double step = kTwoPi * 250.0 * 0.01f;
    double worst = 0.0;
    for (int32_t t = 0; t < 10; ++t) worst = std::max(worst, AngleError(FirstPhase(body.get(), 0, 0, t), 0.5 + step * t));
    EXPECT_LT(worst, 1.1e-4) << "a window render broke the phase of the frames before it by " << worst;

    // The whole note starts at the reference's phase.
    NoteDataRefreshPhases(body.get(), false, reference.get(), nullptr, -1, -1, -1);
    EXPECT_LT(AngleError(FirstPhase(body.get(), 0, 0, 0), 3.0), 1e-4) << "the note's first frame ignored the reference";
    EXPECT_LT(AngleError(FirstPhase(body.get(), 0, 0, 5), 3.0 + 5 * step), 1.1e-4) << "later frames did not follow";

    // The layer routine takes the reference wherever its range starts.
    NoteLayerRefreshPhases(body.get(), 0, 0, 6, 10, reference.get(), 0);
    EXPECT_LT(AngleError(FirstPhase(body.get(), 0, 0, 6), 3.0), 1e-4) << "the layer refresh ignored the reference";
    EXPECT_LT(AngleError(FirstPhase(body.get(), 0, 0, 5), 3.0 + 5 * step), 1.1e-4) << "frames before the range moved";
}

TEST_F(HarmonicPhaseRefresh, MovedPitchRefitsInharmonicity) {
    // Eight strong harmonics stretched as a stiff string with B = 1e-4 over a 220 Hz fundamental.
    const float b = 1e-4f;
    BodyPtr body = MakeBody(6, {1, 1, 1, 1, 1, 1, 1, 1});
    for (uint32_t k = 0; k < 8; ++k) {
        const float n = static_cast<float>(k + 1);
        SetLayerFrequency(body.get(), k, 0, n * 220.0f * (1.0f + b * (n * n - 1.0f)));
        for (int32_t t = 0; t < 6; ++t) body->harmonics[k]->amplitude[t] = 12000;
    }
    struct Row {
        const char* name;
        bool pitchMoved;
        bool fitted;
    };
    const Row kRows[] = {{"pitch kept", false, false}, {"pitch moved", true, true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        body->inharmonicity = 0.0f;
        NoteDataRefreshPhases(body.get(), row.pitchMoved, nullptr, nullptr, -1, -1, -1);
        if (row.fitted) {
            EXPECT_NEAR(body->inharmonicity, b, b * 0.2f) << "the moved pitch did not re-fit the inharmonicity";
        } else {
            EXPECT_EQ(body->inharmonicity, 0.0f) << "the inharmonicity changed though the pitch did not move";
        }
    }
}

TEST_F(HarmonicPhaseRefresh, BodyOnNoValidTrackKeepsItsPhases) {
    BodyPtr body = MakeBody(5, {1});
    FillTestSamples(body.get());
    NoteDataRefreshPhases(body.get(), false, nullptr, nullptr, 7, -1, -1);
    for (int32_t t = 0; t < 5; ++t) {
        EXPECT_EQ(PhaseOf(body.get(), 0, 0, t), TestPhase(0, 0, t)) << "phases changed for a track that does not exist";
    }
    NoteDataRefreshPhases(nullptr, true, nullptr, nullptr, -1, -1, -1);  // a null body is allowed
}
