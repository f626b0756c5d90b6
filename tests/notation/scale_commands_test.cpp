// The scale track's commands on a small Fep with an undo history: Detect at a bar line with bars of
// 1, 2 and 3 s and with or without selected layers, removal at a bar line for the selected layers, a
// full scale track, undo of a detection, and random segments redrawn on the main thread only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "notation/scale_commands.h"
#include "render/scale_randomizing.h"
#include "platform/main_queue.h"
#include "render/playback_render_state.h"
#include "storage/fep_list.h"
#include "storage/undo_fixture.h"
#include "support/note_image_stand_ins.h"

namespace {

// Exercises detecting, removing and randomizing scale segments on one small track, and the effects
// each has beyond the segments: undo steps, the changed mark, the note images and the playback
// loop's re-render flag. Tests lay out bar lines, pitched notes, selected layers and segments
// through the fixture's helpers, run a command, then read the track's tables back. All of this is
// global state, so the fixture rebuilds the track and each test compares undo counts with a value
// taken just before the command. Bar lines must be set before notes or detection can be related to
// them.
constexpr uint8_t kScaleEqualWeight = 0x10;
constexpr uint8_t kScaleByFrames = 0x80;

}  // namespace

// Keeps the track as an index and looks up its record on each use. The helpers write straight into
// the tables without bounds checks, so tests have to stay within the tables' capacities
// themselves.
class ScaleCommands : public UndoFixture {
protected:
    void SetUp() override {
        // The base comes first because MakeSong needs its environment. One test calls TearDown and
        // SetUp again for each row, so everything here has to work repeatedly within a single
        // test.
        UndoFixture::SetUp();
        images.Refill();
        track = MakeSong(0);
        DLTrack& record = DLTracks[track];
        // Clears one flag and sets the other, leaving the track's remaining bits alone. The cast
        // is needed because the bit operations widen to int.
        record.flags = static_cast<uint8_t>((record.flags & ~kScaleByFrames) | kScaleEqualWeight);
        DLTrackTables* tables = DLTrackTablesOf(&record);
        ASSERT_NE(tables, nullptr);
        // Layers get ids 1 to 3 at indices 0 to 2. Segments and SelectLayers refer to layers by
        // id, so the two must not be mixed up.
        for (uint16_t id = 1; id <= 3; ++id) tables->layers[record.layerCount++].id = id;
    }

    // Bar line i at (i + 1) x seconds, from a start time of 0.
    void SetBars(float seconds, uint32_t count) {
        DLTrack& record = DLTracks[track];
        for (uint32_t i = 0; i < count; ++i) record.tables->barLineTimes[i] = seconds * static_cast<float>(i + 1);
        record.barCount = count;
        record.startTime = 0.0f;
    }

    void AddPitchedNote(float start, int32_t pitch) {
        // AppendNote returns an index, through which the pitch and all three end times are then
        // set. Those ends must agree, giving each note 0.2 s.
        const uint32_t i = AppendNote(start, 100);
        DLNote& note = NoteAt(i);
        note.part.pitch = static_cast<float>(pitch);
        note.placementEnd = note.sortedEnd = note.end = start + 0.2f;
    }

    void SelectLayers(const std::vector<uint16_t>& ids) {
        DLTrack& record = DLTracks[track];
        for (uint32_t i = 0; i < record.layerCount; ++i) {
            DLLayer& layer = record.tables->layers[i];
            // Each layer's mark is cleared first, so the ids passed become the whole selection and
            // an empty list selects nothing.
            layer.flags &= ~kLayerSelected;
            for (uint16_t id : ids) {
                if (layer.id == id) layer.flags |= kLayerSelected;
            }
        }
    }

    // Appends at the end without sorting, so tests pass bar lines in ascending order. The
    // defaults, scale 1 on key 0, are C major.
    void AppendSegment(int16_t bar, const std::vector<uint16_t>& layers, uint8_t flags = 0, uint32_t scale = 1,
                       uint32_t key = 0) {
        DLTrack& record = DLTracks[track];
        ScaleSegment& segment = record.tables->scaleSegments[record.scaleSegmentCount++];
        segment = {};
        segment.startBarLine = bar;
        segment.scale = scale;
        segment.key = key;
        segment.flags = flags;
        // No list at all, rather than an empty one, is how a segment says that it applies to all
        // layers. The reset above has already left the pointer null.
        if (layers.empty()) return;
        // Allocated with malloc because these lists are released with free, and at full capacity
        // so that layers can be added in place.
        segment.layers = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * kMaxScaleSegmentLayers));
        for (uint16_t id : layers) segment.layers[segment.layerCount++] = id;
    }

    uint32_t SegmentCount() const { return DLTracks[track].scaleSegmentCount; }
    // Refers to a slot in the table, not to a particular segment. After an insertion or a removal
    // the same index can hold another segment.
    const ScaleSegment& Segment(uint32_t i) const { return DLTracks[track].tables->scaleSegments[i]; }
    std::vector<uint16_t> Layers(uint32_t i) const {
        const ScaleSegment& s = Segment(i);
        // An empty result therefore means that the segment applies to all layers.
        if (s.layers == nullptr) return {};
        return std::vector<uint16_t>(s.layers, s.layers + s.layerCount);
    }
    bool EntryChanged() const { return (FepListEntries[CurrentFep].flags & kFepChanged) != 0; }

    int32_t track = -1;
    StandInNoteImages images;
};

TEST_F(ScaleCommands, DetectReadsMoreBarsWhenBarsAreShort) {
    struct Row {
        float barSeconds;
        int32_t window;  // bar lines read after the bar line detected at
    };
    const Row kRows[] = {{1.0f, 8}, {2.0f, 6}, {3.0f, 4}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::to_string(row.barSeconds) + " s bars");
        // Rebuilds the song for each row, so segments, notes and undo steps from the previous one
        // do not count.
        TearDown();
        SetUp();
        SetBars(row.barSeconds, 30);
        // Detecting at bar line 0 (at one bar's length) reads up to bar line `window`. D opens the window;
        // F# and A sound just before its end and make it D major; F and Bb just after it would not.
        const float t0 = row.barSeconds;
        const float t1 = row.barSeconds * static_cast<float>(row.window + 1);
        AddPitchedNote(t0 + 0.05f, 62);
        AddPitchedNote(t1 - 0.3f, 66);
        AddPitchedNote(t1 - 0.25f, 69);
        // Five each of F and Bb outweigh the three notes inside, so a window even one bar too long
        // would change the key found. A window too short would miss F# and A and see nothing but
        // D.
        for (int32_t i = 0; i < 5; ++i) {
            AddPitchedNote(t1 + 0.1f + 0.01f * i, 65);
            AddPitchedNote(t1 + 0.15f + 0.01f * i, 70);
        }
        // Read after the notes are in place, so that only the step stored by the command is
        // counted.
        const int32_t steps = History().count;
        // The -1 selects the current track.
        DetectScaleAtBar(0, -1);
        ASSERT_EQ(SegmentCount(), 1u) << "Detect did not put a segment at the bar line";
        EXPECT_EQ(Segment(0).startBarLine, 0);
        EXPECT_EQ(Segment(0).scale, 1u) << "the window read the wrong bars: not a major key";
        EXPECT_EQ(Segment(0).key, 2u) << "the window read the wrong bars: not D";
        EXPECT_EQ(Segment(0).flags, 0u) << "a detected segment must not be random";
        EXPECT_TRUE(Layers(0).empty()) << "with no layer selected the segment must apply to all layers";
        EXPECT_EQ(History().count, steps + 1) << "Detect must store exactly one undo step";
        EXPECT_TRUE(EntryChanged()) << "Detect did not mark the Fep as changed";
        EXPECT_TRUE(images.AllDropped()) << "Detect on the current track must clear the note images";
    }
}

TEST_F(ScaleCommands, DetectGivesTheSelectedLayersAMinorKeyAndUndoTakesItBack) {
    SetBars(2.0f, 10);
    for (int32_t i = 0; i < 3; ++i) AddPitchedNote(2.1f + 0.3f * i, 69);
    AddPitchedNote(3.5f, 60);
    AddPitchedNote(3.6f, 64);
    AddPitchedNote(3.7f, 67);
    // A later segment already in place, so the new one has to be inserted ahead of it and not just
    // appended.
    AppendSegment(4, {});
    SelectLayers({1, 3});
    DetectScaleAtBar(0, -1);
    ASSERT_EQ(SegmentCount(), 2u);
    EXPECT_EQ(Segment(0).startBarLine, 0) << "the new segment must come before later ones";
    EXPECT_EQ(Segment(0).scale, 2u) << "a minor key must give Harmonic Minor";
    // Pitch 69 is A, and 69 mod 12 = 9.
    EXPECT_EQ(Segment(0).key, 9u) << "A minor must give key A";
    EXPECT_EQ(Layers(0), (std::vector<uint16_t>{1, 3})) << "the segment must be for exactly the selected layers";
    EXPECT_EQ(Segment(1).startBarLine, 4);

    UndoCommand(0);
    EXPECT_EQ(SegmentCount(), 1u) << "undo did not take the detected segment back";
}

TEST_F(ScaleCommands, RemovalTakesOnlyTheSelectedLayersOut) {
    SetBars(2.0f, 10);
    AppendSegment(1, {});
    AppendSegment(2, {});
    AppendSegment(2, {3});
    AppendSegment(2, {1, 3});
    AppendSegment(5, {3});
    SelectLayers({3});
    const int32_t steps = History().count;
    EXPECT_TRUE(RemoveScaleSegmentsAtBar(2, -1)) << "removal reported no change";
    EXPECT_EQ(History().count, steps + 1) << "removal must store exactly one undo step";
    ASSERT_EQ(SegmentCount(), 4u) << "the segment of layer 3 alone must go, the others stay";
    // The track has layers 1 to 3. Taking 3 out of a segment without a list means writing out the
    // others, so the list becomes 1 and 2.
    EXPECT_EQ(Layers(1), (std::vector<uint16_t>{1, 2})) << "a segment for all layers must keep all but layer 3";
    EXPECT_EQ(Layers(2), (std::vector<uint16_t>{1})) << "layer 3 must leave a segment's list";
    EXPECT_EQ(Segment(3).startBarLine, 5) << "a segment at another bar line was touched";
    EXPECT_EQ(Layers(3), (std::vector<uint16_t>{3}));

    EXPECT_FALSE(RemoveScaleSegmentsAtBar(7, -1)) << "removal at a bar line without segments reported a change";
    EXPECT_EQ(History().count, steps + 1) << "a removal that changed nothing stored an undo step";

    SelectLayers({});
    EXPECT_TRUE(RemoveScaleSegmentsAtBar(2, -1));
    ASSERT_EQ(SegmentCount(), 2u) << "with no layer selected every segment at the bar line must go";
    EXPECT_FALSE(RemoveScaleSegmentsAtBar(2, 700)) << "a bad track reported a change";
}

TEST_F(ScaleCommands, AFullScaleTrackTakesNoDetectedSegment) {
    SetBars(2.0f, 10);
    // Gives detection a note to work with, so that the full table is what stops it and not an
    // empty window.
    AddPitchedNote(2.1f, 60);
    for (uint32_t i = 0; i < kMaxScaleSegments; ++i) AppendSegment(6, {});
    const int32_t steps = History().count;
    DetectScaleAtBar(0, -1);
    EXPECT_EQ(SegmentCount(), kMaxScaleSegments) << "a segment was put past the scale track's limit";
    EXPECT_EQ(Segment(0).startBarLine, 6);
    EXPECT_EQ(History().count, steps) << "a detection that inserted nothing stored an undo step";
    EXPECT_TRUE(images.Dropped().empty()) << "a detection that inserted nothing refreshed the images";
}

TEST_F(ScaleCommands, RandomSegmentsTakeNewKeysAndScalesOnTheMainThreadOnly) {
    // The queue belongs to the process, not to the fixture.
    DrainMainQueue();  // work that earlier tests of the process left queued: the count below is this test's
    SetBars(2.0f, 10);
    for (int16_t bar = 0; bar < 8; ++bar) {
        // Even bar lines get the random flag. Key and scale 99 lie outside the drawn ranges, so
        // any draw is sure to show as a change.
        AppendSegment(bar, {}, (bar % 2 == 0) ? kScaleSegmentRandom : 0, 99, 99);
    }
    std::thread worker([] { RandomizeScales(-1); });
    // Joined before the segments are read, so the test never reads them while the worker is still
    // running.
    worker.join();
    for (uint32_t i = 0; i < SegmentCount(); ++i) {
        EXPECT_EQ(Segment(i).key, 99u) << "a worker thread changed segment " << i << " directly";
    }
    EXPECT_EQ(MainQueueLength(), 1u) << "the worker's call was not handed to the main queue";
    // The first request is still waiting, and one pass will redraw all random segments, so a
    // second entry would add nothing.
    std::thread again([] { RandomizeScales(-1); });
    again.join();
    EXPECT_EQ(MainQueueLength(), 1u) << "a second call piled up on the main queue";

    // Seeded before the drain, because the draws happen while the queued work runs on this thread
    // and not when the worker made its call.
    std::srand(12345);
    DrainMainQueue();
    bool someDiffer = false;
    for (uint32_t i = 0; i < SegmentCount(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        const ScaleSegment& s = Segment(i);
        if ((s.flags & kScaleSegmentRandom) == 0) {
            EXPECT_EQ(s.key, 99u) << "a segment that is not random changed";
            EXPECT_EQ(s.scale, 99u);
            continue;
        }
        EXPECT_LT(s.key, 12u) << "a random key outside 0..11";
        EXPECT_LT(s.scale, 18u) << "a random scale outside 0..17";
        // Segment 0 starts at an even bar line and is therefore random itself, which makes it a
        // fair reference for the other draws.
        someDiffer = someDiffer || s.key != Segment(0).key || s.scale != Segment(0).scale;
    }
    EXPECT_TRUE(someDiffer) << "every random segment drew the same key and scale";
    EXPECT_TRUE(images.Dropped().empty()) << "the note images were cleared off the notes pass";
    EXPECT_TRUE(StandInNoteImages::DeferredClearTaken())
        << "changed random segments must clear the note images, deferred";

    const uint32_t key0 = Segment(0).key, scale0 = Segment(0).scale;
    // Repeats the seed with the same segments in the same order, so the sequence of draws is the
    // same. Called from this thread, the change takes effect without a drain.
    std::srand(12345);
    RandomizeScales(-1);
    EXPECT_EQ(Segment(0).key, key0) << "the same seed must draw the same keys";
    EXPECT_EQ(Segment(0).scale, scale0);
}

TEST_F(ScaleCommands, OnlyARandomSegmentInsideTheRangeLeftToPlayForcesARerender) {
    SetBars(2.0f, 10);  // bar lines at 2, 4, ... 20 s
    struct Row {
        const char* name;
        int16_t randomBar;  // the random segment's bar line; the next segment starts two bar lines later
        bool rerender;
    };
    // The Fep's range is [8, 12] s.
    const Row kRows[] = {{"before the range", 0, false}, {"inside the range", 3, true}, {"after the range", 6, false}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        DLTrack& record = DLTracks[track];
        // Removes the previous row's segments by hand, lists included. These segments have none,
        // and free accepts a null pointer. Zeroing the slot leaves no stale pointer behind.
        while (record.scaleSegmentCount > 0) {
            std::free(record.tables->scaleSegments[--record.scaleSegmentCount].layers);
            record.tables->scaleSegments[record.scaleSegmentCount] = {};
        }
        AppendSegment(row.randomBar, {}, kScaleSegmentRandom);
        // Ends the random segment two bar lines on. The three rows then cover 2 to 6 s, 8 to 12 s
        // and 14 to 18 s, against a range of 8 to 12 s.
        AppendSegment(static_cast<int16_t>(row.randomBar + 2), {});
        FepListEntries[CurrentFep].selStart = 8.0f;
        FepListEntries[CurrentFep].selEnd = 12.0f;
        // Assigned afresh for each row, so a re-render flag raised by one row cannot pass for the
        // result of the next.
        PlaybackLoop = PlaybackLoopState{1, track, 8.0f, 12.0f, 0};
        RandomizeScales(-1);
        EXPECT_EQ(PlaybackLoop.rerender != 0, row.rerender) << "the loop's re-render flag was decided wrongly";
        EXPECT_LT(Segment(0).key, 12u) << "the random segment did not change";
    }
    // The loop state is global, so it is put back to its defaults for the tests that follow.
    PlaybackLoop = PlaybackLoopState{};
}
