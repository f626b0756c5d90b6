// The playback mix list: meter bands at their edges, the loudest-first order by adjacent swaps (up to
// 256 records) and by the quicksort (more) against a sorted reference, and collections of a small track:
// the notes sounding in a window listed with their peaks, an empty window leaving the meter alone, and
// a layer exactly at the loudness threshold taken while a quieter one is dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "document/notes/notes_in_start_order.h"
#include "document/render_cache_lock.h"
#include "mixer_fixture.h"
#include "platform/mutex.h"
#include "render/meter_bands.h"
#include "render/mix_list.h"

TEST(MixListMeterBands, EdgesFallInTheUpperBand) {
    struct Row { const char* name; float hz; uint32_t band; };
    const Row kRows[] = {{"below 40 Hz", 39.9f, 0},    {"40 Hz", 40.0f, 1},        {"60 Hz", 60.0f, 2},
                         {"99 Hz", 99.0f, 3},          {"100 Hz", 100.0f, 4},      {"999 Hz", 999.0f, 12},
                         {"1000 Hz", 1000.0f, 13},     {"9999 Hz", 9999.0f, 21},   {"10000 Hz", 10000.0f, 22},
                         {"12000 Hz", 12000.0f, 23},   {"21999 Hz", 21999.0f, 27}, {"22000 Hz", 22000.0f, 28},
                         {"far above", 90000.0f, 28}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FreqToMeterBand(row.hz), row.band) << "the frequency lands in the wrong meter bar";
    }
}

TEST(MixListOrder, LoudestFirstByEitherSortMatchesReference) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> peaks(0.0f, 30000.0f);
    for (uint32_t n : {0u, 1u, 2u, 255u, 256u, 257u, 3000u}) {
        SCOPED_TRACE(std::to_string(n) + " records");
        std::vector<MixRecord> records(n);
        for (uint32_t i = 0; i < n; ++i) {
            records[i] = MixRecord{};
            // Repeated peaks too, so equal keys are met.
            records[i].peak = i % 5 == 0 ? 100.0f : peaks(random);
            records[i].startSample = static_cast<int32_t>(i);
        }
        std::vector<float> expected;
        for (const MixRecord& record : records) expected.push_back(record.peak);
        std::sort(expected.begin(), expected.end(), std::greater<float>());
        MixListSort(records.data(), n);
        std::vector<float> got;
        std::vector<int32_t> ids;
        for (const MixRecord& record : records) {
            got.push_back(record.peak);
            ids.push_back(record.startSample);
        }
        EXPECT_EQ(got, expected) << "the mix list is not loudest first";
        std::sort(ids.begin(), ids.end());
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(ids[i], static_cast<int32_t>(i)) << "sorting lost or doubled a record";
    }
}

class MixListCollection : public MixerFixture {
protected:
    // Collects [s0, s1) of track 0 the way the mixer does, holding the render-cache lock.
    uint32_t Collect(int32_t s0, int32_t s1) {
        uint32_t noteCount = 0;
        uint32_t* indexes = NotesInStartOrder(0, true, true, nullptr, &noteCount);
        uint32_t count = 0;
        MutexGuard lock(&RenderCacheMutex);
        DLCollectMixList(0, indexes, noteCount, s0, s1, nullptr, MixListRecords(), &count, 1000);
        std::free(indexes);
        return count;
    }
};

TEST_F(MixListCollection, ListsTheSoundingNotesLoudestFirst) {
    SetLength(3.0f);
    AddSteadyNote(0.0f, 20, 440.0f, 500.0f);    // 0.0 .. 0.2 s
    AddSteadyNote(0.5f, 50, 660.0f, 9000.0f);   // 0.5 .. 1.0 s
    AddSteadyNote(0.6f, 50, 880.0f, 3000.0f);   // 0.6 .. 1.1 s
    AddSteadyNote(2.5f, 20, 990.0f, 7000.0f);   // after the window
    ASSERT_NE(MixListRecords(), nullptr) << "the mix list could not be made";

    const uint32_t count = Collect(48000 * 7 / 10, 48000 * 8 / 10);  // 0.7 .. 0.8 s
    ASSERT_EQ(count, 2u) << "the window should list the two notes sounding in it";
    const MixRecord* records = MixListRecords();
    EXPECT_FLOAT_EQ(records[0].peak, 9000.0f) << "the loudest layer is not listed first";
    EXPECT_FLOAT_EQ(records[1].peak, 3000.0f);
    EXPECT_EQ(records[0].samplesPerFrame, 480) << "10 ms frames are 480 samples at 48 kHz";
    EXPECT_EQ(records[0].startSample, static_cast<int32_t>(0.5 * 48000 + 0.5))
        << "a note's start sample is not its placement start";
    EXPECT_GT(SpectrumMeterLevels[FreqToMeterBand(660.0f)], 0.0f) << "the meter did not show the sounding notes";
    for (uint32_t i = 0; i < DLTracks[0].noteLists[0].count; ++i) {
        EXPECT_EQ(DLTracks[0].noteLists[0].notes[i].flags & kNoteInPlaybackWindow, 0u)
            << "a note kept the in-window mark after the collection";
    }
}

TEST_F(MixListCollection, EmptyWindowListsNothingAndLeavesTheMeter) {
    SetLength(3.0f);
    AddSteadyNote(0.0f, 20, 440.0f, 5000.0f);
    ASSERT_GT(Collect(0, 4800), 0u) << "the first window should sound";
    std::vector<float> before(SpectrumMeterLevels, SpectrumMeterLevels + kMeterBandCount);
    EXPECT_EQ(Collect(48000 * 2, 48000 * 2 + 4800), 0u) << "a window without notes listed something";
    EXPECT_EQ(std::vector<float>(SpectrumMeterLevels, SpectrumMeterLevels + kMeterBandCount), before)
        << "an empty window changed the meter";
}

TEST_F(MixListCollection, LayerAtTheThresholdIsTakenAndOneBelowDropped) {
    // A quiet mix has the threshold 1: a peak of 1 is taken, a peak of 0 is not.
    SetLength(1.0f);
    BodyPtr body = SteadyPartial(20, 440.0f, 1.0f, 0.0, 0.0);
    AddNote(std::move(body), 0.0f).part.volume = 0;
    EXPECT_EQ(Collect(0, 4800), 1u) << "a layer at the threshold was dropped";
    DLFlushDeferredNoteFrees();
    DLHarmonicData* h = DLTracks[0].noteLists[0].notes[0].part.body->harmonics[0];
    for (int32_t t = 0; t < 20; ++t) h->amplitude[t] = 0;
    EXPECT_EQ(Collect(0, 4800), 0u) << "a layer below the threshold was listed";
}
