// The render bodies the mixer keeps per voice: the per-body arrays and the table of every render body
// with the time until which it is needed; releasing them block by block, at the loop's end, at the end
// of playback and when their note body goes; and keeping the one a Fepple item holds while a loop runs.
#include <gtest/gtest.h>

#include <vector>

#include "document/notes/note_group_tree.h"
#include "render/effects/effect_list_append.h"
#include "render/fepple_items.h"
#include "render_body_fixture.h"

namespace {

using RenderBodyArrays = RenderBodyFixture;

// Follows one body's voice array through growth, a smaller request, a duplicate and the removal of
// its last voice. The array belongs to the note body, while the table lists voices of every body,
// so the two counts are checked apart.
TEST_F(RenderBodyArrays, ReserveKeepsVoicesAndRemoveTakesEveryOccurrence) {
    DLNoteData* body = BodyOf(0);
    DLNoteData* first = AddVoice(0, 1.0f, 0.25f);
    DLNoteData* second = AddVoice(0, 1.0f, 0.75f);
    ASSERT_EQ(body->renderCacheCount, 2) << "the voices were not appended to the body's array";
    EXPECT_EQ(RenderBodyCount, 2u) << "the voices were not listed in the table";
    EXPECT_FLOAT_EQ(DLNoteDataLatestVoiceOffset(body), 0.75f) << "the latest voice offset is wrong";

    // Growing has to carry the two voices over and clear the added slots, since slots from the
    // count upwards hold no voice yet.
    ASSERT_TRUE(DLNoteDataReserveRenderBodies(body, 6)) << "the array could not grow";
    EXPECT_EQ(body->renderCacheCapacity, 6) << "the array did not take the asked capacity";
    EXPECT_EQ(body->renderCache[0], first) << "growing the array lost a voice";
    EXPECT_EQ(body->renderCache[1], second) << "growing the array lost a voice";
    EXPECT_EQ(body->renderCache[2], nullptr) << "a new slot was not empty";
    // A request below the present capacity succeeds without touching the array: asking for 3
    // leaves 6.
    ASSERT_TRUE(DLNoteDataReserveRenderBodies(body, 3)) << "a smaller reservation failed";
    EXPECT_EQ(body->renderCacheCapacity, 6) << "a smaller reservation shrank the array";

    // The array now reads first, second, first. Removing first takes slots 0 and 2 in one call and
    // closes the gap, so second ends in slot 0 with a count of 1.
    body->renderCache[body->renderCacheCount++] = first;  // the same render body twice
    DLNoteDataRemoveRenderBody(body, first);
    ASSERT_EQ(body->renderCacheCount, 1) << "removing a voice left one of its occurrences";
    EXPECT_EQ(body->renderCache[0], second) << "the later voice did not move down";
    // Taking out the last voice also frees the array and zeroes its capacity, so code that holds
    // the old array pointer must read it again.
    DLNoteDataRemoveRenderBody(body, second);
    EXPECT_EQ(body->renderCache, nullptr) << "an emptied array was kept";
    EXPECT_EQ(body->renderCacheCapacity, 0) << "an emptied array kept its capacity";
    EXPECT_FLOAT_EQ(DLNoteDataLatestVoiceOffset(body), 0.0f) << "a body without voices has an offset";

    // Removal does not destroy: put them back so the fixture frees them.
    ASSERT_TRUE(DLNoteDataReserveRenderBodies(body, 2));
    // The array went with its last voice, which is why room is reserved again before these slots
    // are written. The count is set by hand because the voices are not registered anew.
    body->renderCache[0] = first;
    body->renderCache[1] = second;
    body->renderCacheCount = 2;
}

// A voice copies its note's group id and translates the group's flags: 4 gives boxed, 8 gives
// folded, 12 gives both, and 0x20 gives neither. If no group has that id, the voice keeps the id
// and gets no drawing flags.
TEST_F(RenderBodyArrays, VoiceTakesTheNoteGroupAndItsDrawingFlags) {
    struct Row {
        const char* name;
        uint16_t groupFlags;
        bool groupExists;
        int16_t expected;
    };
    const Row rows[] = {
        {"boxed group", 4, true, kRenderBodyGroupBoxed},
        {"folded group", 8, true, kRenderBodyGroupFolded},
        {"boxed and folded", 12, true, static_cast<int16_t>(kRenderBodyGroupBoxed | kRenderBodyGroupFolded)},
        {"plain group", 0x20, true, 0},
        {"group gone", 12, false, 0},
    };
    auto* group = new NoteGroupNode{};
    group->id = 7;
    DLTracks[track].groupHead = group;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        group->flags = row.groupFlags;
        // Renaming the node to 8 makes the lookup for 7 fail without unlinking it, so one node
        // serves every row.
        group->id = row.groupExists ? 7 : 8;
        NoteAt(track, 1).groupId = 7;
        DLNoteData* renderBody = AddVoice(1, 2.0f);
        EXPECT_EQ(renderBody->groupId, 7u) << "the voice did not take its note's group";
        EXPECT_EQ(renderBody->flags & (kRenderBodyGroupBoxed | kRenderBodyGroupFolded), row.expected)
            << "the voice's group drawing flags are wrong";
    }
    // The group was made by this test, so the note lets go of its id, the list is freed, and the
    // head is cleared so that the fixture's teardown meets no freed node.
    NoteAt(track, 1).groupId = 0;
    NoteGroupsFreeDetached(DLTracks[track].groupHead);
    DLTracks[track].groupHead = nullptr;
}

// The table has a fixed limit but a body's array does not. A voice that finds the table full still
// joins its note body, and what works through the table will not reach it.
TEST_F(RenderBodyArrays, FullTableLeavesTheVoiceUnlisted) {
    DLNoteData* body = BodyOf(0);
    ASSERT_TRUE(DLNoteDataReserveRenderBodies(body, kRenderBodyTableLimit + 1));
    // The loop runs to the limit inclusive, one voice more than the table holds. The array is
    // reserved once beforehand, and the lock is taken for each registration and dropped at the end
    // of the pass.
    for (uint32_t i = 0; i <= kRenderBodyTableLimit; ++i) {
        auto* renderBody = new DLNoteData{};
        body->renderCache[i] = renderBody;
        MutexGuard renderCache(&RenderCacheMutex);
        DLNoteDataAddRenderBody(&NoteAt(track, 0), renderBody, track, 1.0f);
    }
    EXPECT_EQ(RenderBodyCount, kRenderBodyTableLimit) << "the table should hold exactly its limit";
    EXPECT_TRUE(Listed(body->renderCache[kRenderBodyTableLimit - 1])) << "the last voice that fits was not listed";
    EXPECT_FALSE(Listed(body->renderCache[kRenderBodyTableLimit])) << "a voice past the limit was listed";
    EXPECT_EQ(body->renderCacheCount, kRenderBodyTableLimit + 1) << "the body's array lost a voice";
    EXPECT_TRUE(RenderBodyTableIsValid());

    // The flush releases what the table lists, so the one voice past the limit stays in the array
    // and is left to go with its note body.
    DLFlushDeferredNoteFrees();
    EXPECT_EQ(body->renderCacheCount, 1) << "flushing should leave only the unlisted voice with its body";
}

// Notes 0 and 3 share layer 4 but only note 0 has a voice, note 1 is on layer 9, and note 2 uses
// effect 6. The mark is set on the note body, not on the voice, and needs both a match and a voice
// to be there.
TEST_F(RenderBodyArrays, PendingMarksByLayerAndByEffect) {
    BodyOf(0)->layerBlock[0].layerId = 4;
    BodyOf(1)->layerBlock[0].layerId = 9;
    float values[kEffectValueSlotLimit] = {3.0f, EffectValueUnset};
    DLNoteData* withEffect = BodyOf(2);
    // Appending returns the new entry's index, so a negative result means failure. The effect is
    // added before the voices are made, so the copy is taken from the finished body.
    ASSERT_GE(EffectListAppend(6, &withEffect->effects, nullptr, &withEffect->effectCount,
                               &withEffect->effectCapacity, values, true, -1.0f, -1.0f, -1.0f),
              0);
    for (uint32_t i = 0; i < 3; ++i) AddVoice(i, 5.0f);
    BodyOf(3)->layerBlock[0].layerId = 4;  // a body with no voice is never marked

    const uint16_t layers[] = {4, 5};
    DLMarkRenderPendingByLayers(layers, 2);
    EXPECT_NE(BodyOf(0)->flags & kNoteDataRefreshRender, 0) << "a voice on a changed layer was not marked";
    EXPECT_EQ(BodyOf(1)->flags & kNoteDataRefreshRender, 0) << "a voice on another layer was marked";
    EXPECT_EQ(BodyOf(3)->flags & kNoteDataRefreshRender, 0) << "a body without voices was marked";

    // The matching key comes second, so the search must go through the whole list and not stop at
    // the first key.
    const EffectKey keys[] = {12, 6};
    DLMarkRenderPendingByEffects(keys, 2);
    EXPECT_NE(withEffect->flags & kNoteDataRefreshRender, 0) << "a body using a changed effect was not marked";
    EXPECT_EQ(BodyOf(1)->flags & kNoteDataRefreshRender, 0) << "a body without that effect was marked";
}

class PlayedRenderBodies : public RenderBodyFixture {
protected:
    // Voices of notes 0, 1 and 3, needed until 0.5, 1.5 and 3.5 s.
    void AddThreeVoices() {
        // A braced list is evaluated from left to right, so the voices enter the table in the
        // order of notes 0, 1 and 3, and voices[2] belongs to note 3.
        voices = {AddVoice(0, 0.5f), AddVoice(1, 1.5f), AddVoice(3, 3.5f)};
    }
    std::vector<DLNoteData*> voices;
};

// A voice goes once its time is at or before the block time: at 1.5 s those needed until 0.5 and
// 1.5 go, and the one until 3.5 stays. A loop end of 0 means no loop. The survivor moves up to the
// table's first entry.
TEST_F(PlayedRenderBodies, ReleasedOnceTheBlockReachesTheirTime) {
    AddThreeVoices();
    ReleasePlayed(1.5f, 0.0f);
    EXPECT_EQ(RenderBodyCount, 1u) << "voices needed until the block's end were not both released";
    EXPECT_EQ(BodyOf(0)->renderCache, nullptr) << "a played voice stayed with its note body";
    EXPECT_EQ(BodyOf(1)->renderCache, nullptr) << "a voice needed exactly until the block time was kept";
    ASSERT_EQ(BodyOf(3)->renderCacheCount, 1) << "a voice still needed was released";
    EXPECT_EQ(RenderBodyTable[0].renderBody, voices[2]) << "the table kept the wrong voice";
    EXPECT_TRUE(RenderBodyTableIsValid());
}

// Reaching the loop end, to within a millisecond, releases even the voice needed until 3.5 s.
// During a preview, or when playback started beyond that end, the plain time rule holds: at 2.0 s
// the voices until 0.5 and 1.5 go and one remains.
TEST_F(PlayedRenderBodies, LoopEndReleasesEveryVoiceUnlessAPreviewOrLateStartSaysOtherwise) {
    struct Row {
        const char* name;
        float t;
        float loopEnd;
        bool preview;
        double playbackStart;
        uint32_t remaining;
    };
    const Row rows[] = {
        {"block before the loop end", 1.0f, 2.0f, false, 0.0, 2},
        {"loop end reached", 2.0f, 2.0f, false, 0.0, 0},
        {"within a millisecond of the loop end", 1.9995f, 2.0f, false, 0.0, 0},
        {"loop end reached by a preview", 2.0f, 2.0f, true, 0.0, 1},
        {"playback started after the loop end", 2.0f, 2.0f, false, 2.5, 1},
        {"no loop", 2.0f, 0.0f, false, 0.0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AddThreeVoices();
        PlaybackPreviewing = row.preview;
        PlaybackStartTime = row.playbackStart;
        ReleasePlayed(row.t, row.loopEnd);
        EXPECT_EQ(RenderBodyCount, row.remaining) << "the wrong number of voices outlived the block";
        EXPECT_TRUE(RenderBodyTableIsValid());
        PlaybackPreviewing = false;
        // Empties the table between rows, since each row adds three voices and counts from zero.
        DLFlushDeferredNoteFrees();
    }
}

TEST_F(PlayedRenderBodies, VoiceHeldByAFeppleItemStaysWhileTheLoopRuns) {
    AddThreeVoices();
    // The item's last two fields are the held voice and its note body, and the body points back at
    // the item, which is how the release finds out that the voice is held.
    FeppleItem item{1.0f, 0.01f, 0, voices[1], BodyOf(1)};
    BodyOf(1)->feppleItem = &item;
    PlaybackLoop.active = 1;
    // At 4.0 s every voice is past its time and the loop end is reached as well, so the item is
    // the one thing that can keep voices[1].
    ReleasePlayed(4.0f, 4.0f);
    EXPECT_EQ(RenderBodyCount, 1u) << "only the Fepple item's voice should outlive the loop end";
    EXPECT_TRUE(Listed(voices[1])) << "the Fepple item's voice was released while the loop runs";
    EXPECT_EQ(BodyOf(1)->renderCacheCount, 1) << "the Fepple item's voice left its note body";

    PlaybackLoop.active = 0;
    ReleasePlayed(4.0f, 0.0f);
    EXPECT_EQ(RenderBodyCount, 0u) << "once the loop stopped the item's voice should go like any other";
    // The item is a local variable, so the body must not still point at it when the test returns.
    BodyOf(1)->feppleItem = nullptr;
}

// At the end of playback the table and the arrays are emptied even with a loop marked as running.
// The held voice leaves both, yet it is not destroyed, and from then on the item is its owner.
TEST_F(PlayedRenderBodies, FlushAtPlaybackEndEmptiesTableAndArrays) {
    AddThreeVoices();
    FeppleItem item{1.0f, 0.01f, 0, voices[1], BodyOf(1)};
    BodyOf(1)->feppleItem = &item;
    PlaybackLoop.active = 1;
    DLFlushDeferredNoteFrees();
    EXPECT_EQ(RenderBodyCount, 0u) << "the table was not emptied";
    for (uint32_t i : {0u, 1u, 3u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(BodyOf(i)->renderCache, nullptr) << "a voice stayed with its note body after the flush";
    }
    // The item keeps its voice: it is the item's to free.
    BodyOf(1)->feppleItem = nullptr;
    // Nothing else refers to the held voice now, so the test frees it: first what the body holds,
    // then the body itself.
    DLNoteDataDestroy(voices[1]);
    delete voices[1];
}

TEST_F(PlayedRenderBodies, FreeingANoteBodyAheadInTheLoopAsksForARerender) {
    struct Row {
        const char* name;
        uint32_t note;
        double playbackStart;
        bool withSpan;
        bool rerender;
    };
    const Row rows[] = {
        {"note in the loop ahead of the start", 3, 0.0, true, true},
        {"note before the loop range", 0, 0.0, true, false},
        {"playback started past the range", 3, 4.5, true, false},
        {"no time span given", 3, 0.0, false, false},
    };
    SetCurrentRange(2.8f, 4.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The flag is raised by the calls and not lowered by them, so it is cleared before each
        // row.
        PlaybackLoop.rerender = 0;
        PlaybackStartTime = row.playbackStart;
        DLNoteData* voice = AddVoice(row.note, 9.0f);
        if (row.withSpan) {
            DLNoteFreeRenderBodies(&NoteAt(track, row.note));
        } else {
            // A pair of -1 means that no span is known. The voices are freed all the same, but
            // nothing can be compared with the range and no render is asked for.
            DLNoteDataFreeRenderBodies(BodyOf(row.note), -1.0f, -1.0f);
        }
        EXPECT_EQ(PlaybackLoop.rerender != 0, row.rerender) << "the loop's re-render flag is wrong";
        EXPECT_FALSE(Listed(voice)) << "a freed voice stayed in the table";
        EXPECT_EQ(BodyOf(row.note)->renderCache, nullptr) << "the note body kept its voice array";
    }
}

class LoopRenderState : public RenderBodyFixture {};

// A loop needs a range of at least about a millisecond, no preview, and a start before its end. A
// start at 2.9995 s is within a millisecond of 3.0 and counts as the end, while 2.0 s, inside the
// range, is accepted.
TEST_F(LoopRenderState, PlaybackStartDecidesWhetherALoopRuns) {
    struct Row {
        const char* name;
        float rangeStart;
        float rangeEnd;
        bool preview;
        double playbackStart;
        bool active;
    };
    const Row rows[] = {
        {"range ahead of the start", 1.0f, 3.0f, false, 0.0, true},
        {"start inside the range", 1.0f, 3.0f, false, 2.0, true},
        {"a preview plays", 1.0f, 3.0f, true, 0.0, false},
        {"no range", -1.0f, -1.0f, false, 0.0, false},
        {"range of half a millisecond", 1.0f, 1.0005f, false, 0.0, false},
        {"start at the range end", 1.0f, 3.0f, false, 2.9995, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetCurrentRange(row.rangeStart, row.rangeEnd);
        PlaybackPreviewing = row.preview;
        PlaybackStartTime = row.playbackStart;
        // Passing -1 asks for the current track, which is track 0 here. Track and range are
        // recorded even when the loop stays off, so the active field has to be read before they
        // are relied on.
        DLPlaybackLoopBegin(-1);
        EXPECT_EQ(PlaybackLoop.active != 0, row.active) << "the loop was decided wrongly";
        EXPECT_EQ(PlaybackLoop.track, track) << "the loop did not record the current track";
        EXPECT_EQ(PlaybackLoop.startSeconds, row.rangeStart) << "the loop did not record the range";
        EXPECT_EQ(PlaybackLoop.endSeconds, row.rangeEnd) << "the loop did not record the range";
    }
}

// A change counts if its track is the loop's or -1 and its time span meets the range of 1 to 3 s;
// times of -1 stand for the whole track. A span of 0.2 to 0.8 s ends too early, and 3.5 to 4.0 s
// begins too late.
TEST_F(LoopRenderState, EditsAskForARerenderOnlyWhereTheLoopPlays) {
    struct Row {
        const char* name;
        bool looping;
        int32_t track;
        float t0;
        float t1;
        bool rerender;
    };
    const Row rows[] = {
        {"whole track changed", true, -1, -1.0f, -1.0f, true},
        {"change inside the loop", true, 0, 2.0f, 2.5f, true},
        {"change before the loop", true, -1, 0.2f, 0.8f, false},
        {"change after the loop", true, -1, 3.5f, 4.0f, false},
        {"change on another track", true, 3, -1.0f, -1.0f, false},
        {"no loop running", false, -1, -1.0f, -1.0f, false},
    };
    SetCurrentRange(1.0f, 3.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DLPlaybackLoopBegin(-1);
        ASSERT_EQ(PlaybackLoop.active, 1) << "the fixture's loop did not start";
        // The loop is begun for every row and then switched off by hand where needed, so the last
        // row differs in the active field alone and still has a valid range and track.
        PlaybackLoop.active = row.looping ? 1 : 0;
        PlaybackLoop.rerender = 0;
        DLMarkPlaybackRenderDirty(row.track, row.t0, row.t1);
        EXPECT_EQ(PlaybackLoop.rerender != 0, row.rerender) << "the re-render flag is wrong";
    }
}

}  // namespace
