// The mean pan of a note: the note's own body over a frame range, or the copy a multi-edit took when it
// began, and nothing for a missing note or body.
#include <gtest/gtest.h>

#include <cstdint>

#include "document/notes/body_measurements.h"
#include "document/selection/script_note_edits.h"
#include "fep_owned_track_fixture.h"
#include "script_api/note_mean_pan.h"

namespace {

class NoteMeanPan : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        FixtureTrack table;
        table.notes = {FixtureNote{0.0f, 0.04f}, FixtureNote{0.1f, 0.2f, false}};
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        // 4 frames, one harmonic of one layer, every amplitude 0 so each sample weighs 1.
        BodyPtr old(NoteAt(track, 0).part.body);
        NoteAt(track, 0).part.body = MakeBody(4, {1}).release();
        SetPans(100);
    }
    // Pans base, base + 100, base + 200, base + 300 over the four frames.
    void SetPans(int16_t base) {
        for (int32_t t = 0; t < 4; ++t) NoteAt(track, 0).part.body->harmonics[0]->pan[t] = static_cast<int16_t>(base + 100 * t);
    }
    int32_t track = -1;
};

TEST_F(NoteMeanPan, ReadsTheBodyOrTheMultiEditsStartingCopy) {
    DLNote* note = &NoteAt(track, 0);
    EXPECT_EQ(DLNoteMeanPan(note, -1, -1, nullptr, -1, false), 250) << "the mean over every frame is wrong";
    EXPECT_EQ(DLNoteMeanPan(note, 1, 2, nullptr, -1, false), 250) << "frames 1..2 should both count";
    EXPECT_EQ(DLNoteMeanPan(note, 3, -1, nullptr, -1, false), 400) << "a start frame alone should read that frame";

    ASSERT_EQ(NoteEditsBegin(0, track), 1u) << "the multi-edit did not begin";
    SetPans(-1000);
    EXPECT_EQ(DLNoteMeanPan(note, -1, -1, nullptr, -1, true), 250)
        << "a read through the multi-edit did not see the pans at its start";
    EXPECT_EQ(DLNoteMeanPan(note, -1, -1, nullptr, -1, false), -850) << "a plain read did not see the live body";

    EXPECT_EQ(DLNoteMeanPan(nullptr, -1, -1, nullptr, -1, false), 0) << "a missing note has a pan";
    EXPECT_EQ(DLNoteMeanPan(&NoteAt(track, 1), -1, -1, nullptr, -1, true), 0) << "a note without a body has a pan";
}

}  // namespace
