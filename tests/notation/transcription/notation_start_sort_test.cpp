// The note orders of the transcription engine: ties broken by index, and the exchange sort that puts
// visible notes in notation-start order while chord links, the caller's per-note array and the
// note sets follow the notes, and invisible notes keep their places.
#include <gtest/gtest.h>

#include <vector>

#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "notation/transcription/note_orders.h"
#include "transcription_fixture.h"

namespace {

// Each test builds a small track, runs a comparison or the exchange sort on it, and reads the
// notes back by position, often using pitch to tell which note ended up where. The helpers read
// the track that MakeTrack stores in track_, so that call comes first in every test. Note sets are
// set up after the base fixture and emptied before its teardown, because one test checks that a
// set's stored index follows its note.
class NotationStartSort : public TranscriptionFixture {
protected:
    void SetUp() override {
        TranscriptionFixture::SetUp();
        NoteSetsInit();
    }
    // Sets linked after NoteSelectionSet are removed until it stands alone, so a set appended by
    // one test is not still linked in the next.
    void TearDown() override {
        while (NoteSelectionSet->next != nullptr) NoteSetRemove(NoteSelectionSet->next->id);
        TranscriptionFixture::TearDown();
    }

    // Reads the starts in storage order without sorting them, so the result shows what the sort
    // did.
    std::vector<float> Starts() {
        std::vector<float> starts;
        for (uint32_t i = 0; i < DLTracks[track_].noteLists[0].count; ++i) starts.push_back(Note(i).sortedStart);
        return starts;
    }
};

TEST_F(NotationStartSort, EqualTimesAreOrderedByIndex) {
    // Notes 0 and 1 tie on both times, while note 2 starts first but ends last, so the start order
    // (2, 0, 1) and the end order (0, 1, 2) differ.
    MakeTrack({{1.0f, 2.0f, 60}, {1.0f, 2.0f, 62}, {0.5f, 3.0f, 64}});
    EXPECT_TRUE(NoteStartBefore(0, 1)) << "equal starts did not fall back to the lower index";
    EXPECT_FALSE(NoteStartBefore(1, 0)) << "equal starts did not fall back to the lower index";
    EXPECT_TRUE(NoteStartBefore(2, 0)) << "the earlier start did not come first";
    EXPECT_TRUE(NoteEndBefore(0, 2)) << "the earlier end did not come first";
    EXPECT_FALSE(NoteEndBefore(1, 0)) << "equal ends did not fall back to the lower index";

    // The sets hold bare indexes and order them by the current track's note times, so the track
    // must exist before they are filled.
    NotesByStart after = {0, 1, 2};
    EXPECT_EQ(std::vector<uint32_t>(after.begin(), after.end()), (std::vector<uint32_t>{2, 0, 1}))
        << "the notes-after set is not in start order";
    NotesByEnd before = {2, 1, 0};
    EXPECT_EQ(std::vector<uint32_t>(before.begin(), before.end()), (std::vector<uint32_t>{0, 1, 2}))
        << "the notes-before set is not in end order";
}

TEST_F(NotationStartSort, SortsVisibleNotesAndKeepsEqualStarts) {
    MakeTrack({{3.0f, 4.0f, 60}, {1.0f, 2.0f, 61}, {1.0f, 2.5f, 62}, {0.5f, 1.0f, 63}});
    std::vector<uint32_t> perNote = {100, 101, 102, 103};
    SortNotesByNotationStart(perNote.data());
    EXPECT_EQ(Starts(), (std::vector<float>{0.5f, 1.0f, 1.0f, 3.0f})) << "the notes are not in start order";
    // Times cannot tell the two notes at 1.0 apart, so their pitches show that 61 still precedes
    // 62.
    EXPECT_EQ(Note(1).part.pitch, 61.0f) << "two notes with equal starts were exchanged";
    EXPECT_EQ(Note(2).part.pitch, 62.0f) << "two notes with equal starts were exchanged";
    EXPECT_EQ(perNote, (std::vector<uint32_t>{103, 101, 102, 100})) << "the per-note array did not follow the notes";
}

TEST_F(NotationStartSort, InvisibleNotesKeepTheirPlaces) {
    MakeTrack({{3.0f, 4.0f, 60}, {9.0f, 9.5f, 61}, {1.0f, 2.0f, 62}});
    // The hidden note has the latest start, 9.0, yet stays at index 1 while the notes on either
    // side of it change places across it.
    Note(1).flags |= kNoteHidden;
    SortNotesByNotationStart(nullptr);
    EXPECT_EQ(Starts(), (std::vector<float>{1.0f, 9.0f, 3.0f})) << "an invisible note was moved or compared";
}

TEST_F(NotationStartSort, ChordLinksAndNoteSetsFollowTheNotes) {
    // A chord headed by note 1 (start 2.0) with member 2; note 0 starts later and moves past both.
    MakeTrack({{2.5f, 3.0f, 60}, {2.0f, 3.0f, 64}, {2.0f, 3.0f, 67}, {4.0f, 5.0f, 60}});
    // A link holds the index of the chord's head, and a lone note names itself, so the sort must
    // rewrite link values as well as move notes. Here the head goes from 1 to 0, the member from 2
    // to 1 and the lone note from 0 to 2.
    Note(1).notationLink = 1.0f;
    Note(2).notationLink = 1.0f;
    Note(0).notationLink = 0.0f;
    NoteSet* picked = NoteSetAppendNew(static_cast<int16_t>(track_), 4, false);
    ASSERT_NE(picked, nullptr);
    ASSERT_EQ(NoteSetAddNote(picked, static_cast<uint32_t>(track_), 0, false, nullptr), 1u);

    SortNotesByNotationStart(nullptr);
    EXPECT_EQ(Starts(), (std::vector<float>{2.0f, 2.0f, 2.5f, 4.0f})) << "the notes are not in start order";
    EXPECT_EQ(Note(0).notationLink, 0.0f) << "the chord head does not name itself after moving";
    EXPECT_EQ(Note(1).notationLink, 0.0f) << "a chord member does not follow its head to its new index";
    EXPECT_EQ(Note(2).notationLink, 2.0f) << "the moved lone note does not name itself";
    ASSERT_EQ(picked->count, 1u);
    EXPECT_EQ(picked->indexes[0], 2u) << "a note set did not follow its note to the new index";
}

TEST_F(NotationStartSort, AMemberStoredBeforeItsHeadStillNamesItAfterTheExchange) {
    MakeTrack({{2.5f, 3.0f, 64}, {2.0f, 3.0f, 60}});
    // After the exchange the member sits at index 1, so its old link of 1 would name itself; both
    // links must become 0.
    Note(0).notationLink = 1.0f;
    Note(1).notationLink = 1.0f;
    SortNotesByNotationStart(nullptr);
    EXPECT_EQ(Note(0).sortedStart, 2.0f) << "the notes are not in start order";
    EXPECT_EQ(Note(0).notationLink, 0.0f) << "the head does not name itself at its new index";
    EXPECT_EQ(Note(1).notationLink, 0.0f) << "the member names itself instead of its head";
}

TEST_F(NotationStartSort, AFamilyMemberSortsByItsOwnKey) {
    // A member keyed by pitch, whose notes without a key (pitch 0) stay where they are.
    MakeTrack({{0.0f, 1.0f, 70}, {1.0f, 2.0f, 0}, {2.0f, 3.0f, 60}, {3.0f, 4.0f, 65}});
    // The callback writes the key and returns whether the note has one; a false return keeps the
    // note out of exchanges.
    const NoteExchangeSort byPitch = {[](const DLNote& note, double* out) {
                                          *out = note.part.pitch;
                                          return note.part.pitch != 0.0f;
                                      },
                                      0.0, 0.0, 1};
    SortNotesByKey(byPitch, nullptr);
    std::vector<float> pitches;
    for (uint32_t i = 0; i < 4; ++i) pitches.push_back(Note(i).part.pitch);
    // 70 stays ahead of 60 because the keyless note between them is not exchanged with either,
    // unlike a hidden note, which is sorted across.
    EXPECT_EQ(pitches, (std::vector<float>{70, 0, 60, 65})) << "a keyless note was exchanged with its neighbour";
}

}  // namespace
