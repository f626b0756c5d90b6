// Trimming the current track to its notes: the time before the first note and after the last goes,
// the selection is dropped and the Fep marked changed; without notes the user is told one is needed.
// Transposing a track leaves the notes that would leave the pitch range.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/commands/track_trim.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_extent.h"
#include "platform/message_text.h"
#include "storage/fep_list.h"
#include "support/shown_messages.h"
#include "fep_owned_track_fixture.h"

namespace {

class TrackTrim : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        NoteSetsInit();
        ClearShownMessages();
    }
};

TEST_F(TrackTrim, CutsTheTimeAroundTheNotes) {
    FixtureTrack table;
    table.notes = {FixtureNote{1.0f, 1.5f}, FixtureNote{2.0f, 3.0f}};
    const int32_t t = AddTrack(table, true);
    DLTracks[t].frameCount = 500;
    SetBarLines(t, {2.5f, 5.0f});
    ASSERT_TRUE(MakeFepList(t));
    NoteSelectionSet->start = 0.0f;
    NoteSelectionSet->end = 4.0f;
    DLTrimTrackToNotes();
    EXPECT_NEAR(NoteAt(t, 0).start, 0.0f, 1e-4) << "the time before the first note was kept";
    EXPECT_NEAR(NoteAt(t, 1).end, 2.0f, 1e-4) << "the notes did not close up";
    EXPECT_NEAR(DLTrackDuration(t), 2.0, 1e-4) << "the time after the last note was kept";
    EXPECT_EQ(NoteSelectionSet->end, NoteSelectionSet->start) << "the selected range survived the trim";
    EXPECT_NE(FepListEntries[0].flags & kFepChanged, 0) << "the trimmed Fep was not marked changed";
}

TEST_F(TrackTrim, WithoutNotesTellsTheUser) {
    const int32_t t = AddTrack(FixtureTrack{}, true);
    SetBarLines(t, {2.0f});
    DLTrimTrackToNotes();
    char16_t expected[256];
    LoadString(0, "ER_DLneed1note", expected, 256);
    EXPECT_EQ(LastShownMessage(), std::u16string(expected)) << "trimming an empty track was not explained";
    EXPECT_NEAR(DLTrackDuration(t), 2.0, 1e-4) << "an empty track was trimmed";
}

TEST_F(TrackTrim, TransposingLeavesNotesThatWouldLeaveTheRange) {
    FixtureTrack table;
    table.notes = {FixtureNote{0.0f, 0.5f}, FixtureNote{1.0f, 1.5f}};
    const int32_t t = AddTrack(table, true);
    NoteAt(t, 0).part.pitch = 60.0f;
    NoteAt(t, 1).part.pitch = 125.0f;
    DLTransposeTrack(-1, 5.0f);
    EXPECT_FLOAT_EQ(NoteAt(t, 0).part.pitch, 65.0f) << "a note inside the pitch range was left out";
    EXPECT_FLOAT_EQ(NoteAt(t, 1).part.pitch, 125.0f) << "a note was pushed past the top of the pitch range";
}

}  // namespace
