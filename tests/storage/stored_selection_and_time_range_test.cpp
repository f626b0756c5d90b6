// What a Fep or FepCut keeps of its view while another document is shown: the selection and the
// selected time range go into note sets of its track and come back from them; and the current Fep's
// time range, which the video loop, the play range, the track's range set and a running playback
// follow.
#include <gtest/gtest.h>

#include "app/dialogs/video_player.h"
#include "app/dialogs/video_window.h"
#include "app/dialogs/video_window_controller.h"
#include "audio_io/playback/transport.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sets_by_fep.h"
#include "document/selection/saved_selection.h"
#include "fep_list_fixture.h"
#include "document/feps/fep_list_selection.h"
#include "render/playback_state.h"
#include "audio_io/playback/fep_time_range.h"

namespace {

class StoredSelection : public FepListFixture {
protected:
    // The song is on track 0 and its single FepCut on track 1, so each has its own saved sets. The
    // current track and the current Fep are set to match, since the tests act on the song as the
    // shown document.
    void SetUp() override {
        FepListFixture::SetUp();
        NoteSetsInit();
        SelectNotes({});
        song = AddFep(u"Song", 0, {1});
        DLCurrentTrack = 0;
        CurrentFep = song;
    }

    void TearDown() override {
        // Saved selections and ranges hang on the tracks, so they are dropped for every track
        // before the base fixture takes its lists down.
        for (uint32_t track = 0; track < DLNumTracks; ++track) {
            NoteSelectionDropSaved(static_cast<int32_t>(track));
            NoteSelectionDropSavedRange(static_cast<int32_t>(track));
        }
        SelectNotes({});
        // The time range test makes track 0 look as if it were playing; these globals outlive the
        // fixture and would carry that into the next test.
        PlaybackTrack = -1;
        PlaybackActive = false;
        PlaybackEndPosition = kPlaybackNoEnd;
        FepListFixture::TearDown();
    }

    // Writes straight into the live selection set. Only room for 16 notes is asked for and the
    // loop does not check it, so pass no more than that. The set's start and end times stay as
    // they were.
    static void SelectNotes(std::initializer_list<uint32_t> notes) {
        NoteSetGrow(NoteSelectionSet, 16);  // refused, harmlessly, when the selection is larger already
        NoteSelectionSet->count = 0;
        for (uint32_t note : notes) {
            NoteSelectionSet->indexes[NoteSelectionSet->count++] = note;
        }
    }

    FepListEntry& Song() { return FepListEntries[song]; }

    int32_t song = -1;
};

TEST_F(StoredSelection, SelectionComesBackFromTheRecordedSet) {
    SelectNotes({5, 9});
    FepListStoreSelection(song);
    uint32_t id = Song().selectionSetId;
    // An id of 0 means that no set is recorded.
    ASSERT_NE(id, 0u) << "storing the selection recorded no note set";
    EXPECT_EQ(id, DLTracks[0].selectionSetId) << "the Fep recorded another set than its track's";
    const NoteSet* stored = NoteSetFind(id);
    ASSERT_NE(stored, nullptr) << "the recorded note set does not exist";
    ASSERT_EQ(stored->count, 2u) << "the stored selection lost notes";

    SelectNotes({});
    // With the track's own id gone, the restore can succeed only through the id recorded in the
    // Fep.
    DLTracks[0].selectionSetId = 0;  // another document used the track meanwhile
    FepListRestoreSelection(song);
    ASSERT_EQ(NoteSelectionSet->count, 2u) << "the selection did not come back";
    EXPECT_EQ(NoteSelectionSet->indexes[0], 5u) << "the selection came back with other notes";
    EXPECT_EQ(NoteSelectionSet->indexes[1], 9u) << "the selection came back with other notes";

    FepListFreeSelectionSet(song);
    EXPECT_EQ(Song().selectionSetId, 0u) << "a freed selection set is still recorded";
    EXPECT_EQ(NoteSetFind(id), nullptr) << "the freed selection set still exists";
}

TEST_F(StoredSelection, RangesOfTheFepAndOfItsFepCut) {
    Song().selStart = 1.5f;
    Song().selEnd = 3.0f;
    FepListStoreSelectionRange(song);
    ASSERT_NE(Song().rangeSetId, 0u) << "storing the range recorded no note set";
    // A value of -1 at both ends means no range, so the numbers expected below must come out of
    // the stored set.
    Song().selStart = -1.0f;
    Song().selEnd = -1.0f;
    FepListRestoreSelectionRange(song);
    EXPECT_EQ(Song().selStart, 1.5f) << "the range's start did not come back";
    EXPECT_EQ(Song().selEnd, 3.0f) << "the range's end did not come back";

    FepCutEntry& cut = Song().cuts[0];
    cut.selStart = 0.25f;
    cut.selEnd = 0.75f;
    FepCutStoreSelectionRange(song, 0);
    EXPECT_NE(cut.rangeSetId, 0u) << "a FepCut's range was not stored";
    EXPECT_NE(cut.rangeSetId, Song().rangeSetId) << "a FepCut's range went into its Fep's set";

    // The number 77 belongs to no set made here; it only shows that the id is copied from track 1
    // to the FepCut. It is put back to 0 at the end, before TearDown goes over the tracks.
    DLTracks[1].selectionSetId = 77;
    FepListStoreAllSelectionIds();
    EXPECT_EQ(cut.selectionSetId, 77u) << "a loaded FepCut did not take its track's set id";
    DLTracks[1].selectionSetId = 0;
}

TEST_F(StoredSelection, UnloadedDocumentsAndMissingCutsAreLeftAlone) {
    SelectNotes({4});
    // A track of -1 marks a Fep that is not loaded, so there is no track whose selection could be
    // stored.
    Song().track = -1;
    FepListStoreSelection(song);
    EXPECT_EQ(Song().selectionSetId, 0u) << "an unloaded Fep recorded a selection";
    Song().track = 0;
    // The song has one FepCut, at index 0, so 3 lies past the end and -1 before the start. Neither
    // may fall back to the existing FepCut or to the Fep itself.
    FepCutStoreSelection(song, 3);
    FepCutStoreSelection(song, -1);
    EXPECT_EQ(Song().cuts[0].selectionSetId, 0u) << "a missing FepCut's store touched another FepCut";
    EXPECT_EQ(DLTracks[0].selectionSetId, 0u) << "a missing FepCut's store saved the Fep's selection";
}

TEST_F(StoredSelection, TimeRangeOfTheCurrentFep) {
    float start = 0.0f;
    float end = 0.0f;
    CurrentFep = -1;
    CurrentFepTimeRange(&start, &end);
    EXPECT_EQ(start, -1.0f) << "no current Fep still had a time range";
    EXPECT_EQ(end, -1.0f) << "no current Fep still had a time range";
    CurrentFep = song;

    WideCopy(Song().sourceCopyName, kFepPathCapacity, u"Song.mp4");
    // The selection from 10 to 12 lies wholly outside the range from 2 to 4.5 set below, so it has
    // to collapse to a pointer at 2.
    NoteSelectionSet->start = 10.0f;
    NoteSelectionSet->end = 12.0f;
    PlaybackTrack = 0;
    PlaybackActive = true;  // track 0 plays
    // The video window's loop player tells which range the video loops (the movie need not exist).
    VideoWindowOpen(u"Song.mp4");
    SetCurrentFepTimeRange(2.0f, 4.5f, true);

    CurrentFepTimeRange(&start, &end);
    EXPECT_EQ(start, 2.0f) << "the range's start was not stored";
    EXPECT_EQ(end, 4.5f) << "the range's end was not stored";
    const VideoPlayer* loop = VideoWindowController()->loopPlayer();
    ASSERT_NE(loop, nullptr) << "the video did not loop the new range";
    EXPECT_EQ(loop->loopStart(), 2.0) << "the video looped a range from the wrong start";
    // The player keeps a start and a length, not an end: 4.5 - 2.0 = 2.5.
    EXPECT_EQ(loop->loopDuration(), 2.5) << "the video looped a range of the wrong length";
    EXPECT_EQ(NoteSelectionSet->start, 2.0f) << "a selection outside the new range was not moved to its start";
    EXPECT_EQ(NoteSelectionSet->end, 2.0f) << "a selection outside the new range was not moved to its start";
    EXPECT_EQ(NoteRangeSet->start, 2.0f) << "the track's range set did not follow";
    EXPECT_EQ(NoteRangeSet->end, 4.5f) << "the track's range set did not follow";
    // The playback position counts in hundredths, so an end of 4.5 becomes 450.
    EXPECT_EQ(PlaybackEndPosition, 450) << "the running playback did not end with the new range";

    // The shown FepCut is counted from one, so 1 stands for cuts[0].
    Song().currentCut = 1;  // the FepCut is shown: its own range, and no video
    SetCurrentFepTimeRange(1.0f, 3.0f, true);
    EXPECT_EQ(Song().cuts[0].selEnd, 3.0f) << "the shown FepCut's range was not stored";
    EXPECT_EQ(Song().selEnd, 4.5f) << "the Fep's range changed while its FepCut was shown";
    EXPECT_EQ(VideoWindowController()->loopPlayer(), loop) << "a FepCut's range looped the Fep's video";
    // The window was opened by this test and TearDown does not close it.
    VideoWindowClose();
}

TEST_F(StoredSelection, ToggleClearsARangeOrTakesThePlayRange) {
    DLTracks[0].startTime = 8.0f;  // a track without bar lines lasts until its start time
    SetCurrentFepTimeRange(1.0f, 2.0f, false);
    // With a range set, the first toggle only clears it; the selection is looked at by the next
    // toggle, when there is no range.
    ToggleCurrentFepTimeRange();
    EXPECT_EQ(Song().selStart, -1.0f) << "toggling did not clear a set range";
    EXPECT_EQ(Song().selEnd, -1.0f) << "toggling did not clear a set range";

    NoteSelectionSet->start = 5.0f;
    NoteSelectionSet->end = 9.0f;
    ToggleCurrentFepTimeRange();
    EXPECT_EQ(Song().selStart, 5.0f) << "toggling did not take the selection's time range";
    // The selection ends at 9 but the track lasts only until 8, so the end is cut back to 8 while
    // the start stays at 5.
    EXPECT_EQ(Song().selEnd, 8.0f) << "the range taken from the selection ran past the track";

    // The range is cleared by hand, because a toggle with the range from 5 to 8 still set would
    // clear it and never reach the case under test.
    Song().selStart = -1.0f;
    Song().selEnd = -1.0f;
    NoteSelectionSet->start = 5.0f;
    NoteSelectionSet->end = 5.0f;  // a pointer, not a range
    ToggleCurrentFepTimeRange();
    EXPECT_EQ(Song().selEnd, -1.0f) << "a pointer was taken as a range";
    DLTracks[0].startTime = 0.0f;
}

TEST_F(StoredSelection, UnloadingDetachesAndRemovingFreesBoundNoteSets) {
    NoteSet* ofFep = NoteSetAppendNew(0, 1, true);
    NoteSet* ofCut = NoteSetAppendNew(1, 1, true);
    ASSERT_NE(ofFep, nullptr) << "a note set of the Fep could not be made";
    ASSERT_NE(ofCut, nullptr) << "a note set of the FepCut could not be made";
    EXPECT_EQ(ofFep->fepId, Song().fepId) << "a note set was not bound to its track's Fep";
    EXPECT_EQ(ofCut->fepId, Song().cuts[0].fepId) << "a note set was not bound to its track's FepCut";
    // The ids are copied now because the sets are freed further down, after which the two pointers
    // must not be used.
    uint32_t fepSetId = ofFep->id;
    uint32_t cutSetId = ofCut->id;

    // An index of -1 means the Fep together with its FepCuts, and false means unloading: the sets
    // stay alive but lose their track.
    FepListInvalidateReferences(song, -1, false);
    EXPECT_EQ(ofFep->track, kNoteSetFepUnloaded) << "an unloaded Fep's note set kept its track";
    EXPECT_EQ(ofCut->track, kNoteSetFepUnloaded) << "an unloaded Fep's FepCut note set kept its track";

    // Both sets have already lost their track, so they can no longer be told apart by it; the
    // fepId they were bound to still can. Index 0 names the FepCut alone.
    FepListInvalidateReferences(song, 0, true);
    EXPECT_EQ(NoteSetFind(cutSetId), nullptr) << "a removed FepCut's note set survived";
    EXPECT_NE(NoteSetFind(fepSetId), nullptr) << "removing a FepCut freed its Fep's note set";
    FepListInvalidateReferences(song, -1, true);
    EXPECT_EQ(NoteSetFind(fepSetId), nullptr) << "a removed Fep's note set survived";
}

}  // namespace
