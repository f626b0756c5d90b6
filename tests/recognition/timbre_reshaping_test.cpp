// Reshaping notes to stored timbres: a run of frames takes a description's shape with each frame's
// total kept and its phases cleared, frames outside the run untouched; the selected note of the
// current track takes the shape of its type's stored description, and layer 0 changes nothing; the
// selected note takes the timbre of the clipboard's notes without teaching the global store.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/harmonics/harmonic_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/selection/selection.h"
#include "recognition/timbre_reshaping.h"
#include "recognition/training_hooks.h"
#include "timbre_store_fixture.h"

namespace {

const std::vector<uint16_t> kRising = {5000, 6000, 7000, 8000};
const std::vector<uint16_t> kFalling = {8000, 7000, 6000, 5000};

// The note clipboard as the hook sees it.
std::vector<DLNote> ClipboardFixture;
const DLNote* ClipboardFixtureNotes(uint32_t* count) {
    *count = static_cast<uint32_t>(ClipboardFixture.size());
    return ClipboardFixture.empty() ? nullptr : ClipboardFixture.data();
}

class TimbreReshaping : public TimbreStoreFixture {
protected:
    // Two notes of the rising timbre on layers 0 and 3 of the current track.
    static int32_t TwoRisingNotes() {
        FixtureTrack table;
        table.layers = {FixtureLayer{0}, FixtureLayer{3}};
        table.notes = {FixtureNote{0.0f, 0.2f}, FixtureNote{0.3f, 0.5f}};
        const int32_t track = AddTrack(table, true);
        if (track < 0) return track;
        DLCurrentTrack = track;
        for (uint32_t i = 0; i < 2; ++i) {
            DLNote& note = NoteAt(track, i);
            DLNoteDataDestroy(note.part.body);
            delete note.part.body;
            note.part.body = ProfileBody(kRising, 220.0f, 20).release();
        }
        return track;
    }
};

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
    const int32_t track = TwoRisingNotes();
    ASSERT_GE(track, 0);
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

TEST_F(TimbreReshaping, TheSelectedNoteTakesTheClipboardsTimbre) {
    const int32_t track = TwoRisingNotes();
    ASSERT_GE(track, 0);
    ASSERT_EQ(NoteSelect(0, nullptr, nullptr, false, false, true, 0), 1u) << "the fixture note could not be selected";
    const ClipboardNotesHook previous = SetClipboardNotesHook(ClipboardFixtureNotes);

    ClipboardFixture.clear();
    ApplyClipboardTimbre();
    ExpectShape(NoteAt(track, 0).part.body, 5, kRising, 26000.0f);

    BodyPtr falling = ProfileBody(kFalling, 220.0f, 20);
    ClipboardFixture.assign(1, DLNote{});
    ClipboardFixture[0].part.body = falling.get();
    ApplyClipboardTimbre();
    ClipboardFixture.clear();
    SetClipboardNotesHook(previous);
    for (int32_t t = 0; t < 20; ++t) {
        SCOPED_TRACE(t);
        ExpectShape(NoteAt(track, 0).part.body, t, kFalling, 26000.0f);
        ExpectShape(NoteAt(track, 1).part.body, t, kRising, 26000.0f);  // not selected
    }
    ExpectShape(falling.get(), 5, kFalling, 26000.0f);
    EXPECT_EQ(TimbreGroupTableCount, 0u) << "the clipboard's timbre was taught to the global store";
}
