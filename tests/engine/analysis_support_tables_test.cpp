// Analysis support routines: minimum track lengths by mode and frequency (never 0), the unpitched
// band table and its look-ups, harmonic-number ranges (a round trip through DLHarmonicFrequency),
// match scores, closeness tests, the loudness and decay helpers, and the workers' large tables.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "analysis_run_fixture.h"
#include "engine/analysis/analysis_support.h"

namespace {

// A run record with a row's mode settings, also set in the mode views (which the note passes' form of
// the minimum length reads) and put back afterwards.
struct ModeSettings {
    // Sets the record and the globals to the same values, so both forms of a routine can be
    // compared on one row.
    ModeSettings(uint8_t low, uint16_t voices, uint8_t voice) {
        run.modeLow = modeLow = low;
        run.voices = polyphony = voices;
        run.modeVoice = modeVoice = voice;
    }
    // Puts the globals back to 0, not to what they held before, so the lifetimes of two of these
    // must not overlap.
    ~ModeSettings() {
        modeLow = 0;
        polyphony = 0;
        modeVoice = 0;
    }
    // Value-initialised, so the settings that the constructor doesn't set are zero.
    DLRunSettings run{};
};

}  // namespace

TEST(AnalysisSupport, MinimumTrackFramesByModeAndFrequency) {
    AnalysisRun run(44100);  // time step 0.01161 s
    struct Row {
        const char* name;
        uint8_t kind;
        float f;
        uint8_t low;
        uint16_t voices;
        uint8_t voice;
        uint32_t frames;
    };
    // The expected count is the span divided by the time step and rounded to nearest: 0.1 /
    // 0.01161 = 8.6 gives 9 and 0.06 / 0.01161 = 5.2 gives 5. Twenty periods count only between
    // the limits: at 250 Hz they last 0.08 s and give 7, while at 100 Hz they would last 0.2 s and
    // are held at 0.1 s. The last row sets all three modes and gets the low mode's 6, so that mode
    // is tested before the others.
    const Row rows[] = {
        {"other kind", 0, 100.0f, 0, 0, 0, 1},       {"100 Hz: 0.1 s", 1, 100.0f, 0, 0, 0, 9},
        {"500 Hz: 60 ms floor", 1, 500.0f, 0, 0, 0, 5}, {"250 Hz: twenty periods", 1, 250.0f, 0, 0, 0, 7},
        {"2000 Hz: 50 ms", 1, 2000.0f, 0, 0, 0, 4},  {"low mode below 50 Hz", 1, 40.0f, 1, 0, 0, 9},
        {"low mode above 50 Hz", 1, 100.0f, 1, 0, 0, 6}, {"one voice", 1, 100.0f, 0, 1, 0, 2},
        {"voice mode", 1, 2000.0f, 0, 0, 1, 9},      {"low mode first", 1, 2000.0f, 1, 1, 1, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ModeSettings modes(row.low, row.voices, row.voice);
        EXPECT_EQ(DLMinTrackFrames(modes.run, row.kind, -1, row.f), row.frames) << "minimum track length wrong";
        EXPECT_EQ(DLMinTrackFrames(row.kind, -1, row.f), row.frames) << "the views' minimum track length differs";
    }
    DLTracks[0].timeStep = 1.0;  // the longest steps round the shortest span to 0 frames
    // One voice has the shortest span, 2 frames at the normal step. With a step of 1 s it rounds
    // to 0, so the result must be raised to 1.
    ModeSettings modes(0, 1, 0);
    EXPECT_EQ(DLMinTrackFrames(modes.run, 1, -1, 100.0f), 1u) << "a minimum track length of 0 frames";
}

TEST(AnalysisSupport, TrackPointsThatCount) {
    DLPartialPoint points[4] = {};
    // Points 1 and 2 each carry one flag that excludes them, which leaves points 0 and 3 to count.
    points[1].flags = kPointInterpolated;
    points[2].flags = kPointLowContinuity;
    DLPartialTrack track{};
    track.points = points;
    track.pointCount = 4;
    EXPECT_EQ(DLTrackHasEnoughPoints(&track, 2), 1u) << "two counting points not found";
    EXPECT_EQ(DLTrackHasEnoughPoints(&track, 3), 0u) << "interpolated or low-continuity points counted";
    track.pointCount = 0;
    // Zero points would satisfy a demand for zero, so an empty track has to be refused before the
    // comparison.
    EXPECT_EQ(DLTrackHasEnoughPoints(&track, 0), 0u) << "a track without points has enough of them";
}

TEST(AnalysisSupport, UnpitchedBandTableAndLookUps) {
    AnalysisRun run(44100);
    const float width = DLBandTable.binWidth;
    ASSERT_NEAR(width, 44100.0f / 1024.0f, 1e-3) << "band table bin width wrong";
    const DLBandTableEntry* first = DLFindUnpitchedBand(192);
    ASSERT_NE(first, nullptr) << "entry 192 missing";
    EXPECT_NEAR(first->low, width / 2.0f, 1e-4) << "first entry does not start at half a bin width";
    EXPECT_EQ(first->binCount, 34.0f) << "first entry does not end near 1500 Hz";
    EXPECT_EQ(DLFindUnpitchedBand(193)->binCount, 40.0f) << "second entry does not end near 3200 Hz";
    uint32_t entries = 0;
    // An entry of kind 0 ends the table, so the walk needs no stored length.
    for (const DLBandTableEntry* e = DLBandTable.entries; e->kind != 0; ++e, ++entries) {
        SCOPED_TRACE(e->kind);
        EXPECT_EQ(e->kind, 192 + entries) << "entry ids are not consecutive";
        EXPECT_NEAR(e->high - e->low, e->binCount * width, 1e-2) << "bands are not one bin width wide";
        EXPECT_LE(e->binCount, 48.0f) << "entry holds more than 48 bands";
        if (entries > 0) {
            // Compared exactly: each low end must be the same float as the high end before it, so
            // no frequency falls between two entries.
            EXPECT_EQ(e->low, e[-1].high) << "entries do not rise without gaps";
        }
        EXPECT_LT(e->high, 20000.0f - width / 2.0f) << "bands reach 20 kHz";
    }
    EXPECT_GT(entries, 2u) << "table holds too few entries";
    EXPECT_EQ(DLFindUnpitchedBand(191), nullptr) << "an id below 192 was found";
    EXPECT_EQ(DLFindUnpitchedBand(192 + entries), nullptr) << "an id past the end was found";

    EXPECT_FLOAT_EQ(DLUnpitchedBandFrequency(192, 1), first->low) << "band 1 does not start at the entry's low end";
    // Bands are numbered from 1, so band 34 starts 33 widths above the low end: 21.5 + 33 x 43.07
    // = 1442.7 Hz. This leaves 0 free to mean no band.
    EXPECT_NEAR(DLUnpitchedBandFrequency(192, 34), first->low + 33 * width, 1e-2) << "band 34 wrong";
    EXPECT_EQ(DLUnpitchedBandFrequency(192, 35), 0.0f) << "a band past the entry has a frequency";
    EXPECT_EQ(DLUnpitchedBandIndex(192, first->low), 1u) << "the low end is not band 1";
    // 10.2 widths round to 10, and counting from 1 makes that band 11.
    EXPECT_EQ(DLUnpitchedBandIndex(192, first->low + 10.2f * width), 11u) << "band index wrong";
    // -0.6 rounds to -1, which would be band 0, the value for no band; -0.4 would still round to
    // band 1.
    EXPECT_EQ(DLUnpitchedBandIndex(192, first->low - 0.6f * width), 0u) << "half a band below the entry is a band";
    const DLBandTableEntry* wide = DLFindUnpitchedBand(194);
    // The checks at the upper limit need an entry that holds the full 48 bands.
    ASSERT_EQ(wide->binCount, 48.0f);
    // Band numbers round to the nearest band start: 47 widths up is band 48, 47.6 would be band 49.
    EXPECT_EQ(DLUnpitchedBandIndex(194, wide->low + 47.0f * width), 48u) << "band 48 not found";
    EXPECT_EQ(DLUnpitchedBandIndex(194, wide->low + 47.6f * width), 0u) << "a band number above 48 was given";
}

TEST(AnalysisSupport, HarmonicNumberRangeInvertsTheHarmonicFrequency) {
    struct Row {
        float n;
        float B;
    };
    const Row rows[] = {{3.0f, 0.0005f}, {9.0f, 0.0005f}, {20.0f, 0.0005f}, {35.0f, 0.0002f}, {12.0f, 0.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "harmonic " << row.n << ", B " << row.B);
        const float f = DLHarmonicFrequency(1, row.n, row.B, 100.0f);
        int32_t lo = 0;
        int32_t hi = 0;
        // A tolerance of 2 Hz at a 100 Hz fundamental is only 0.02 of a harmonic, so both ends of
        // the range must land on the number that made the frequency. The rows with B above 0 also
        // show that the stretching of the partials is undone.
        DLHarmonicNumberRange(&lo, &hi, 2.0f, f, 100.0f, row.B);
        EXPECT_EQ(lo, static_cast<int32_t>(row.n)) << "lower harmonic number wrong";
        EXPECT_EQ(hi, static_cast<int32_t>(row.n)) << "upper harmonic number wrong";
    }
    int32_t lo = 0;
    int32_t hi = 0;
    // 1000 Hz is harmonic 10 of 100 Hz. The tolerance alone would reach 10 harmonics to either
    // side, but it is held at 2, which gives 8 to 12.
    DLHarmonicNumberRange(&lo, &hi, 1000.0f, 1000.0f, 100.0f, 0.0f);
    EXPECT_EQ(lo, 8) << "tolerance half-width not held at 2";
    EXPECT_EQ(hi, 12) << "tolerance half-width not held at 2";
    DLHarmonicNumberRange(&lo, &hi, 1000.0f, 6000.0f, 100.0f, 0.0f);
    // 6000 Hz would be harmonic 60. The upper end stops at 48 while the lower stays above it, so a
    // loop from lo to hi does nothing.
    EXPECT_GT(lo, hi) << "a range above harmonic 48 is not empty";
    EXPECT_EQ(hi, 48) << "range not clamped to 48";
}

TEST(AnalysisSupport, MatchScoresAndClosenessTests) {
    struct ScoreRow {
        const char* name;
        float a0, a1, f0, f1, scale;
        uint8_t low;
        float score;
    };
    // Above the split the score is 1 - distance / 310, so 31 Hz gives 0.9. Just below it the same
    // 31 Hz with falling a-values gives 1 + 31 / 8.5 = 4.65, so a score can pass 1. In the last
    // row 160 Hz lies above the normal split, where the result would be 0.9; getting 4.1 shows
    // that the low mode has moved the split higher.
    const ScoreRow rows[] = {
        {"steady low partial", 2, 1, 100, 100, 1, 0, 1.0f},
        {"steady high partial", 1, 1, 1000, 1000, 1, 0, 1.0f},
        {"falls a full 310 Hz", 2, 1, 1000, 1310, 1, 0, 0.0f},
        {"rises 17 Hz below the split", 1, 2, 100, 117, 1, 0, 0.0f},
        {"at the split the upper rule holds", 2, 1, 147.1958f, 178.1958f, 10, 0, 0.9f},
        {"just below the split the lower rule holds", 2, 1, 147.19f, 178.19f, 10, 0, 1.0f + 31.0f / 8.5f},
        {"low mode moves the split", 2, 1, 160.0f, 191.0f, 10, 1, 1.0f + 3.1f},
    };
    for (const ScoreRow& row : rows) {
        SCOPED_TRACE(row.name);
        ModeSettings modes(row.low, 0, 0);
        EXPECT_NEAR(DLHarmonicMatchScore(modes.run, row.a0, row.a1, row.f0, row.f1, row.scale), row.score, 1e-4)
            << "match score wrong";
    }
    // One close pair is enough: the a-values differ by 0.3, under the 0.4 limit, although the
    // b-values are 100 apart.
    EXPECT_TRUE(DLCloseEnough(1.0f, 1.3f, 100.0f, 200.0f, 0.4f, 6.5f)) << "close a-values not accepted";
    EXPECT_TRUE(DLCloseEnough(1.0f, 2.0f, 100.0f, 105.0f, 0.4f, 6.5f)) << "close b-values not accepted";
    EXPECT_FALSE(DLCloseEnough(1.0f, 2.0f, 100.0f, 107.0f, 0.4f, 6.5f)) << "far values accepted";
    EXPECT_FALSE(DLCloseEnough(1.0f, 2.0f, 100.0f, 106.0f, 0.4f, -1.0f)) << "negative tolerance is not 6";
    // The a-values fall here, so the b-difference counts as -6.5 and lies below the limit.
    EXPECT_TRUE(DLCloseEnough(2.0f, 1.0f, 100.0f, 106.5f, 0.4f, 6.5f)) << "b-difference not taken along the a-values";

    struct PanRow {
        int32_t p, q;
        double closeness;
    };
    // Differences up to 28672 cost nothing; beyond that the closeness drops by the excess / 36862.
    // An excess of 18431 gives 0.5, and the widest pair, 65535 apart, has an excess of 36863 and
    // ends just below 0, so the result isn't clamped.
    const PanRow pans[] = {{0, 0, 1.0}, {-1000, 27672, 1.0}, {0, 28672 + 18431, 0.5}, {-32768, 32767, 1.0 - 36863.0 / 36862.0}};
    for (const PanRow& row : pans) {
        SCOPED_TRACE(testing::Message() << row.p << " and " << row.q);
        EXPECT_DOUBLE_EQ(DLPanCloseness(row.p, row.q), row.closeness) << "pan closeness wrong";
    }
    EXPECT_NEAR(DLDecayFactor(10), std::pow(0.99, 10), 1e-15) << "decay factor wrong";
    EXPECT_FLOAT_EQ(DLPeakSpacingSteps(360.0f), 20.0f) << "peak spacing wrong";
    EXPECT_FLOAT_EQ(DLPeakSpacingSteps(2000.0f), 49.0f) << "peak spacing not held at 49";
}

TEST(AnalysisSupport, WorkerTablesAreZeroedAlignedAndWritableToTheirEnd) {
    // Below 2 MiB a table comes from calloc, from 2 MiB on it is mapped on its own: both sides of the
    // border, a table that is not a whole number of pages, and one of several megabytes.
    struct Row {
        size_t count;
        size_t size;
        size_t alignment;
    };
    constexpr size_t kLarge = size_t{2} << 20;
    constexpr size_t kPage = 4096;
    // The second and third rows lie 16 bytes below the border and exactly on it. 89 x 464 x 236 is
    // 9745856 bytes, which is not a whole number of pages.
    const Row rows[] = {{1, 1, 64}, {kLarge / 16 - 1, 16, 64}, {kLarge / 16, 16, kPage}, {kLarge + 1, 1, kPage},
                        {89 * 464, 236, kPage}, {0, 8, 64}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.count << " x " << row.size << " bytes");
        auto* table = static_cast<uint8_t*>(DLAllocWorkerTable(row.count, row.size));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(table) % row.alignment, 0u) << "table not aligned";
        // A table of zero entries must still own one byte, as the checks below read and write it.
        const size_t bytes = std::max<size_t>(1, row.count * row.size);
        bool zeroed = true;
        // A step of 509 bytes reads several places in each page without visiting every byte; the
        // last byte is checked on its own.
        for (size_t i = 0; i < bytes; i += 509) zeroed = zeroed && table[i] == 0;
        EXPECT_TRUE(zeroed && table[bytes - 1] == 0) << "table not zeroed";
        std::memset(table, 0xA5, bytes);  // the whole table is the caller's, up to its last byte
        EXPECT_EQ(table[bytes - 1], 0xA5);
        DLFreeWorkerTable(table);
    }
    // The product exceeds SIZE_MAX, so the size must be tested before it is used for an
    // allocation.
    EXPECT_EQ(DLAllocWorkerTable(SIZE_MAX / 4, 8), nullptr) << "an overflowing size was not refused";
    DLFreeWorkerTable(nullptr);
}

TEST(AnalysisSupport, PopulatingATableKeepsItsContentsAndStaysInsideIt) {
    // A fresh mapping of 8 pages: the table is a range inside it, off page boundaries at both ends, so
    // only its whole pages 2..5 may become resident and its contents (here a pattern on page 2 and
    // the zeros elsewhere) must come through unchanged.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t length = 8 * page;
    // Private anonymous pages become resident only once they are touched, which lets mincore show
    // what the call populated.
    void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* base = static_cast<uint8_t*>(mapped);
    // The table starts 100 bytes into page 1. Pages 1 and 6 are shared with memory outside it, so
    // only pages 2 to 5 belong to it entirely.
    uint8_t* table = base + page + 100;
    const size_t bytes = 5 * page;  // ends 100 bytes into page 6
    std::memset(base + 2 * page, 0x5A, page);
    DLPopulateWorkerTable(table, bytes);
    unsigned char resident[8] = {};
    // Residency is sampled before the content checks below, because reading a page could make it
    // resident. Only the lowest bit of each byte is used.
    ASSERT_EQ(mincore(mapped, length, resident), 0);
    const bool expected[8] = {false, false, true, true, true, true, false, false};
    for (size_t i = 0; i < 8; ++i) {
        if (i == 2) continue;  // written above, resident either way
#ifdef MADV_POPULATE_WRITE
        EXPECT_EQ((resident[i] & 1) != 0, expected[i]) << "page " << i;
#else
        // Without this advice flag populating may do nothing, so a page inside the table may be
        // absent, but none outside it may be resident.
        EXPECT_TRUE((resident[i] & 1) == 0 || expected[i]) << "page " << i;
#endif
    }
    bool kept = true;
    for (size_t i = 0; i < page; ++i) kept = kept && base[2 * page + i] == 0x5A;
    EXPECT_TRUE(kept) << "the written page changed";
    bool zeros = true;
    for (size_t i = 3 * page; i < 6 * page; ++i) zeros = zeros && base[i] == 0;
    EXPECT_TRUE(zeros) << "populated pages are not zero";
    // A table inside one page, an empty one and none at all: nothing happens.
    DLPopulateWorkerTable(base + 7 * page + 8, 64);
    DLPopulateWorkerTable(base, 0);
    DLPopulateWorkerTable(nullptr, page);
    ASSERT_EQ(mincore(mapped, length, resident), 0);
    EXPECT_EQ(resident[7] & 1, 0) << "a table smaller than a page made its page resident";
    EXPECT_EQ(resident[0] & 1, 0);
    munmap(mapped, length);
}
