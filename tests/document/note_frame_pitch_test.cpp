// Setting one frame's pitch: the harmonics follow by ratio, or by shifting on bodies flagged to
// shift, only when both the old and the new pitch are above 0; frames outside the body are ignored.
#include <gtest/gtest.h>

#include "document/body_fixture.h"
#include "document/notes/note_frame_pitch.h"

// Sets the pitch of single frames on small bodies from the fixture and checks both that pitch and
// a harmonic stored beside it. With the old pitch at 220 and the new one at 440, a harmonic at 300
// goes to 600 by ratio or to 520 by shift. The second test covers the inputs that must leave
// harmonics where they are, then the percussion body.
TEST(NoteFramePitch, HarmonicsFollowByRatioOrByShift) {
    struct Row { const char* name; bool shift; bool move; float newPitch; float expectedLayer; };
    const Row kRows[] = {
        {"scaled", false, true, 440.0f, 2.0f * 300.0f},
        {"shifted", true, true, 440.0f, 300.0f + 220.0f},
        {"not moved", false, false, 440.0f, 300.0f},
        {"new pitch 0 leaves harmonics", false, true, 0.0f, 300.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = MakeBody(3, {1, 2}, false, 0.01f, 220.0f);
        if (row.shift) body->flags = kNoteDataShiftFrequencies;
        // Layer frequencies are stored row by row with one column a frame, so 1 * 3 + 1 is row 1,
        // frame 1 of 3.
        body->harmonics[1]->frequency[1 * 3 + 1] = 300.0f;
        NoteFrameSetPitch(body.get(), 1, row.move, row.newPitch);
        EXPECT_EQ(body->pitch[1], row.newPitch) << "the frame's pitch was not set";
        EXPECT_FLOAT_EQ(body->harmonics[1]->frequency[1 * 3 + 1], row.expectedLayer) << "wrong harmonic frequency";
        EXPECT_EQ(body->pitch[0], 220.0f) << "another frame's pitch changed";
    }
}

TEST(NoteFramePitch, OldPitchZeroAndOutsideFramesLeaveHarmonics) {
    BodyPtr body = MakeBody(3, {1}, false, 0.01f, 0.0f);
    body->harmonics[0]->frequency[0] = 50.0f;
    NoteFrameSetF0(body.get(), 0, true, 100.0f);
    EXPECT_EQ(body->pitch[0], 100.0f);
    EXPECT_EQ(body->harmonics[0]->frequency[0], 50.0f) << "harmonics moved from a pitch of 0";
    NoteFrameSetPitch(body.get(), 3, true, 10.0f);
    NoteFrameSetPitch(body.get(), -1, true, 10.0f);
    EXPECT_EQ(body->pitch[2], 0.0f) << "a frame outside the body was written";
    // Asking for frame 3 writes entry 0, and the layer's entry 0 follows by ratio: 160 * 40 / 80 =
    // 80.
    BodyPtr drum = MakeBody(4, {1}, true, 0.01f, 80.0f);
    drum->harmonics[0]->frequency[0] = 160.0f;
    NoteFrameSetPitch(drum.get(), 3, true, 40.0f);
    EXPECT_EQ(drum->pitch[0], 40.0f) << "a percussion body keeps one pitch";
    EXPECT_EQ(drum->harmonics[0]->frequency[0], 80.0f) << "the percussion layer did not follow";
}
