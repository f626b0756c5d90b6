// Previews of notes: ignored while the track itself plays, one preview replacing another, a set of a
// track that is gone, a hidden note played silent, and the deferred removal of a previewed track with
// the removal waiting before carried out first.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/layer_record.h"
#include "document/note_set.h"
#include "document/range_preview_hooks.h"
#include "document/range_previews.h"
#include "note_set_fixture.h"
#include "support/scoped_hook.h"

namespace {

// Checks how previews of notes are kept, replaced and refused, and when the removal of a previewed
// track has to wait. No sound is played: the playback calls go to hooks around the one global
// transport, so a test sets mainRuns or playing to pose a situation and reads starts, deferredRuns
// and restartHeld to see what was done. The other evidence is PlayingNoteSet, the copy being
// played. Each test begins with a fresh transport and a track of four notes, the last on a hidden
// layer.
struct Transport {
    bool mainRuns = false;
    bool playing = false;
    std::vector<std::pair<uint32_t, float>> starts;  // the copy's note count and the lead-in
    int32_t deferredRuns = 0;
    // Goes up by one at lockRestart and down by one at unlockRestart, so 0 after a call means that
    // its locks and unlocks balanced.
    int32_t restartHeld = 0;
};
Transport transport;

RangePreviewHooks RecordingTransport() {
    RangePreviewHooks hooks{};
    hooks.mainPlaybackRuns = [] { return transport.mainRuns; };
    hooks.lockRestart = [] { ++transport.restartHeld; };
    hooks.unlockRestart = [] { --transport.restartHeld; };
    hooks.startPreview = [](const NoteSet* copy, float leadIn) { transport.starts.emplace_back(copy->count, leadIn); };
    hooks.playingOrPending = [] { return transport.playing; };
    hooks.runDeferredRemoval = [] { ++transport.deferredRuns; };
    hooks.refreshAfterScriptCall = [] {};
    hooks.stopPlaybackAfterEdit = [] {};
    return hooks;
}

class RangePreviews : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        // The transport and the deferred-removal state are globals that outlive a test, so what an
        // earlier test left in them has to go.
        transport = Transport{};
        DeferredRemovalTrack = -1;
        DeferredRemovalIsCut = false;
        FixtureTrack table;
        table.layers = {FixtureLayer{0, 0}, FixtureLayer{1, kLayerHidden}};
        // Notes 0 to 2 start at 0, 1 and 2 s and last 0.5 s each; the hidden note added after them
        // gets index 3.
        for (float start : {0.0f, 1.0f, 2.0f}) table.notes.push_back(FixtureNote{start, start + 0.5f});
        FixtureNote hidden{3.0f, 3.5f};
        hidden.layerId = 1;
        table.notes.push_back(hidden);
        track_ = AddTrack(table);
    }
    void TearDown() override {
        DeferredRemovalTrack = -1;
        NoteSetFixture::TearDown();
    }

    int32_t track_ = -1;
    ScopedHook<RangePreviewHooks> hooks_{SetRangePreviewHooks, RecordingTransport()};
};

TEST_F(RangePreviews, APreviewReplacesTheLastButNeverInterruptsThePlayingTrack) {
    NoteSet* first = SetOf(track_, {0});
    NoteSet* second = SetOf(track_, {1, 2});
    ASSERT_EQ(DLPlayPreview(first), 1);
    ASSERT_EQ(DLPlayPreview(second), 1);
    ASSERT_NE(PlayingNoteSet, nullptr) << "no preview copy is kept";
    EXPECT_EQ(Entries(PlayingNoteSet), (std::vector<uint32_t>{1, 2})) << "the second preview did not replace the first";
    EXPECT_NE(PlayingNoteSet, second) << "the preview plays the set itself, not a copy";
    // Note counts of 1 and then 2 show that the second start got the new copy.
    EXPECT_EQ(transport.starts, (std::vector<std::pair<uint32_t, float>>{{1, 0.025f}, {2, 0.025f}}))
        << "each preview did not start with its lead-in";
    EXPECT_EQ(transport.restartHeld, 0) << "the restart lock was left held";

    transport.mainRuns = true;
    // Answers 1 even though nothing starts, so a caller cannot tell an ignored preview from a
    // played one by the result.
    EXPECT_EQ(DLPlayPreview(first), 1) << "a preview during playback was not reported as done";
    EXPECT_EQ(Entries(PlayingNoteSet), (std::vector<uint32_t>{1, 2})) << "a preview interrupted the playback";
    EXPECT_EQ(transport.starts.size(), 2u) << "a preview started during playback";
}

TEST_F(RangePreviews, ASetOfATrackThatIsGoneDropsThePreviewAndStartsNothing) {
    // Leaves a copy in place, so that the refusal below has one to drop.
    ASSERT_EQ(DLPlayPreview(SetOf(track_, {0})), 1);
    NoteSet* stale = SetOf(track_, {1});
    stale->track = 40;
    stale->fepId = 7;  // refers to a track of its own, which no longer exists
    EXPECT_EQ(DLPlayPreview(stale), 0) << "a set of a missing track was played";
    EXPECT_EQ(PlayingNoteSet, nullptr) << "the previous preview copy was kept";
    EXPECT_EQ(DLPlayPreview(nullptr), 0) << "no set was played";
    EXPECT_EQ(DLPlayNote(track_, 9), 0) << "a note past the list was played";
}

TEST_F(RangePreviews, AHiddenNotePlaysSilentWithoutLeadIn) {
    ASSERT_EQ(DLPlayNote(track_, 3), 1) << "a hidden note's preview was refused";
    ASSERT_NE(PlayingNoteSet, nullptr);
    // The call succeeds with an empty copy: hiding takes the note out of what is played and does
    // not refuse the preview.
    EXPECT_EQ(PlayingNoteSet->count, 0u) << "a hidden note was played";
    ASSERT_EQ(DLPlayNote(track_, 1), 1);
    EXPECT_EQ(Entries(PlayingNoteSet), (std::vector<uint32_t>{1}));
    EXPECT_EQ(transport.starts.back(), (std::pair<uint32_t, float>{1, 0.0f})) << "a note preview had a lead-in";
}

TEST_F(RangePreviews, ATimeRangePlaysItsVisibleNotes) {
    NoteSet* range = SetOf(track_, {});
    // The span from 0.9 to 3.9 s leaves out note 0, which ends at 0.5 s, and takes in notes 1, 2
    // and the hidden 3. The set lists no notes, so they are found by time.
    range->start = 0.9f;
    range->end = 3.9f;
    ASSERT_EQ(TimeRangePlay(range->id), 1);
    EXPECT_EQ(Entries(PlayingNoteSet), (std::vector<uint32_t>{1, 2})) << "the range did not play its visible notes";
    ASSERT_EQ(DLPlayTrackRange(track_, true, nullptr, 0, 0.9f, 3.9f), 1);
    EXPECT_EQ(Entries(PlayingNoteSet), (std::vector<uint32_t>{1, 2, 3})) << "hidden notes were not included";
    EXPECT_EQ(TimeRangePlay(kNoteSetNoId), 0) << "a missing range was played";
}

TEST_F(RangePreviews, ARemovalWaitsForThePreviewAndTheOneBeforeGoesFirst) {
    EXPECT_EQ(DLDeferTrackRemoval(track_, 1), 0) << "a removal was deferred without a preview";
    ASSERT_EQ(DLPlayPreview(SetOf(track_, {0})), 1);
    // A kept copy is not enough: playingOrPending still answers false here.
    EXPECT_EQ(DLDeferTrackRemoval(track_, 1), 0) << "a removal was deferred after the preview ended";
    transport.playing = true;
    EXPECT_EQ(DLDeferTrackRemoval(track_ + 1, 1), 0) << "the removal of a track not previewed was deferred";
    ASSERT_EQ(DLDeferTrackRemoval(track_, 1), 1) << "the removal of the previewed track was not deferred";
    EXPECT_EQ(DeferredRemovalTrack, track_);
    EXPECT_TRUE(DeferredRemovalIsCut) << "the first removal, of a FepCut, was not recorded as one";
    // The hook in this fixture only counts, so the first removal is still recorded when this call
    // comes.
    ASSERT_EQ(DLDeferTrackRemoval(track_, 0), 1);
    EXPECT_EQ(transport.deferredRuns, 2) << "the removal waiting before was not carried out first";
    EXPECT_FALSE(DeferredRemovalIsCut) << "the second removal, of a plain track, was not recorded";
}

}  // namespace
