// Marking notes that sound like the selected ones: two notes of one timbre and one of another, the
// first selected; the second is marked and the third not, a note out of the editor's view is never
// marked, the marks become a selection and are cleared again.
#include <gtest/gtest.h>

#include <vector>

#include "document/selection/selection.h"
#include "document/selection/selection_queries.h"
#include "recognition/similar_timbre_marks.h"
#include "recognition/training_hooks.h"
#include "timbre_store_fixture.h"

namespace {

// Refuses only index 1, the note whose timbre matches the selection, so its missing mark has to
// come from the view test and not from a difference in sound.
bool SecondNoteOutOfView(uint32_t note) { return note != 1; }
bool EveryNoteInView(uint32_t) { return true; }

// Every test starts from three notes on the current track, with only note 0 selected and every
// note in view. Notes 0 and 1 share one amplitude profile and note 2 has another, all at 220 Hz,
// so timbre and not pitch tells them apart.
class SimilarTimbreMarks : public TimbreStoreFixture {
protected:
    void SetUp() override {
        TimbreStoreFixture::SetUp();
        // The hook outlives a single test, so the value it replaces is kept here and put back in
        // TearDown.
        previousViewTest = SetNoteInViewHook(EveryNoteInView);
        FixtureTrack table;
        table.notes = {FixtureNote{0.0f, 0.2f}, FixtureNote{1.5f, 1.7f}, FixtureNote{3.0f, 3.2f}};
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        DLCurrentTrack = track;
        const std::vector<uint16_t> kProfiles[] = {{5000, 6000, 7000, 8000}, {5000, 6000, 7000, 8000},
                                                   {9000, 300, 100, 50}};
        for (uint32_t i = 0; i < 3; ++i) {
            DLNote& note = NoteAt(track, i);
            // The body's contents are destroyed and its memory deleted before the pointer is
            // overwritten, or the old body would leak. release() then hands the new body over to
            // the note.
            DLNoteDataDestroy(note.part.body);
            delete note.part.body;
            note.part.body = ProfileBody(kProfiles[i], 220.0f, 20).release();
        }
        ASSERT_EQ(NoteSelect(0, nullptr, nullptr, false, false, true, 0), 1u);
    }
    void TearDown() override {
        SetNoteInViewHook(previousViewTest);
        TimbreStoreFixture::TearDown();
    }

    bool Marked(uint32_t i) const { return (NoteAt(track, i).levelFlags & kSimilarTimbreMark) != 0; }

    int32_t track = -1;
    NoteInViewHook previousViewTest = nullptr;
};

}  // namespace

TEST_F(SimilarTimbreMarks, MarksNotesThatSoundLikeTheSelectionAndSelectsThem) {
    MarkNotesOfSimilarTimbre();
    EXPECT_TRUE(Marked(0)) << "the selected note must sound like itself";
    EXPECT_TRUE(Marked(1)) << "a note of the same timbre was not marked";
    EXPECT_FALSE(Marked(2)) << "a note of another timbre was marked";
    EXPECT_EQ(TimbreGroupTableCount, 0u) << "marking taught the global store";

    // Emptied first, so that a selected note 1 can only have come from its mark.
    NoteSelectionClear(false, false, false);
    SelectSimilarTimbreNotes();
    uint32_t position = 0;
    EXPECT_TRUE(NoteIsSelected(1, &position)) << "a marked note was not selected";
    position = 0;
    EXPECT_FALSE(NoteIsSelected(2, &position)) << "an unmarked note was selected";

    ClearSimilarTimbreMarks();
    for (uint32_t i = 0; i < 3; ++i) EXPECT_FALSE(Marked(i)) << "note " << i << " kept its mark";
}

TEST_F(SimilarTimbreMarks, NotesOutOfViewAreNeverMarked) {
    // Replaces the hook from SetUp before marking; note 0 is still selected and in view, so it
    // still gets its mark.
    SetNoteInViewHook(SecondNoteOutOfView);
    MarkNotesOfSimilarTimbre();
    EXPECT_FALSE(Marked(1)) << "a note outside the editor's view was marked";
    EXPECT_TRUE(Marked(0));
}
