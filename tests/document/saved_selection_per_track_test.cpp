// The saved selection and selected range of each track: save, clear and restore, the range restore of
// a track with nothing saved, refusals for bad tracks, and the set that stands for a track's selection
// inside and outside a script.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/notes/note_set.h"
#include "document/selection/saved_selection.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "note_set_fixture.h"
#include "document/script_context_state.h"

using SavedSelection = NoteSetFixture;

// Saves the selection and the selected range of a track as note sets of their own, recorded by id
// in the track's selectionSetId and rangeSetId, and brings them back into the live
// NoteSelectionSet and NoteRangeSet. An id of 0 means that nothing is saved, and a start of -1
// that a set has no extent. The live sets are emptied between save and restore, so that what comes
// back has to be the saved copy. Which set answers for a track's selection depends on
// ScriptContextState, which the last test switches.
TEST_F(SavedSelection, SaveThenRestoreBringsTheSelectionBack) {
    const int32_t track = AddTrack(BodilessTrack({0.1f, 0.2f, 0.3f, 0.4f}));
    ASSERT_GE(track, 0);
    // Note 3 is selected before note 1 and the set lists them in that order, so the comparison
    // with {3, 1} below would fail on a sorted set.
    for (uint32_t note : {3u, 1u}) {
        ASSERT_EQ(NoteSelect(note, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                             kSelectOptionsNone), 1u);
    }
    ASSERT_EQ(NoteSelectionSave(track), 1u) << "saving the selection failed";
    const uint32_t savedId = DLTracks[track].selectionSetId;
    ASSERT_NE(savedId, 0u) << "the track records no saved selection";
    const NoteSet* saved = NoteSetFind(savedId);
    ASSERT_NE(saved, nullptr) << "the recorded id names no set";
    EXPECT_EQ(saved->keep, 1) << "the saved selection is not kept";
    EXPECT_EQ(saved->track, track) << "the saved selection does not name its track";

    // Without this, a restore that did nothing would pass the checks below.
    NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearKeepEffectEdit);
    ASSERT_EQ(NoteSelectionSet->count, 0u);
    ASSERT_EQ(NoteSelectionRestore(track), 1u) << "restoring the selection failed";
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{3, 1})) << "the restored selection differs";
    // The extent starts at 0.2 s, the start of note 1, the earlier of the two selected notes.
    EXPECT_EQ(NoteSelectionSet->start, 0.2f) << "the restored selection lost its extent";

    ASSERT_EQ(NoteSelect(2, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u);
    ASSERT_EQ(NoteSelectionSave(track), 1u) << "saving again failed";
    // The second save refills the set under its old id, so an id taken earlier still finds the
    // saved selection after a new save.
    EXPECT_EQ(DLTracks[track].selectionSetId, savedId) << "saving again made a second set";
    EXPECT_EQ(Entries(NoteSetFind(savedId)), (std::vector<uint32_t>{3, 1, 2})) << "saving again did not replace";

    EXPECT_EQ(NoteSelectionDropSaved(track), 1u) << "dropping the saved selection failed";
    EXPECT_EQ(DLTracks[track].selectionSetId, 0u) << "dropping left the id recorded";
    EXPECT_EQ(NoteSetFind(savedId), nullptr) << "dropping left the set in the chain";
    // A restore with nothing saved still answers 1 and empties the selection, whereas the range
    // restore answers 0 in the same case.
    EXPECT_EQ(NoteSelectionRestore(track), 1u);
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "restoring without a saved set left a selection";
    EXPECT_EQ(NoteSelectionSet->start, -1.0f) << "restoring without a saved set kept the extent";
}

TEST_F(SavedSelection, RangeRestoreWithoutSavedRangeClearsTheRangeSet) {
    const int32_t track = AddTrack(BodilessTrack({0.1f}));
    ASSERT_GE(track, 0);
    NoteRangeSet->start = 4.0f;
    NoteRangeSet->end = 5.0f;
    // These values differ from the range set's 4 and 5 s and from the cleared -1, so a write to
    // either output would show.
    float start = 7.0f;
    float end = 8.0f;
    EXPECT_EQ(NoteSelectionRestoreRange(track, &start, &end), 0u) << "a missing saved range reported a restore";
    EXPECT_EQ(NoteRangeSet->count, 0u);
    EXPECT_EQ(NoteRangeSet->start, -1.0f) << "the selected range was not cleared";
    EXPECT_EQ(NoteRangeSet->end, -1.0f) << "the selected range was not cleared";
    EXPECT_EQ(start, 7.0f) << "the outputs were written without a saved range";
    EXPECT_EQ(end, 8.0f) << "the outputs were written without a saved range";

    ASSERT_EQ(NoteSelectionSaveRange(track, 1.25f, 2.5f), 1u) << "saving the range failed";
    // The live range is emptied so that 1.25 s can come back only from the saved set.
    NoteRangeSet->start = NoteRangeSet->end = -1.0f;
    EXPECT_EQ(NoteSelectionRestoreRange(track, &start, &end), 1u) << "restoring the saved range failed";
    EXPECT_EQ(start, 1.25f) << "the restored range starts elsewhere";
    EXPECT_EQ(end, 2.5f) << "the restored range ends elsewhere";
    EXPECT_EQ(NoteRangeSet->start, 1.25f) << "the range set did not take the saved range";
    EXPECT_EQ(NoteSelectionDropSavedRange(track), 1u);
    EXPECT_EQ(DLTracks[track].rangeSetId, 0u);
}

TEST_F(SavedSelection, BadTracksChangeNothing) {
    const int32_t track = AddTrack(BodilessTrack({0.1f}));
    ASSERT_GE(track, 0);
    ASSERT_EQ(NoteSelect(0, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u);
    // The three are one below the first index, the first index past the table, and one far beyond
    // it.
    const int32_t badTracks[] = {-1, static_cast<int32_t>(DLNumTracks), 5000};
    for (int32_t bad : badTracks) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(NoteSelectionSave(bad), 0u) << "saving for a bad track reported success";
        EXPECT_EQ(NoteSelectionRestore(bad), 0u) << "restoring for a bad track reported success";
        EXPECT_EQ(NoteSelectionSaveRange(bad, 1.0f, 2.0f), 0u) << "saving a range for a bad track reported success";
        // Passing true asks for a set to be made if there is none, and a bad track has to be
        // refused before that; the null next below shows that nothing joined the chain.
        EXPECT_EQ(NoteSelectionSavedSetId(bad, true), 0u) << "a bad track got a saved set";
        EXPECT_EQ(NoteSelectionDropSaved(bad), 0u);
    }
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{0})) << "a refused restore changed the selection";
    EXPECT_EQ(NoteRangeSet->start, -1.0f) << "a refused range save changed the selected range";
    EXPECT_EQ(NoteSelectionSet->next, nullptr) << "a refused call made a set";
}

TEST_F(SavedSelection, TrackSelectionSetFollowsTheScriptContext) {
    const int32_t current = AddTrack(BodilessTrack({0.1f, 0.2f, 0.3f}));
    const int32_t other = AddTrack(BodilessTrack({0.1f}));
    ASSERT_GE(current, 0);
    ASSERT_GE(other, 0);
    // Here -1 stands for the current track, whereas the save and restore calls refuse it.
    EXPECT_EQ(NoteSelectionOfTrack(-1), NoteSelectionSet) << "the current track's selection is not the head";
    EXPECT_EQ(NoteSelectionOfTrack(current), NoteSelectionSet);
    EXPECT_EQ(NoteSelectionOfTrack(other), nullptr) << "another track has a selection outside a script";
    EXPECT_EQ(NoteRangeOfTrack(-1), NoteRangeSet) << "the current track's range is not the range set";

    const uint32_t id = NoteSelectionSavedSetId(current, true);
    ASSERT_NE(id, 0u) << "asking for a saved set id made none";
    EXPECT_EQ(NoteSelectionSavedSetId(current, true), id) << "asking again made a second set";
    // The saved set now exists, yet the live selection still answers, so having a saved set is not
    // enough by itself.
    EXPECT_EQ(NoteSelectionOfTrack(current), NoteSelectionSet) << "a saved set stood in outside a script";

    ScriptContextState = 3;
    EXPECT_EQ(NoteSelectionOfTrack(current), NoteSetFind(id)) << "the saved set does not stand in during a script";
    EXPECT_EQ(NoteSelectionOfTrack(other), nullptr) << "a track without a saved set got one during a script";
    // The call names no track or set: the script state leads it to the saved set of the current
    // track, which then lists all three notes.
    NoteSelectAll(false, false);
    EXPECT_EQ(Entries(NoteSetFind(id)), (std::vector<uint32_t>{0, 1, 2}))
        << "select-all during a script did not reach the track's saved selection";
    // The state is a global, so it is put back by hand before the test ends.
    ScriptContextState = kContextNativeCommand;
}
