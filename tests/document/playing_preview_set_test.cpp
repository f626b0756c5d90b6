// The playing preview copy of a note set, shared with the playback side under SelectionMutex: the
// locked test that counts the preview set, and a mutex held elsewhere, as in use.
#include <gtest/gtest.h>

#include "document/notes/note_set.h"
#include "note_set_fixture.h"
#include "platform/mutex.h"
#include "platform/mutex_holder_thread.h"

using PlayingPreviewSet = NoteSetFixture;

TEST_F(PlayingPreviewSet, LockedTestCountsThePreviewAndAHeldMutexAsInUse) {
    NoteSet* linked = SetOf(0, {1, 2});
    ASSERT_NE(linked, nullptr);
    NoteSet* copy = NoteSetClone(linked);
    ASSERT_NE(copy, nullptr);

    EXPECT_FALSE(NoteSelectionLockedTest(nullptr)) << "no set was reported in use";
    EXPECT_FALSE(NoteSelectionLockedTest(linked)) << "a set was in use with no preview playing";
    PlayingNoteSetReplace(copy);
    EXPECT_EQ(PlayingNoteSet, copy) << "the preview copy was not installed";
    EXPECT_TRUE(NoteSelectionLockedTest(copy)) << "the playing set was not reported in use";
    EXPECT_FALSE(NoteSelectionLockedTest(linked)) << "a set other than the playing one was reported in use";

    {
        MutexHolder holder(&SelectionMutex);
        ASSERT_EQ(holder.WaitResult(), 0) << "the other thread could not take SelectionMutex";
        EXPECT_TRUE(NoteSelectionLockedTest(linked)) << "a held SelectionMutex did not count as in use";
    }
    EXPECT_FALSE(NoteSelectionLockedTest(linked)) << "the released mutex still counted as in use";

    PlayingNoteSetReplace(nullptr);
    EXPECT_EQ(PlayingNoteSet, nullptr) << "stopping the preview left a playing set";
}
