// Previews of notes through the transport on the fake output queue: ignored while the track itself
// plays, one preview replacing another, a set of a track that is gone, a hidden note played silent, and
// the deferred removal of a previewed track with the removal waiting before carried out first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "../document/note_set_fixture.h"
#include "audio_io/fake_output_queue.h"
#include "audio_io/quiet_mix.h"
#include "audio_io/playback/deferred_track_removal.h"
#include "audio_io/playback/playback_transport.h"
#include "audio_io/playback/range_previews.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/transport_state.h"
#include "audio_io/playback/wave_playback.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_set.h"
#include "document/timing/playback_start_time.h"
#include "platform/mutex.h"
#include "render/output_format.h"
#include "render/playback_state.h"
#include "support/scoped_hook.h"

namespace {

// The fixture builds one track of four half-second notes, the last on a hidden layer, and the
// tests ask the preview functions to play notes, sets and time ranges of it. A preview call leaves
// a copy of its set in PlayingNoteSet and a start that waits in the transport's globals, so the
// tests read those globals instead of listening to output. DLStartPendingPlayback carries out the
// waiting start, and DLDisposePlayback ends the player but leaves the copy. As this state is
// global, TearDown puts it back for the next test.
class RangePreviews : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        savedFormat_ = OutputFormat;
        DeferredRemovalTrack = -1;
        DeferredRemovalIsCut = false;
        FixtureTrack table;
        table.layers = {FixtureLayer{0, 0}, FixtureLayer{1, kLayerHidden}};
        // Notes 0 to 2 cover 0.0-0.5, 1.0-1.5 and 2.0-2.5 on the visible layer; the note pushed
        // after them becomes index 3, at 3.0-3.5 on the hidden layer. The tests name notes by
        // these indexes.
        for (float start : {0.0f, 1.0f, 2.0f}) table.notes.push_back(FixtureNote{start, start + 0.5f});
        FixtureNote hidden{3.0f, 3.5f};
        hidden.layerId = 1;
        table.notes.push_back(hidden);
        track_ = AddTrack(table);
        DLTracks[track_].sourceFormat.sampleRate = 48000;
        DLTracks[track_].sourceFormat.bitsPerSample = 16;
    }
    void TearDown() override {
        // Playback is disposed first, while the track still exists. The fake queue and the mixer
        // hook are members, so they outlast TearDown as well.
        DLDisposePlayback();
        PlaybackStartPending = false;
        PlaybackPreviewing = false;
        PlaybackLeadIn = 0.0f;
        PlaybackStartTime = 0.0f;
        PlaybackTrack = -1;
        OutputFormat = savedFormat_;
        // A removal that a test left waiting must not apply to a track of the next test.
        DeferredRemovalTrack = -1;
        DeferredRemovalIsCut = false;
        NoteSetFixture::TearDown();
    }

    // A linked set of the track's notes spanning their times, as a selection holds them.
    NoteSet* SpannedSet(const std::vector<uint32_t>& indexes) const {
        NoteSet* set = SetOf(track_, indexes);
        for (uint32_t index : indexes) {
            const DLNote& note = DLTracks[track_].noteLists[0].notes[index];
            // A start below zero counts as not set yet, so the first note gives its own start and
            // later ones can only lower it. For notes 1 and 2 the set runs from 1.0 to 2.5.
            set->start = set->start < 0.0f ? note.start : std::min(set->start, note.start);
            set->end = std::max(set->end, note.end);
        }
        return set;
    }

    // Whether a preview waits for its deferred start with the lead-in (seconds).
    static testing::AssertionResult PreviewPending(float leadIn) {
        if (CurrentPlayback == nullptr || !PlaybackStartPending) return testing::AssertionFailure() << "nothing waits";
        if (!PlaybackPreviewing) return testing::AssertionFailure() << "what waits is not a preview";
        // The lead-in is compared exactly, which works because the expected value is a stored
        // constant and not a computed one.
        if (PlaybackLeadIn != leadIn) return testing::AssertionFailure() << "its lead-in is " << PlaybackLeadIn;
        return testing::AssertionSuccess();
    }

    // Members are destroyed in reverse order, so the mixer hook is undone before the fake queue
    // goes away.
    FakeOutputQueueScope queueScope_;
    ScopedHook<PlaybackMixer> mixer_{SetPlaybackMixer, QuietMix};
    WaveFormat savedFormat_{};
    int32_t track_ = -1;
};

TEST_F(RangePreviews, APreviewReplacesTheLastButNeverInterruptsThePlayingTrack) {
    NoteSet* first = SpannedSet({0});
    NoteSet* second = SpannedSet({1, 2});
    ASSERT_EQ(DLPlayPreview(first), 1);
    EXPECT_TRUE(PreviewPending(kPreviewLeadIn)) << "the first preview did not start with its lead-in";
    PlaybackLeadIn = -1.0f;  // the second start sets it again
    ASSERT_EQ(DLPlayPreview(second), 1);
    EXPECT_TRUE(PreviewPending(kPreviewLeadIn)) << "the second preview did not start with its lead-in";
    ASSERT_NE(PlayingNoteSet, nullptr) << "no preview copy is kept";
    EXPECT_EQ(Entries(PlayingNoteSet), (std::vector<uint32_t>{1, 2})) << "the second preview did not replace the first";
    EXPECT_NE(PlayingNoteSet, second) << "the preview plays the set itself, not a copy";
    EXPECT_FALSE(MutexHeldByThisThread(&PlaybackRestartMutex)) << "the restart lock was left held";

    DLStartPlayback(false, nullptr, false, false, true, false, false, false, track_, 0.0f, 3.0f, 0.0f);
    ASSERT_NE(CurrentPlayback, nullptr) << "the fixture track did not play";
    // Kept for comparison: a preview that started a player of its own would change
    // CurrentPlayback.
    const CWavePlayback* trackPlayer = CurrentPlayback;
    // A result of 1 here means only that the call was accepted. The set stays {1, 2} from the
    // second preview, although the call passes the set of note 0.
    EXPECT_EQ(DLPlayPreview(first), 1) << "a preview during playback was not reported as done";
    EXPECT_EQ(Entries(PlayingNoteSet), (std::vector<uint32_t>{1, 2})) << "a preview interrupted the playback";
    EXPECT_EQ(CurrentPlayback, trackPlayer) << "a preview started during playback";
    EXPECT_FALSE(PlaybackPreviewing) << "the track's playback became a preview";
}

TEST_F(RangePreviews, ASetOfATrackThatIsGoneDropsThePreviewAndStartsNothing) {
    // This preview leaves a copy behind, so the null check further down proves that the refused
    // set cleared it.
    ASSERT_EQ(DLPlayPreview(SpannedSet({0})), 1);
    NoteSet* stale = SpannedSet({1});
    stale->track = 40;
    stale->fepId = 7;  // refers to a track of its own, which no longer exists
    EXPECT_EQ(DLPlayPreview(stale), 0) << "a set of a missing track was played";
    EXPECT_EQ(PlayingNoteSet, nullptr) << "the previous preview copy was kept";
    EXPECT_EQ(DLPlayPreview(nullptr), 0) << "no set was played";
    // The track has notes 0 to 3, so index 9 is past its list.
    EXPECT_EQ(DLPlayNote(track_, 9), 0) << "a note past the list was played";
}

TEST_F(RangePreviews, AHiddenNotePlaysSilentWithoutLeadIn) {
    // The call succeeds although nothing will sound: the hidden note is left out of the copy,
    // which is kept with no entries.
    ASSERT_EQ(DLPlayNote(track_, 3), 1) << "a hidden note's preview was refused";
    ASSERT_NE(PlayingNoteSet, nullptr);
    EXPECT_EQ(PlayingNoteSet->count, 0u) << "a hidden note was played";
    ASSERT_EQ(DLPlayNote(track_, 1), 1);
    EXPECT_EQ(Entries(PlayingNoteSet), (std::vector<uint32_t>{1}));
    EXPECT_TRUE(PreviewPending(0.0f)) << "a note preview had a lead-in";
}

TEST_F(RangePreviews, ATimeRangePlaysItsVisibleNotes) {
    // The set starts without entries, so whatever plays must have been found from its times.
    NoteSet* range = SetOf(track_, {});
    // From 0.9 to 3.9 the range misses note 0, which ends at 0.5, and covers notes 1, 2 and 3.
    // Note 3 is hidden, which leaves {1, 2}.
    range->start = 0.9f;
    range->end = 3.9f;
    ASSERT_EQ(TimeRangePlay(range->id), 1);
    EXPECT_EQ(Entries(PlayingNoteSet), (std::vector<uint32_t>{1, 2})) << "the range did not play its visible notes";
    // The same times again, but this call takes the hidden note 3 too.
    ASSERT_EQ(DLPlayTrackRange(track_, true, nullptr, 0, 0.9f, 3.9f), 1);
    EXPECT_EQ(Entries(PlayingNoteSet), (std::vector<uint32_t>{1, 2, 3})) << "hidden notes were not included";
    EXPECT_EQ(TimeRangePlay(kNoteSetNoId), 0) << "a missing range was played";
}

TEST_F(RangePreviews, ARemovalWaitsForThePreviewAndTheOneBeforeGoesFirst) {
    EXPECT_EQ(DLDeferTrackRemoval(track_, 1), 0) << "a removal was deferred without a preview";
    ASSERT_EQ(DLPlayPreview(SpannedSet({0})), 1);
    // The preview plays and ends; its copy stays.
    ASSERT_TRUE(DLStartPendingPlayback()) << "the preview did not start";
    // After this the copy is still there but no player is, so the refusal below shows that a kept
    // copy alone does not defer a removal.
    DLDisposePlayback();
    ASSERT_NE(PlayingNoteSet, nullptr);
    EXPECT_EQ(DLDeferTrackRemoval(track_, 1), 0) << "a removal was deferred after the preview ended";
    // This preview is left waiting for its start, and that is already enough for a removal to be
    // deferred.
    ASSERT_EQ(DLPlayPreview(SpannedSet({0})), 1);
    EXPECT_EQ(DLDeferTrackRemoval(track_ + 1, 1), 0) << "the removal of a track not previewed was deferred";
    ASSERT_EQ(DLDeferTrackRemoval(track_, 1), 1) << "the removal of the previewed track was not deferred";
    EXPECT_EQ(DeferredRemovalTrack, track_);
    EXPECT_TRUE(DeferredRemovalIsCut) << "the first removal, of a FepCut, was not recorded as one";
    // Counted while the first removal is still waiting, so the drop by one can only come from the
    // second call carrying it out. The second removal then takes its place in the globals.
    const uint32_t tracks = DLNumTracks;
    ASSERT_EQ(DLDeferTrackRemoval(track_, 0), 1);
    EXPECT_EQ(DLNumTracks, tracks - 1) << "the removal waiting before was not carried out first";
    EXPECT_FALSE(DeferredRemovalIsCut) << "the second removal, of a plain track, was not recorded";
}

}  // namespace
