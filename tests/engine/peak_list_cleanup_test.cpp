// The last clean-up of the peak lists: strongest first with equal levels kept in order, a peak closer
// than 7.0 Hz to a stronger one deleted, the per-frame hum level of peaks near 50 and 60 Hz under the
// hum ceiling, a steady hum found only when its level centre lies in the middle 30 % of the block, and
// its removal deleting hum peaks left below 62.
#include <gtest/gtest.h>

#include <vector>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "engine/analysis/amplitude_sums.h"
#include "engine/analysis/hum_removal.h"
#include "engine/analysis/peak_cleanup.h"
#include "peak_rows_fixture.h"

namespace {

std::vector<DLSpectralPeak> List(const std::vector<std::pair<float, float>>& peaks) {
    std::vector<DLSpectralPeak> list(peaks.size() + 1, DLSpectralPeak{});
    for (size_t i = 0; i < peaks.size(); ++i) {
        list[i].frequency = peaks[i].first;
        list[i].level = peaks[i].second;
    }
    list.back().frequency = -1.0f;  // sentinel past the list
    return list;
}

TEST(PeakListCleanup, StrongestFirstAndNoTwoPeaksWithin7Hz) {
    struct Row {
        const char* name;
        std::vector<std::pair<float, float>> in;
        std::vector<float> frequencies;  // the list kept, in order
    };
    const Row rows[] = {
        {"6.9 Hz apart: the weaker goes", {{500.0f, 100.0f}, {506.9f, 300.0f}}, {506.9f}},
        {"7.0 Hz apart: both stay", {{500.0f, 100.0f}, {507.0f, 300.0f}}, {507.0f, 500.0f}},
        {"equal levels keep their order",
         {{800.0f, 50.0f}, {300.0f, 50.0f}, {600.0f, 90.0f}},
         {600.0f, 800.0f, 300.0f}},
        {"a chain: only the strongest of each cluster",
         {{100.0f, 10.0f}, {105.0f, 30.0f}, {110.0f, 20.0f}, {200.0f, 5.0f}},
         {105.0f, 200.0f}},
        {"one peak", {{440.0f, 1.0f}}, {440.0f}},
        {"none", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<DLSpectralPeak> list = List(row.in);
        uint16_t count = static_cast<uint16_t>(row.in.size());
        DLOrderAndDeduplicatePeaks(list.data(), &count);
        ASSERT_EQ(count, row.frequencies.size()) << "the wrong number of peaks was kept";
        for (size_t i = 0; i < count; ++i) EXPECT_FLOAT_EQ(list[i].frequency, row.frequencies[i]) << "entry " << i;
        EXPECT_EQ(list.back().frequency, -1.0f) << "the clean-up wrote past the list";
    }
}

TEST(PeakListCleanup, TheFrameHumLevelCountsPeaksNearMainsUnderTheCeiling) {
    const float ceiling = DLHumCeiling();
    EXPECT_FLOAT_EQ(ceiling, DLCompressAmplitude(128.0f) * 0.5f) << "the hum ceiling is not half the level of 128";
    struct Row {
        const char* name;
        std::vector<std::pair<float, float>> peaks;
        float hum;
    };
    const Row rows[] = {
        {"near 50 Hz", {{52.0f, 300.0f}}, 300.0f},
        {"5 Hz off is not near", {{45.0f, 300.0f}, {55.0f, 300.0f}}, 0.0f},
        {"near 60 Hz, the loudest counts", {{64.9f, 200.0f}, {50.5f, 150.0f}}, 200.0f},
        {"at the ceiling it is no hum", {{50.0f, ceiling}, {60.0f, 100.0f}}, 100.0f},
        {"no peaks", {}, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<DLSpectralPeak> list = List(row.peaks);
        EXPECT_FLOAT_EQ(DLFrameHumLevel(list.data(), static_cast<uint32_t>(row.peaks.size())), row.hum)
            << "wrong hum level";
    }
}

TEST(PeakListCleanup, OnlyHumCentredInTheMiddle30PercentIsSteady) {
    struct Row {
        const char* name;
        std::vector<float> hum;
        float steady;
    };
    const Row rows[] = {
        // Centre 4.5 of 10 frames; sorted high to low, entry 5 is 100.
        {"even hum", {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, 100.0f * 1.414214f},
        {"louder late, centre still inside", {10, 10, 10, 10, 10, 200, 200, 10, 10, 10}, 10.0f * 1.414214f},
        {"only early", {300, 300, 300, 0, 0, 0, 0, 0, 0, 0}, 0.0f},
        {"only late", {0, 0, 0, 0, 0, 0, 0, 300, 300, 300}, 0.0f},
        // Centre 3.5 is exactly 0.35 x 10: not inside.
        {"centre on the edge", {0, 0, 0, 100, 100, 0, 0, 0, 0, 0}, 0.0f},
        {"no hum", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<float> hum = row.hum;
        EXPECT_FLOAT_EQ(DLSteadyHumLevel(hum.data(), static_cast<uint32_t>(hum.size())), row.steady)
            << "the steady hum level is wrong";
    }
}

TEST(PeakListCleanup, HumRemovalDeletesHumPeaksLeftBelow62) {
    PeakRows rows;
    const float hum = 400.0f;
    const float loud = DLAddAmplitude(hum, 500.0f);
    rows.Add(12, 50.0f, loud);        // keeps 500 after the hum is taken
    rows.Add(12, 440.0f, 300.0f);     // no hum: untouched
    rows.Add(13, 59.0f, hum);         // the hum alone: deleted
    rows.Add(13, 61.0f, DLAddAmplitude(hum, 61.0f));  // below 62 once the hum is out: deleted
    rows.Add(13, 880.0f, 100.0f);
    DLRemoveHum(rows.state(), PeakRows::kFirst, rows.End(), hum);
    const std::vector<DLSpectralPeak> first = rows.Peaks(12);
    ASSERT_EQ(first.size(), 2u) << "a peak above 62 was deleted";
    EXPECT_NEAR(first[0].level, 500.0f, 0.5f) << "the hum was not taken from the hum peak";
    EXPECT_FLOAT_EQ(first[1].level, 300.0f) << "a peak away from the mains was changed";
    const std::vector<DLSpectralPeak> second = rows.Peaks(13);
    ASSERT_EQ(second.size(), 1u) << "hum peaks left below 62 were kept";
    EXPECT_FLOAT_EQ(second[0].frequency, 880.0f) << "the wrong peak survived";
}

}  // namespace
