// The block hand-over between analysis workers: blocks of one section started on their own threads in
// scrambled order still receive their predecessor's band history and carried regions, seam peaks,
// note window and open tracks; other sections never match; freeing takes only the predecessor; a
// record made again from a freed one's room hands out only what its new block published, and empty
// seam peaks and note window where that block published none; open tracks of growing size arrive whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_handover.h"
#include "engine/analysis/block_state.h"
#include "engine/segmentation/event_regions.h"
#include "platform/task.h"

namespace {

constexpr uint32_t kHistory = 4;
constexpr uint32_t kLookahead = 2;
constexpr uint32_t kBlock = 8;
constexpr uint32_t kFirst = 4;  // the block's first frame in its buffer
constexpr uint32_t kSlots = kHistory + kBlock + kLookahead;
constexpr uint32_t kStoreFrames = kBlock + kLookahead;

// One block of a section: a worker state with its own ring, peak store and open tracks.
struct TestBlock {
    DLBlockState state{};
    std::vector<DLBandRecord> ring = std::vector<DLBandRecord>(static_cast<size_t>(kSlots) * kMaxFrameBandRecords);
    std::vector<uint16_t> ringCounts = std::vector<uint16_t>(kSlots, 0);
    std::vector<DLSpectralPeak> peaks = std::vector<DLSpectralPeak>(static_cast<size_t>(kStoreFrames) * kMaxFramePeaks);
    std::vector<uint16_t> peakCounts = std::vector<uint16_t>(kStoreFrames, 0);
    std::vector<DLPartialTrack> tracks;
    std::vector<std::vector<DLPartialPoint>> points;

    TestBlock(uint32_t index, uint32_t sectionFirst, uint32_t sectionKey) {
        state.run.blockFrames = kBlock;  // the block size of the section's run
        state.firstFrame = kFirst;
        state.endFrame = kFirst + kBlock;
        state.bandRecords = ring.data();
        state.bandRecordCounts = ringCounts.data();
        state.bandRingSlots = kSlots;
        Bind(index, sectionFirst, sectionKey);
    }
    ~TestBlock() { DLHandoverUnbindWorker(&state); }
    void Bind(uint32_t index, uint32_t sectionFirst, uint32_t sectionKey) {
        DLHandoverWorkerFields fields{};
        fields.blockIndex = index;
        fields.sectionFirstBlock = sectionFirst;
        fields.sectionKey = sectionKey;
        fields.peaks = peaks.data();
        fields.peakCounts = peakCounts.data();
        fields.openTracks = tracks.data();
        fields.openTrackCount = static_cast<uint32_t>(tracks.size());
        fields.noteEntryBytes = sizeof(int64_t);
        DLHandoverBindWorker(&state, fields);
    }
    void AddTrack(int16_t start, uint16_t count, uint8_t flags, uint8_t pointFlags) {
        points.emplace_back(count);
        for (uint16_t i = 0; i < count; ++i) {
            points.back()[i].flags = pointFlags;
            points.back()[i].fundamental = static_cast<float>(1000 + start + i);  // its own frame number
        }
        DLPartialTrack t{};
        t.points = points.back().data();
        t.pointCount = count;
        t.startFrame = start;
        t.flags = flags;
        t.kind = 2;  // needs one counting point
        tracks.push_back(t);
    }
};

class HandoverSection : public ::testing::Test {
protected:
    void SetUp() override {
        savedTrack_ = DLTracks[0];
        savedHistory_ = DLHistoryFrames;
        savedLookahead_ = DLLookaheadFrames;
        savedBlock_ = DLBlockFrames;
        DLTracks[0] = DLTrack{};
        DLTracks[0].flags = kTrackSlotInUse;
        DLTracks[0].timeStep = 0.05;  // a note window of 4 entries
        DLTracks[0].frameSize = 512;
        DLTracks[0].sourceFormat.sampleRate = 44100;
        DLNumTracks = 1;
        DLCurrentTrack = 0;
        DLHistoryFrames = kHistory;
        DLLookaheadFrames = kLookahead;
        DLBlockFrames = kBlock;
    }
    void TearDown() override {
        DLHandoverFree(nullptr);
        DLTracks[0] = savedTrack_;
        DLNumTracks = 0;
        DLCurrentTrack = -1;
        DLHistoryFrames = savedHistory_;
        DLLookaheadFrames = savedLookahead_;
        DLBlockFrames = savedBlock_;
    }

private:
    DLTrack savedTrack_{};
    uint32_t savedHistory_ = 0, savedLookahead_ = 0, savedBlock_ = 0;
};

// What one block received from its predecessor.
struct Received {
    int32_t historyEnd = -1;
    std::vector<float> historyFrequencies;
    uint32_t carriedId = 0;
    int32_t peaksEnd = -1;
    uint32_t firstPeakCount = 99;
    float firstPeakFrequency = 0.0f;
    float copiedPeakFrequency = 0.0f;
    std::vector<int64_t> window;
    uint32_t windowCount = 0;
    std::vector<DLPartialTrack> tracks;
    std::vector<float> firstPointFundamentals;
};

// The life of block n: publish as the default path does, taking each stage from the predecessor.
void RunBlock(TestBlock* block, uint32_t n, Received* got) {
    ASSERT_TRUE(DLHandoverCreate(&block->state)) << "block " << n << " could not make its record";
    DLBlockState* w = &block->state;
    // Its own band history: frames end - history .. end - 1 sit in slots 8..11.
    for (uint32_t slot = kBlock; slot < kBlock + kHistory; ++slot) {
        block->ringCounts[slot] = 1;
        block->ring[static_cast<size_t>(slot) * kMaxFrameBandRecords].frequency = static_cast<float>(100 * n + slot);
    }
    // Seam peaks of frames 10..12 (store slots 6..8), one each.
    for (uint32_t slot = 6; slot <= 8; ++slot) {
        block->peakCounts[slot] = 1;
        block->peaks[static_cast<size_t>(slot) * kMaxFramePeaks].frequency = static_cast<float>(100 * n + slot);
    }
    DLSegRegion* carried = nullptr;
    uint32_t carriedCount = 0;
    got->historyEnd = DLHandoverGetBandHistory(w, &carried, &carriedCount);
    for (uint32_t slot = 0; slot < kHistory; ++slot) {
        got->historyFrequencies.push_back(block->ringCounts[slot] == 1
                                              ? block->ring[static_cast<size_t>(slot) * kMaxFrameBandRecords].frequency
                                              : -1.0f);
    }
    if (carriedCount == 1) got->carriedId = carried[0].regionId;
    DLSegRegion* mine = new DLSegRegion[1]();
    mine[0].regionId = 500 + n;
    mine[0].endProfile = new float[3]();
    DLHandoverPutBandHistory(w, w->endFrame, mine, 1);

    DLSpectralPeak* firstPeaks = nullptr;
    uint32_t firstCount = 0;
    got->peaksEnd = DLHandoverGetPeakFrames(w, &firstPeaks, &firstCount);
    got->firstPeakCount = firstCount;
    if (firstCount > 0) got->firstPeakFrequency = firstPeaks[0].frequency;
    if (block->peakCounts[0] == 1) got->copiedPeakFrequency = block->peaks[0].frequency;
    // Restore the seam peaks the get overwrote, then publish frames 10..12.
    for (uint32_t slot = 6; slot <= 8; ++slot) {
        block->peakCounts[slot] = 1;
        block->peaks[static_cast<size_t>(slot) * kMaxFramePeaks].frequency = static_cast<float>(100 * n + slot);
    }
    DLHandoverPutPeakFrames(w, 10, 13);

    void* window = nullptr;
    uint32_t windowCount = 0;
    DLHandoverGetNoteWindow(w, &window, &windowCount);
    got->windowCount = windowCount;
    if (window != nullptr) {
        const int64_t* entries = static_cast<const int64_t*>(window);
        got->window.assign(entries, entries + windowCount);
    }
    std::vector<int64_t> own = {10 * n + 1, 10 * n + 2, 10 * n + 3, 10 * n + 4};
    DLHandoverPutNoteWindow(w, own.data(), static_cast<uint32_t>(own.size()));

    DLPartialTrack* tracks = nullptr;
    uint32_t trackCount = 0;
    DLHandoverGetOpenTracks(w, &tracks, &trackCount);
    for (uint32_t i = 0; i < trackCount; ++i) {
        got->tracks.push_back(tracks[i]);
        got->firstPointFundamentals.push_back(tracks[i].points[0].fundamental);
    }
    DLHandoverPutOpenTracks(w);
}

TEST_F(HandoverSection, BlocksStartedInScrambledOrderReceiveTheirPredecessorsState) {
    TestBlock b0(10, 10, 7), b1(11, 10, 7), b2(12, 10, 7);
    for (TestBlock* b : {&b0, &b1, &b2}) {
        b->AddTrack(2, 10, 0, 0);                  // begun before frame 8: re-based, first frame 0
        b->AddTrack(9, 5, 0, 0);                   // re-based to first frame 1
        b->AddTrack(3, 9, kTrackClosed, 0);        // closed
        b->AddTrack(2, 3, 0, 0);                   // ends before the block's middle
        b->AddTrack(12, 4, 0, 0);                  // starts at the end frame
        b->AddTrack(5, 6, 0, kPointInterpolated);  // no counting point: too short
        b->Bind(10 + static_cast<uint32_t>(b == &b1) + 2 * static_cast<uint32_t>(b == &b2), 10, 7);
    }
    Received got[3];
    std::thread t2(RunBlock, &b2, 2u, &got[2]);
    SleepMs(40);
    std::thread t1(RunBlock, &b1, 1u, &got[1]);
    SleepMs(40);
    std::thread t0(RunBlock, &b0, 0u, &got[0]);
    t0.join();
    t1.join();
    t2.join();

    EXPECT_EQ(got[0].historyEnd, static_cast<int32_t>(kFirst)) << "the first block takes no history";
    EXPECT_EQ(got[0].peaksEnd, static_cast<int32_t>(kFirst)) << "the first block takes no peaks";
    EXPECT_EQ(got[0].windowCount, 0u) << "the first block takes no note window";
    EXPECT_TRUE(got[0].tracks.empty()) << "the first block takes no open tracks";
    for (uint32_t n = 1; n < 3; ++n) {
        SCOPED_TRACE(n);
        const Received& g = got[n];
        EXPECT_EQ(g.historyEnd, static_cast<int32_t>(kFirst)) << "history covers the look-back frames only";
        for (uint32_t i = 0; i < kHistory; ++i) {
            EXPECT_EQ(g.historyFrequencies[i], static_cast<float>(100 * (n - 1) + kBlock + i))
                << "look-back slot " << i << " holds the predecessor's last frames";
        }
        EXPECT_EQ(g.carriedId, 500 + n - 1) << "the predecessor's carried region is lent";
        EXPECT_EQ(g.peaksEnd, static_cast<int32_t>(kFirst + 3 - 1)) << "three seam frames were published";
        EXPECT_EQ(g.firstPeakCount, 1u) << "frame 0 of the seam is lent";
        EXPECT_EQ(g.firstPeakFrequency, static_cast<float>(100 * (n - 1) + 6));
        EXPECT_EQ(g.copiedPeakFrequency, static_cast<float>(100 * (n - 1) + 7)) << "seam frame 1 lands in slot 0";
        const std::vector<int64_t> window = {10 * (n - 1) + 3, 10 * (n - 1) + 4, 0, 0};
        EXPECT_EQ(g.window, window) << "the note window arrives slid by the look-ahead";
        ASSERT_EQ(g.tracks.size(), 2u) << "only the two qualifying open tracks are handed over";
        EXPECT_EQ(g.tracks[0].startFrame, 0) << "a track begun before the block span starts at frame 0";
        EXPECT_EQ(g.tracks[0].pointCount, 4u) << "its leading points are dropped";
        EXPECT_EQ(g.firstPointFundamentals[0], 1008.0f) << "the kept points start at frame 8";
        EXPECT_EQ(g.tracks[1].startFrame, 1) << "a later track is re-based by the block span";
        EXPECT_EQ(g.tracks[1].pointCount, 5u);
    }
}

TEST_F(HandoverSection, TheNoteWindowSurvivesAnEarlyEmptyPublication) {
    TestBlock a(0, 0, 3), b(1, 0, 3);
    ASSERT_TRUE(DLHandoverCreate(&a.state));
    DLHandoverPutNoteWindow(&a.state, nullptr, 0);  // the default path's early, empty stage 4
    std::vector<int64_t> own = {11, 12, 13, 14};
    DLHandoverPutNoteWindow(&a.state, own.data(), 4);
    void* window = nullptr;
    uint32_t count = 0;
    DLHandoverGetNoteWindow(&b.state, &window, &count);
    ASSERT_EQ(count, 4u) << "the successor receives the whole window";
    ASSERT_NE(window, nullptr);
    const int64_t* entries = static_cast<const int64_t*>(window);
    EXPECT_EQ(entries[0], 13) << "the later real publication is copied, not an all-zero window";
    EXPECT_EQ(entries[1], 14);
    EXPECT_EQ(entries[2], 0) << "entries slid in from past the window are zero";
}

TEST_F(HandoverSection, AnEmptySeamHandsOutAnEmptyFrameBeforeTheBlock) {
    TestBlock a(0, 0, 3), b(1, 0, 3);
    ASSERT_TRUE(DLHandoverCreate(&a.state));
    DLHandoverPutPeakFrames(&a.state, 12, 12);
    DLSpectralPeak* first = nullptr;
    uint32_t count = 5;
    EXPECT_EQ(DLHandoverGetPeakFrames(&b.state, &first, &count), static_cast<int32_t>(kFirst) - 1)
        << "an empty stage 3 stands for the frame before the successor's first";
    EXPECT_EQ(count, 0u) << "the lent frame is empty";
}

TEST_F(HandoverSection, OtherSectionsNeverMatchAndFreeingTakesOnlyThePredecessor) {
    TestBlock other(10, 10, 8), a(10, 10, 7), b(11, 10, 7), c(12, 10, 7);
    for (TestBlock* t : {&other, &a, &b, &c}) ASSERT_TRUE(DLHandoverCreate(&t->state));
    DLHandoverPutOpenTracks(&other.state);

    std::atomic<bool> done{false};
    std::thread waiter([&] {
        DLPartialTrack* tracks = nullptr;
        uint32_t count = 0;
        DLHandoverGetOpenTracks(&b.state, &tracks, &count);
        done = true;
    });
    SleepMs(120);
    EXPECT_FALSE(done.load()) << "a block of another section must not count as the predecessor";
    DLHandoverPutOpenTracks(&a.state);
    waiter.join();
    EXPECT_TRUE(done.load());

    DLHandoverFree(&a.state);
    EXPECT_EQ(DLHandoverRecordCount(), 4u) << "the first block of a section frees nothing";
    DLHandoverFree(&c.state);
    EXPECT_EQ(DLHandoverRecordCount(), 3u) << "one record, the predecessor's, is freed";
    EXPECT_EQ(DLHandoverStage(&b.state), 0u) << "the predecessor's record is gone";
    EXPECT_EQ(DLHandoverStage(&a.state), 6u) << "the record before it is kept";
    EXPECT_EQ(DLHandoverStage(&other.state), 6u) << "another section's record is kept";
}

TEST_F(HandoverSection, ARecordMadeAgainAfterItsBlockWasFreedHandsOutOnlyTheNewBlocksState) {
    TestBlock a(0, 0, 3), b(1, 0, 3);
    a.AddTrack(9, 5, 0, 0);
    a.Bind(0, 0, 3);
    ASSERT_TRUE(DLHandoverCreate(&a.state));
    std::vector<int64_t> own = {11, 12, 13, 14};
    DLHandoverPutNoteWindow(&a.state, own.data(), 4);
    for (uint32_t slot = 6; slot <= 8; ++slot) a.peakCounts[slot] = 1;
    DLHandoverPutPeakFrames(&a.state, 10, 13);
    DLHandoverPutOpenTracks(&a.state);
    DLHandoverFree(&b.state);
    ASSERT_EQ(DLHandoverRecordCount(), 0u) << "the predecessor's record is freed";

    // The next block's record (another section) is made from the freed one's room.
    TestBlock c(0, 0, 4), d(1, 0, 4);
    c.AddTrack(2, 10, 0, 0);
    c.AddTrack(9, 5, 0, 0);
    c.AddTrack(10, 3, 0, 0);
    c.Bind(0, 0, 4);
    ASSERT_TRUE(DLHandoverCreate(&c.state));
    DLHandoverPutNoteWindow(&c.state, nullptr, 4);  // a window of 4 entries, nothing to copy
    DLHandoverPutPeakFrames(&c.state, 12, 12);
    DLHandoverPutOpenTracks(&c.state);

    void* window = nullptr;
    uint32_t count = 0;
    DLHandoverGetNoteWindow(&d.state, &window, &count);
    ASSERT_EQ(count, 4u);
    ASSERT_NE(window, nullptr);
    const int64_t* entries = static_cast<const int64_t*>(window);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(entries[i], 0) << "entry " << i << " is empty, not the freed block's";
    DLSpectralPeak* first = nullptr;
    uint32_t firstCount = 5;
    EXPECT_EQ(DLHandoverGetPeakFrames(&d.state, &first, &firstCount), static_cast<int32_t>(kFirst) - 1);
    EXPECT_EQ(firstCount, 0u) << "no seam peak of the freed block is lent";
    DLPartialTrack* tracks = nullptr;
    uint32_t trackCount = 0;
    DLHandoverGetOpenTracks(&d.state, &tracks, &trackCount);
    ASSERT_EQ(trackCount, 3u) << "all three open tracks, more than the freed record held";
    const float firstPoints[3] = {1008.0f, 1009.0f, 1010.0f};
    const uint16_t pointCounts[3] = {4, 5, 3};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tracks[i].pointCount, pointCounts[i]) << "track " << i;
        EXPECT_EQ(tracks[i].points[0].fundamental, firstPoints[i]) << "track " << i;
        EXPECT_EQ(tracks[i].points[tracks[i].pointCount - 1].fundamental, firstPoints[i] + tracks[i].pointCount - 1)
            << "track " << i << " keeps its own last point";
    }
}

TEST_F(HandoverSection, ABlockThatSkipsItsPeaksAndWindowHandsOutEmptyOnesFromAReusedRecord) {
    TestBlock a(0, 0, 3), b(1, 0, 3);
    ASSERT_TRUE(DLHandoverCreate(&a.state));
    std::vector<int64_t> own = {11, 12, 13, 14};
    DLHandoverPutNoteWindow(&a.state, own.data(), 4);
    for (uint32_t slot = 6; slot <= 8; ++slot) a.peakCounts[slot] = 1;
    DLHandoverPutPeakFrames(&a.state, 10, 13);
    DLHandoverFree(&b.state);

    // Its successor's record comes from the freed one; that block publishes its open tracks only.
    TestBlock c(0, 0, 4), d(1, 0, 4);
    ASSERT_TRUE(DLHandoverCreate(&c.state));
    DLHandoverPutOpenTracks(&c.state);
    DLSpectralPeak* first = nullptr;
    uint32_t firstCount = 5;
    DLHandoverGetPeakFrames(&d.state, &first, &firstCount);
    EXPECT_EQ(firstCount, 0u) << "no seam peak is lent";
    void* window = nullptr;
    uint32_t count = 0;
    DLHandoverGetNoteWindow(&d.state, &window, &count);
    ASSERT_EQ(count, 4u) << "an unpublished window still has its M entries";
    ASSERT_NE(window, nullptr);
    const int64_t* entries = static_cast<const int64_t*>(window);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(entries[i], 0) << "entry " << i;
}

// The peaks stage's own hand-on of the segment history is kept, not published: a successor waiting for
// the seam peaks is not let through by it, and it receives the segmentation's later history or, when
// the block publishes none, the kept one once the block has published its open tracks.
TEST_F(HandoverSection, AKeptSegmentHistoryLetsNoSuccessorAheadOfThePeaks) {
    struct Case {
        bool segmentationPublishes;
        uint32_t expectedRegion;
    };
    const Case cases[] = {{true, 42}, {false, 41}};
    uint32_t key = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segmentationPublishes ? "the segmentation publishes its own" : "kept history only");
        TestBlock a(0, 0, key), b(1, 0, key);
        ++key;
        ASSERT_TRUE(DLHandoverCreate(&a.state));
        auto region = [](uint32_t id) {
            DLSegRegion* r = new DLSegRegion[1]();
            r[0].regionId = id;
            r[0].endProfile = new float[3]();
            return r;
        };
        DLHandoverKeepSegmentHistory(&a.state, a.state.endFrame, region(41), 1);
        EXPECT_EQ(DLHandoverStage(&a.state), 0u) << "keeping the history published a stage";

        std::atomic<bool> done{false};
        uint32_t firstCount = 0;
        std::thread successor([&] {
            DLSpectralPeak* first = nullptr;
            DLHandoverGetPeakFrames(&b.state, &first, &firstCount);
            done = true;
        });
        SleepMs(40);
        EXPECT_FALSE(done.load()) << "the successor took the seam peaks before they were published";
        for (uint32_t slot = 6; slot <= 8; ++slot) a.peakCounts[slot] = 1;
        DLHandoverPutPeakFrames(&a.state, 10, 13);
        successor.join();
        EXPECT_EQ(firstCount, 1u) << "the published seam peak is lent";

        if (c.segmentationPublishes) DLHandoverPutSegmentHistory(&a.state, a.state.endFrame, region(42), 1);
        DLHandoverPutOpenTracks(&a.state);
        EXPECT_EQ(DLHandoverStage(&a.state), 6u);
        DLSegRegion* carried = nullptr;
        uint32_t carriedCount = 0;
        DLHandoverGetSegmentHistory(&b.state, &carried, &carriedCount);
        ASSERT_EQ(carriedCount, 1u);
        EXPECT_EQ(carried[0].regionId, c.expectedRegion);
    }
}

// A section's blocks hand on open tracks of very different sizes in turn, so the records' point
// buffers grow past what earlier blocks wrote (and are passed along from record to record): every
// successor still receives each kept track with all its points, in order, and none of another track's.
TEST_F(HandoverSection, OpenTracksOfGrowingSizeArriveWithAllTheirPoints) {
    struct Row {
        uint32_t tracks;
        uint16_t points;  // each track's points; track t starts at frame t % 8
    };
    const Row rows[] = {{3, 20}, {40, 200}, {2, 9}, {90, 1200}, {5, 40}, {120, 1500}};
    constexpr uint32_t kFirstBlock = 20;
    std::vector<std::unique_ptr<TestBlock>> blocks;
    for (uint32_t b = 0; b < std::size(rows); ++b) {
        SCOPED_TRACE(testing::Message() << "block " << b);
        blocks.push_back(std::make_unique<TestBlock>(kFirstBlock + b, kFirstBlock, 9));
        TestBlock& block = *blocks.back();
        for (uint32_t t = 0; t < rows[b].tracks; ++t) {
            block.AddTrack(static_cast<int16_t>(t % 8), rows[b].points, 0, 0);
            for (DLPartialPoint& point : block.points.back()) point.strength = static_cast<float>(1000 * b + t);
        }
        block.Bind(kFirstBlock + b, kFirstBlock, 9);
        ASSERT_TRUE(DLHandoverCreate(&block.state));
        DLPartialTrack* tracks = nullptr;
        uint32_t count = 0;
        DLHandoverGetOpenTracks(&block.state, &tracks, &count);
        if (b > 0) {
            // Every track of the predecessor reaches past the middle frame: all are kept, their points
            // from frame 8 (re-based to frame 0) on.
            ASSERT_EQ(count, rows[b - 1].tracks) << "open tracks were lost";
            for (uint32_t t = 0; t < count; ++t) {
                const uint32_t start = t % 8;
                ASSERT_EQ(tracks[t].startFrame, 0) << "track " << t;
                ASSERT_EQ(tracks[t].pointCount, rows[b - 1].points - (kBlock - start)) << "track " << t;
                for (uint32_t i = 0; i < tracks[t].pointCount; ++i) {
                    ASSERT_EQ(tracks[t].points[i].strength, static_cast<float>(1000 * (b - 1) + t))
                        << "point " << i << " of track " << t << " is another track's";
                    ASSERT_EQ(tracks[t].points[i].fundamental, static_cast<float>(1000 + kBlock + i))
                        << "point " << i << " of track " << t << " is out of order";
                }
            }
        }
        DLHandoverPutOpenTracks(&block.state);
        // The predecessor's record is freed once the block is done with it, as the store does.
        DLHandoverFree(&block.state);
    }
}

}  // namespace
