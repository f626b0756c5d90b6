// Loop passes kept as Fepple cuts: render bodies recorded during a pass become, at the wrap or at the
// end of playback, the notes of a new "1st Fepple" cut (sorted by start, leading frames before the loop
// or silent cut off, wholly silent ones dropped) with the loop's bar lines moved to the cut's start;
// a freed note body lets go of its item; and the finish of the Fepple track measures and sorts its
// notes; the cut made at the end of playback flies into the panel. The Fep, its loop and the played
// render bodies are built by the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../document/body_fixture.h"
#include "../document/fep_owned_track_fixture.h"
#include "support/watched_changes.h"
#include "document/timing/playback_start_time.h"
#include "document/render_cache_lock.h"
#include "render/deferred_note_frees.h"
#include "render/fepple_cuts.h"
#include "render/fepple_items.h"
#include "render/playback_render_state.h"
#include "render/playback_state.h"
#include "render/render_bodies.h"

namespace {

// A played render body: `frames` frames of 10 ms at 440 Hz, the first `silent` of them silent.
DLNoteData* PlayedBody(int32_t frames, int32_t silent) {
    BodyPtr body = MakeBody(frames, {1}, false, 0.01f, 440.0f);
    for (int32_t t = silent; t < frames; ++t) body->harmonics[0]->amplitude[t] = 1000;
    return body.release();
}

class FeppleLoopPass : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        PlaybackPreviewing = false;
        PlaybackStartTime = 0.0;
        RenderBodyCount = 0;
        fepTrack = AddTrack(FixtureTrack{{FixtureNote{0.0f, 1.0f}}}, true);
        ASSERT_TRUE(MakeFepList(fepTrack)) << "the fixture Fep could not be made";
        SetBarLines(fepTrack, {1.0f, 2.0f, 3.0f, 4.0f});
        // The loop plays [1, 3) and its pass is to be rendered anew.
        PlaybackLoop = PlaybackLoopState{1, fepTrack, 1.0f, 3.0f, 1};
    }
    void TearDown() override {
        PlaybackLoop.active = 1;
        DLFeppleItemsFree();
        PlaybackLoop = PlaybackLoopState{0, -1, -1.0f, -1.0f, 0};
        FeppleTrack = -1;
        owners.clear();
        FepOwnedTrackFixture::TearDown();
    }

    // Records one played render body of a new note body whose frame 0 lies at start.
    void Record(float start, int32_t frames, int32_t silent) {
        owners.push_back(MakeBody(1, {1}));
        DLFeppleRecord(owners.back().get(), PlayedBody(frames, silent), start,
                       start + 0.01f * static_cast<float>(frames), 0, 1.0f, 0.01f, 3.0f);
    }

    // The Fep's cuts.
    static FepListEntry& Fep() { return FepListEntries[0]; }

    struct Placed {
        float start;
        float end;
    };
    static std::vector<Placed> NotesOf(int32_t track) {
        std::vector<Placed> notes;
        const DLNoteList& list = DLTracks[track].noteLists[0];
        for (uint32_t n = 0; n < list.count; ++n) notes.push_back({list.notes[n].start, list.notes[n].end});
        return notes;
    }

    int32_t fepTrack = -1;
    std::vector<BodyPtr> owners;
};

TEST_F(FeppleLoopPass, APassRecordedAtAWrapBecomesTheFirstFeppleCut) {
    Record(2.0f, 20, 3);   // three silent frames lead
    Record(1.5f, 10, 0);
    Record(0.9f, 20, 0);   // its first ten frames lie before the loop
    Record(2.5f, 10, 10);  // never sounded
    DLFeppleFinishLoopPass(fepTrack, 1.0f, 3.0f);

    ASSERT_EQ(Fep().cutCount, 1u) << "the pass did not become a cut";
    const FepCutEntry& cut = Fep().cuts[0];
    EXPECT_EQ(std::u16string(cut.name), u"1st Fepple") << "the cut is not named as the first Fepple";
    EXPECT_EQ(cut.flags & (kFepCutKindMask | kFepCutFeppleAtWrap), kFepCutKindFepple | kFepCutFeppleAtWrap)
        << "a cut made at a wrap should be a Fepple marked as made at a wrap";
    EXPECT_EQ(cut.feppleNumber, 1u);
    ASSERT_GE(cut.track, 0) << "the Fepple cut has no track";
    const std::vector<Placed> notes = NotesOf(cut.track);
    const std::vector<Placed> expected = {{0.0f, 0.1f}, {0.5f, 0.6f}, {1.03f, 1.2f}};
    ASSERT_EQ(notes.size(), expected.size()) << "the silent body should be dropped and the others kept";
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_NEAR(notes[i].start, expected[i].start, 0.0005f) << "note " << i << " starts elsewhere";
        EXPECT_NEAR(notes[i].end, expected[i].end, 0.0005f) << "note " << i << " ends elsewhere";
        EXPECT_EQ(NoteDataFrameCount(DLTracks[cut.track].noteLists[0].notes[i].part.body),
                  static_cast<int32_t>(std::lround((expected[i].end - expected[i].start) / 0.01f)))
            << "note " << i << " kept frames it should have lost";
    }
    EXPECT_EQ(BarLines(cut.track), (std::vector<float>{1.0f, 2.0f}))
        << "the loop's inner bar line and its end should move to the cut's start";
    EXPECT_EQ(PlaybackLoop.rerender, 0) << "the re-render flag stayed raised";
    EXPECT_EQ(FeppleItemCount, 0u) << "the items were not freed";
    for (const BodyPtr& owner : owners) EXPECT_EQ(owner->feppleItem, nullptr) << "a note body kept its item";
    EXPECT_EQ(FeppleTrack, -1) << "a wrap chose the Fepple track";
}

TEST_F(FeppleLoopPass, TheEndOfPlaybackMakesAnUnmarkedCutAndChoosesItsTrack) {
    const WatchedChanges flyIns(DocumentChange::FepCutFlyIn);
    Record(1.2f, 10, 0);
    DLFeppleFinishLoopPass(-1, -1.0f, -1.0f);
    ASSERT_EQ(Fep().cutCount, 1u) << "the last pass did not become a cut";
    ASSERT_EQ(flyIns.Count(), 1u) << "the new cut's panel row did not fly in";
    EXPECT_EQ(static_cast<uint32_t>(flyIns.Seen()[0].fep), Fep().cuts[0].fepId) << "another row flew in";
    EXPECT_EQ(Fep().cuts[0].flags & (kFepCutKindMask | kFepCutFeppleAtWrap), kFepCutKindFepple)
        << "a cut made at the end of playback is marked as made at a wrap";
    EXPECT_EQ(FeppleTrack, Fep().cuts[0].track) << "the end of playback did not choose the cut's track";
    ASSERT_EQ(NotesOf(Fep().cuts[0].track).size(), 1u);
    EXPECT_NEAR(NotesOf(Fep().cuts[0].track)[0].start, 0.2f, 0.0005f) << "the note was not moved by the loop start";
}

TEST_F(FeppleLoopPass, NothingIsKeptWithoutARenderAnewTheListLockOrALoop) {
    PlaybackLoop.rerender = 0;
    Record(1.2f, 10, 0);
    DLFeppleFinishLoopPass(fepTrack, 1.0f, 3.0f);
    EXPECT_EQ(Fep().cutCount, 0u) << "a pass that was not rendered anew was kept";
    EXPECT_EQ(FeppleItemCount, 0u) << "the items were not freed";

    // The mixer holds the render-cache lock at a wrap, under which the FepList lock cannot be taken.
    PlaybackLoop.rerender = 1;
    Record(1.2f, 10, 0);
    {
        MutexGuard mixer(&RenderCacheMutex);
        DLFeppleFinishLoopPass(fepTrack, 1.0f, 3.0f);
    }
    EXPECT_EQ(Fep().cutCount, 0u) << "a cut was added without the FepList lock";
    EXPECT_EQ(FeppleItemCount, 0u) << "the items were not freed";

    PlaybackLoop.active = 0;
    owners.push_back(MakeBody(1, {1}));
    DLNoteData* played = PlayedBody(10, 0);
    DLFeppleRecord(owners.back().get(), played, 1.2f, 1.3f, 0, 1.0f, 0.01f, 3.0f);
    EXPECT_EQ(FeppleItemCount, 0u) << "a body was recorded without a loop";
    DLNoteDataDestroy(played);
    delete played;
}

TEST_F(FeppleLoopPass, AFreedNoteBodyLetsGoOfItsItem) {
    Record(1.2f, 10, 0);
    ASSERT_EQ(FeppleItemCount, 1u);
    DLNoteDataFreeRenderBodies(owners.back().get(), -1.0f, -1.0f);
    EXPECT_EQ(FeppleItems[0]->owner, nullptr) << "the item still points at the freed note body";
    owners.back()->feppleItem = nullptr;
    owners.pop_back();
    DLFeppleFinishLoopPass(fepTrack, 1.0f, 3.0f);
    ASSERT_EQ(Fep().cutCount, 1u) << "the recorded body of a freed note was not kept";
    EXPECT_EQ(NotesOf(Fep().cuts[0].track).size(), 1u);
}

TEST_F(FeppleLoopPass, FinishingTheFeppleTrackMeasuresAndSortsItsNotes) {
    Record(1.5f, 10, 0);
    DLFeppleFinishLoopPass(-1, -1.0f, -1.0f);
    ASSERT_GE(FeppleTrack, 0);
    const int32_t track = FeppleTrack;
    DLNoteList& list = DLTracks[track].noteLists[0];
    ASSERT_EQ(list.count, 1u);
    // A second note placed before the first, out of order.
    ASSERT_EQ(DLAddNotes(static_cast<uint32_t>(track), 0, 1), 1u);
    DLNote& early = list.notes[list.count++];
    DLNoteInit(&early, 1);
    early.start = early.placementStart = early.sortedStart = 0.1f;
    early.end = early.placementEnd = early.sortedEnd = 0.2f;
    early.part.body = PlayedBody(10, 0);
    for (int32_t t = 0; t < 10; ++t) early.part.body->formant[t] = 220.0f;

    DLFeppleFinishTrack();
    EXPECT_EQ(FeppleTrack, -1) << "the Fepple track was not finished";
    ASSERT_EQ(list.count, 2u);
    EXPECT_NEAR(list.notes[0].start, 0.1f, 0.0005f) << "the notes were not sorted";
    EXPECT_NEAR(list.notes[0].part.pitch, 57.0f, 0.01f) << "the pitch does not follow the formant";
    EXPECT_NEAR(list.notes[1].part.pitch, 69.0f, 0.01f) << "the pitch does not follow the formant";
    EXPECT_GT(list.notes[1].part.volume, 0u) << "the volume was not measured";
}

}  // namespace
