// Band tracks tie each frame's band groups to band notes in progress: a percussive band group (kinds
// 16, 17, 18 and 64) continues a band note only when that note's track of the group's strongest band
// slot reached the frame before with exactly the group's frequency there; a frequency a hair away, or
// a one-frame gap, starts a new band note. Band records are built by hand in the worker's band-record
// ring on a prepared mono run with a one-band table.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "analysis_run_fixture.h"
#include "engine/analysis/band_tracks.h"
#include "engine/analysis/point_pools.h"
#include "engine/analysis/track_support.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/segmentation/band_records.h"

namespace {

constexpr uint8_t kLowHit = 16;  // a percussive kind, collected on channel 1
constexpr uint32_t kChannel = 1;
constexpr uint32_t kRegion = 7;

// A prepared run whose worker reads hand-made band records: one band of four 12 Hz slots from
// 100 Hz, and an empty record ring (every frame of the block and its look-back) to fill.
class BandTrackContinuation : public ::testing::Test {
protected:
    void SetUp() override {
        savedTable_ = DLBandTable;
        DLBandTable = {};
        DLBandTable.binWidth = 12.0f;
        DLBandTable.entries[0] = {192, 100.0f, 148.0f, 4.0f};
        DLBlockState* s = run_.state();
        s->run.voices = 4;
        savedRecords_ = s->bandRecords;
        savedCounts_ = s->bandRecordCounts;
        savedSlots_ = s->bandRingSlots;
        const uint32_t slots = DLHistoryFrames + static_cast<uint32_t>(s->endFrame - static_cast<int32_t>(s->firstFrame));
        records_.assign(static_cast<size_t>(slots) * kMaxFrameBandRecords, DLBandRecord{});
        counts_.assign(slots, 0);
        s->bandRecords = records_.data();
        s->bandRecordCounts = counts_.data();
        s->bandRingSlots = slots;
    }
    void TearDown() override {
        DLBlockState* s = run_.state();
        s->bandRecords = savedRecords_;
        s->bandRecordCounts = savedCounts_;
        s->bandRingSlots = savedSlots_;
        DLBandTable = savedTable_;
    }

    int32_t First() { return static_cast<int32_t>(run_.state()->firstFrame); }

    // One voiced low-hit record of the region at f Hz in the given frame.
    void Hit(int32_t frame, float f) {
        uint32_t count = 0;
        DLBandRecord* row = DLBandRingFrame(run_.state(), frame, &count);
        ASSERT_NE(row, nullptr) << "the frame lies outside the record ring";
        const int32_t slot = DLBandRingSlot(run_.state(), frame);
        DLBandRecord& r = row[counts_[slot]++];
        r = DLBandRecord{};
        r.frequency = f;
        r.tag[kChannel] = kLowHit;
        r.regionId[kChannel] = kRegion;
        r.layers[0][1] = 500.0f;
        r.layers[kChannel][2] = 0.9f;  // voiced
        r.layers[kChannel][3] = 0.9f;
        r.layers[0][kBandColumnLeft] = 500.0f;
    }

    // The distinct band notes (group ids) of the live low-hit tracks.
    std::set<int32_t> BandNotes() {
        std::set<int32_t> ids;
        const DLBlockState* s = run_.state();
        for (uint32_t t = 0; t < s->trackCount; ++t) {
            const DLPartialTrack& track = s->tracks[t];
            if ((track.flags & kTrackClosed) != 0 || track.kind != kLowHit) continue;
            ids.insert(track.groupId);
        }
        return ids;
    }

    AnalysisRun run_{44100};
    std::vector<DLBandRecord> records_;
    std::vector<uint16_t> counts_;
    DLBandRecord* savedRecords_ = nullptr;
    uint16_t* savedCounts_ = nullptr;
    uint32_t savedSlots_ = 0;
    DLBandTableRecord savedTable_{};
};

struct ContinuationRow {
    const char* name;
    int32_t secondFrame;   // frames after the first hit
    float secondHz;        // the second hit's frequency (the first is at 124 Hz, band slot 3)
    size_t notes;          // band notes expected
};

TEST_F(BandTrackContinuation, APercussiveBandNoteContinuesOnlyOnTheExactFrequency) {
    const ContinuationRow kRows[] = {
        {"next frame, same frequency", 1, 124.0f, 1},
        {"next frame, 0.01 Hz higher", 1, 124.01f, 2},
        {"next frame, 0.01 Hz lower", 1, 123.99f, 2},
        {"one frame missing between, same frequency", 2, 124.0f, 2},
    };
    for (const ContinuationRow& row : kRows) {
        SCOPED_TRACE(row.name);
        std::fill(records_.begin(), records_.end(), DLBandRecord{});
        std::fill(counts_.begin(), counts_.end(), 0);
        DLBlockState* s = run_.state();
        for (uint32_t t = 0; t < s->trackCount; ++t) {
            if ((s->tracks[t].flags & kTrackClosed) == 0) DLFreeTrack(s, &s->tracks[t]);
        }
        s->trackCount = 0;
        const int32_t at = First() + 3;
        Hit(at, 124.0f);
        Hit(at + row.secondFrame, row.secondHz);
        DLBuildBandTracks(s);
        EXPECT_EQ(BandNotes().size(), row.notes) << "the second hit was tied to the wrong band note";
    }
}

// The block's tracks from before a pass (here an earlier pass's band note, a harmonic track and a freed
// record ahead of it) are continued as a pass's own: a band note goes on over three passes of one
// frame each, taking the freed record, and the harmonic track is left alone.
TEST_F(BandTrackContinuation, ABandNoteFromAnEarlierPassContinuesAmongOtherTracks) {
    DLBlockState* s = run_.state();
    for (uint32_t t = 0; t < s->trackCount; ++t) {
        if ((s->tracks[t].flags & kTrackClosed) == 0) DLFreeTrack(s, &s->tracks[t]);
    }
    s->trackCount = 2;
    DLPartialTrack& harmonic = s->tracks[0];
    harmonic = DLPartialTrack{};
    harmonic.points = DLPoolAlloc(s, 0);
    ASSERT_NE(harmonic.points, nullptr);
    harmonic.kind = 1;
    harmonic.harmonicNumber = 3;
    harmonic.groupId = 4242;
    harmonic.startFrame = static_cast<int16_t>(First());
    DLClearTrackRecord(&s->tracks[1]);

    const int32_t at = First() + 3;
    for (int32_t pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        std::fill(records_.begin(), records_.end(), DLBandRecord{});
        std::fill(counts_.begin(), counts_.end(), 0);
        Hit(at + pass, 124.0f);
        DLBuildBandTracks(s);
        EXPECT_EQ(BandNotes().size(), 1u) << "the band note of the earlier pass was not continued";
    }
    EXPECT_EQ(s->tracks[1].kind, kLowHit) << "the freed record was not taken by the band note";
    EXPECT_EQ(s->tracks[0].kind, 1);
    EXPECT_EQ(s->tracks[0].groupId, 4242);
    EXPECT_EQ(s->tracks[0].pointCount, 0u) << "the harmonic track was written";
    uint32_t longest = 0;
    for (uint32_t t = 0; t < s->trackCount; ++t) {
        const DLPartialTrack& track = s->tracks[t];
        if ((track.flags & kTrackClosed) == 0 && track.kind == kLowHit) longest = std::max<uint32_t>(longest, track.pointCount);
    }
    EXPECT_EQ(longest, 3u) << "the band note does not reach over the three frames";
}

}  // namespace
