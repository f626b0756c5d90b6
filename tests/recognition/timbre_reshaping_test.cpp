// Reshaping notes to stored timbres: a run of frames takes a description's shape with each frame's
// total kept and its phases cleared, frames outside the run untouched; the selected note of the
// current track takes the shape of its type's stored description, and layer 0 changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/harmonic_access.h"
#include "document/note_body_measurements.h"
#include "document/selection.h"
#include "recognition/timbre_reshaping.h"
#include "timbre_store_fixture.h"

namespace {

const std::vector<uint16_t> kRising = {5000, 6000, 7000, 8000};
const std::vector<uint16_t> kFalling = {8000, 7000, 6000, 5000};

using TimbreReshaping = TimbreStoreFixture;

// Expects frame t of the body to have the profile's shape at the given total, within rounding.
void ExpectShape(const DLNoteData* body, int32_t t, const std::vector<uint16_t>& profile, float total) {
    float sum = 0.0f;
    for (uint16_t a : profile) sum += a;
    for (uint32_t k = 0; k < profile.size(); ++k) {
        EXPECT_NEAR(NoteDataHarmonicAmplitude(body, k, t, 0), total * profile[k] / sum, 1.0f)
            << "harmonic " << k << " at frame " << t << " has the wrong share";
    }
}

}  // namespace

TEST_F(TimbreReshaping, ARunOfFramesTakesTheShapeAndKeepsItsTotals) {
    BodyPtr body = ProfileBody(kRising, 220.0f, 10);
    for (uint32_t k = 0; k < 4; ++k) {
        for (int32_t t = 0; t < 10; ++t) body->harmonics[k]->phase[t] = 7;
    }
    const TimbreDescription shape = DescribeStart(ProfileBody(kFalling, 220.0f).get());
    ApplyTimbreDescription(shape, body.get(), 2, 4);
    for (int32_t t = 0; t < 10; ++t) {
        SCOPED_TRACE(t);
        const bool inside = t >= 2 && t < 6;
        EXPECT_NEAR(NoteDataHarmonicEnergy(body.get(), t, kEveryLayer, 0, 0, nullptr), 26000.0f, 4.0f)
            << "the frame's total was not kept";
        ExpectShape(body.get(), t, inside ? kFalling : kRising, 26000.0f);
        EXPECT_EQ(body->harmonics[2]->phase[t], inside ? 0u : 7u) << "the phases are wrong";
    }
}

TEST_F(TimbreReshaping, TheSelectedNoteTakesItsTypesStoredTimbre) {
    FixtureTrack table;
    table.layers = {FixtureLayer{0}, FixtureLayer{3}};
    table.notes = {FixtureNote{0.0f, 0.2f}, FixtureNote{0.3f, 0.5f}};
    const int32_t track = AddTrack(table, true);
    ASSERT_GE(track, 0);
    DLCurrentTrack = track;
    for (uint32_t i = 0; i < 2; ++i) {
        DLNote& note = NoteAt(track, i);
        DLNoteDataDestroy(note.part.body);
        delete note.part.body;
        note.part.body = ProfileBody(kRising, 220.0f, 20).release();
    }
    Teach(DescribeStart(ProfileBody(kFalling, 220.0f).get()), 57, 3, 5);
    ASSERT_EQ(NoteSelect(0, nullptr, nullptr, false, false, true, 0), 1u) << "the fixture note could not be selected";

    ApplyStoredTimbre(0, nullptr);
    ExpectShape(NoteAt(track, 0).part.body, 5, kRising, 26000.0f);
    ApplyStoredTimbre(3, nullptr);
    for (int32_t t = 0; t < 20; ++t) {
        SCOPED_TRACE(t);
        ExpectShape(NoteAt(track, 0).part.body, t, kFalling, 26000.0f);
        ExpectShape(NoteAt(track, 1).part.body, t, kRising, 26000.0f);  // not selected
    }
}
