// Undo change sets: adds grow the set past the room it was made with, the duplicate check looks only
// as far as asked, a track without a Fep adds nothing, and the range-edge and selection builders pick
// the notes an edit of a range or a selection would change.
#include "storage/undo_fixture.h"

#include "storage/undo_change_set_builders.h"

namespace {

using UndoChangeSets = UndoFixture;

// Entry order and repeats are kept, so comparing the result checks the order of adding as well as
// which notes went in. Only noteIndex is copied; an entry with a wrong fepId would pass unnoticed
// here.
std::vector<uint32_t> IndexesOf(const UndoChangeSet& set) {
    std::vector<uint32_t> indexes;
    for (const UndoChangeEntry& entry : set.entries) indexes.push_back(entry.noteIndex);
    return indexes;
}

TEST_F(UndoChangeSets, AddsGrowPastTheInitialRoom) {
    MakeSong(40);
    UndoChangeSet set;
    UndoChangeSetInit(&set, -1, 2);
    // Each index is new, so the check against all entries (-1) refuses none of the 40, and the set
    // has to outgrow its room of 2.
    for (uint32_t i = 0; i < 40; ++i) UndoChangeSetAdd(&set, -1, i, kUndoFepOfTrack, -1);
    // This has to stop the test on failure, because the next check reads entry 39 directly.
    ASSERT_EQ(set.entries.size(), 40u) << "notes past the set's first room were dropped";
    EXPECT_EQ(set.entries[39].fepId, fepId) << "the pair took the wrong Fep id";
    UndoChangeSetFree(&set);
    EXPECT_TRUE(set.entries.empty()) << "freeing left entries";
}

TEST_F(UndoChangeSets, DuplicateCheckReachesOnlyTheFirstEntries) {
    MakeSong(4);
    struct Row {
        const char* name;
        // -1 compares with every entry, 0 with none, and n with the first n entries only. Note 2
        // sits at position 2, so a check of the first two entries misses it and it goes in a
        // second time.
        int32_t checkUpTo;
        uint32_t noteIndex;
        uint32_t added;
    };
    // The set holds notes 0, 1, 2 in that order before each row.
    const Row rows[] = {
        {"all entries, present", -1, 2, 0}, {"all entries, new", -1, 3, 1}, {"no check", 0, 0, 1},
        {"first two, present in them", 2, 1, 0}, {"first two, present after them", 2, 2, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UndoChangeSet set;
        UndoChangeSetInit(&set, -1, 0);
        // Both ends of the range are included: 0 to 2 gives three entries.
        UndoChangeSetAddRange(&set, -1, 0, 2);
        EXPECT_EQ(UndoChangeSetAdd(&set, -1, row.noteIndex, kUndoFepOfTrack, row.checkUpTo), row.added)
            << "the duplicate check looked at the wrong entries";
    }
}

TEST_F(UndoChangeSets, TrackWithoutFepStoresNoStep) {
    MakeSong(2);
    // MakeSong's FepList entry names the song's track, and no entry is made for this one, so there
    // is no Fep id to find for it.
    const int32_t loose = DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                                     kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
    ASSERT_EQ(DLAddNotes(static_cast<uint32_t>(loose), 0, 1), 1u) << "a note could not be added";
    // DLAddNotes only makes room; the caller raises the count and initialises the record, as
    // AppendNote does.
    DLTracks[loose].noteLists[0].count = 1;
    DLNoteInit(&DLTracks[loose].noteLists[0].notes[0], 1);
    UndoChangeSet set;
    UndoChangeSetInit(&set, loose, 0);
    EXPECT_EQ(UndoChangeSetAdd(&set, loose, 0, kUndoFepOfTrack, -1), 0u)
        << "a note of a track without a Fep was added under some id";
    EXPECT_TRUE(set.entries.empty()) << "a note of no Fep entered the change set";
    // Puts one entry into the set first. Without it the set would already be empty and the check
    // after the refused step would prove nothing.
    UndoChangeSetAdd(&set, -1, 0, kUndoFepOfTrack, -1);
    ASSERT_EQ(set.entries.size(), 1u) << "the current Fep's note was not added";
    EXPECT_EQ(DLStoreUndoStep(&set, 0, loose, 0, 0), 0u) << "a step was stored for a track without a Fep";
    EXPECT_TRUE(set.entries.empty()) << "the refused step did not empty its change set";
    EXPECT_EQ(History().count, 0) << "the Fep's history took a step of another track";
}

TEST_F(UndoChangeSets, RangeAndAllNotesStayInsideTheList) {
    MakeSong(5);
    UndoChangeSet set;
    UndoChangeSetInit(&set, -1, 0);
    UndoChangeSetAddRange(&set, -1, 3, 99);
    EXPECT_EQ(IndexesOf(set), (std::vector<uint32_t>{3, 4})) << "a range past the list's end was not cut";
    // The set still holds notes 3 and 4 here. A result of 5 entries rather than 7 shows that the
    // builder starts the set afresh.
    UndoChangeSetInitAll(&set, -1);
    EXPECT_EQ(set.entries.size(), 5u) << "all notes were not added";
}

TEST_F(UndoChangeSets, RangeEdgesPickTheNotesTheyCut) {
    // An empty song makes the note indexes equal the positions in the table of starts below.
    MakeSong(0);
    // Notes 0.2 s long on a 0.01 s grid; the range runs 1.05 .. 2.0.
    const float starts[] = {0.9f, 1.045f, 1.3f, 1.9f, 2.5f};
    for (float start : starts) {
        const uint32_t i = AppendNote(start, 1);
        // AppendNote makes notes 0.25 s long, so both ends are shortened to 0.2 s to match the
        // figures.
        NoteAt(i).placementEnd = NoteAt(i).end = start + 0.2f;
    }
    NoteSet* set = NoteSetAppendNew(static_cast<int16_t>(song), 8, false);
    // All five notes are members of the set, so the outcome depends on the range's times alone:
    // 1.3..1.5 lies wholly inside and 2.5..2.7 wholly after, and neither is cut.
    for (uint32_t i = 0; i < 5; ++i) NoteSetAddNote(set, static_cast<uint32_t>(song), i, false, nullptr);
    set->start = 1.05f;
    set->end = 2.0f;
    UndoChangeSet changes;
    UndoChangeSetFromRangeEdges(&changes, false, set);
    // 0.9..1.1 is cut at 1.05; 1.045..1.245 only 0.005 s inside its start (within a frame); 1.9..2.1 at 2.0.
    EXPECT_EQ(IndexesOf(changes), (std::vector<uint32_t>{0, 3})) << "the wrong notes were taken as cut";
    // TearDown leaves note sets alone, so the test removes the one it appended.
    NoteSetRemove(set->id);
}

TEST_F(UndoChangeSets, SelectionWithOverlapsAddsTheNotesItCovers) {
    MakeSong(0);
    const float spans[][2] = {{0.0f, 1.0f}, {0.5f, 1.5f}, {0.9f, 2.0f}, {3.0f, 4.0f}};
    for (const auto& span : spans) {
        const uint32_t i = AppendNote(span[0], 1);
        // Only the end is changed; the placement end stays at start + 0.25. By placement, note 0
        // would stop at 0.25 and never reach note 1 at 0.5, so the expected overlaps hold only
        // when measured by the end.
        NoteAt(i).end = span[1];
    }
    NoteSelectionSet->count = 0;
    NoteSetAddNote(NoteSelectionSet, static_cast<uint32_t>(song), 0, false, nullptr);
    UndoChangeSet changes;
    UndoChangeSetFromSelection(&changes, false, nullptr, 0);
    EXPECT_EQ(IndexesOf(changes), (std::vector<uint32_t>{0})) << "without overlaps only the selection counts";
    // Note 0 ends at 1.0, after the starts 0.5 and 0.9 but before 3.0, so notes 1 and 2 join it.
    // The set is reused from the call before, and note 0 must still appear only once.
    UndoChangeSetFromSelection(&changes, true, nullptr, 0);
    EXPECT_EQ(IndexesOf(changes), (std::vector<uint32_t>{0, 1, 2})) << "the overlapped notes were not all added";
}

}  // namespace
