// Low-frequency hit marking on a small ring: bands 20 .. 810 Hz, 10 Hz apart (band 4 = 60 Hz,
// band 13 = 150 Hz, band 48 = 500 Hz), silent except for the hits each case writes into layer 0.
#include <gtest/gtest.h>

#include "band_ring_fixture.h"
#include "engine/segmentation/low_hit_marking.h"

namespace {

// Exercises DLMarkLowHits on rings filled by hand: a case writes energy into layer 0, marks the
// whole ring once, then reads back tags, region ids and the energy of layers 0 and 1. A band index
// is (Hz - 20) / 10, so 220 Hz is band 20 and 810 Hz is band 79, the last of the 80. The cases
// cover a hit's extent, its spread to other bands, its rejection and the columns it moves. Each
// builds a fresh ring, so no marks carry over.
constexpr uint32_t kBands = 80;
constexpr uint32_t k50Hz = 3;
constexpr uint32_t k60Hz = 4;
constexpr uint32_t k150Hz = 13;
constexpr uint32_t k220Hz = 20;
constexpr uint32_t k810Hz = 79;

// A hit: a quick rise over two frames, a fall below -10 dB of its peak on the fourth.
const std::vector<float> kHit = {4000.0f, 8000.0f, 3200.0f, 0.0f};

void MarkAll(BandRing& ring) { DLMarkLowHits(ring.worker(), ring.Oldest(), ring.Last()); }

}  // namespace

TEST(LowHitMarking, SixtyHertzHitBecomesOneRunAndTagsTheBandsAbove) {
    BandRing ring(kBands, 20.0f, 10.0f);
    // Steady energy on every frame of a band above 500 Hz shows that the band can be tagged while
    // its energy stays in layer 0.
    for (int32_t f = ring.Oldest(); f <= ring.Last(); ++f) ring.Set(f, k810Hz, 50.0f);
    ring.SetRun(k60Hz, 30, kHit);
    MarkAll(ring);

    for (int32_t f = 28; f <= 34; ++f) {
        SCOPED_TRACE(f);
        // 3200 is 0.4 of the 8000 peak, about -8 dB, so frame 32 still belongs to the hit; the
        // silent frame 33 does not. The loop also looks two frames past each end to catch a run
        // that is too long.
        const bool inHit = f >= 30 && f <= 32;
        EXPECT_EQ(ring.Record(f, k60Hz)->tag[1], inHit ? kTagLowHit : 0)
            << "the 60 Hz hit does not cover exactly its frames from the extended start to the fall";
        EXPECT_EQ(ring.Record(f, k810Hz)->tag[1], inHit ? kTagLowHit : 0)
            << "a low hit did not tag layer 1 of the bands above it on its frames";
        EXPECT_EQ(ring.Record(f, k810Hz)->regionId[1], 0u) << "the upward fill left a region id";
        EXPECT_FLOAT_EQ(ring.Layer(f, k810Hz, 0), 50.0f) << "energy above 500 Hz moved with the hit";
    }
    EXPECT_FLOAT_EQ(ring.Layer(31, k60Hz, 1), 8000.0f) << "the hit's energy did not reach layer 1";
    EXPECT_FLOAT_EQ(ring.Layer(31, k60Hz, 0), 0.0f) << "the hit's energy stayed in layer 0";
    EXPECT_EQ(ring.Record(31, 0)->tag[1], kTagLowHit) << "the bands below the hit were not filled";
}

TEST(LowHitMarking, HitAtOneHundredFiftyHertzEndsAsHighLowHit) {
    BandRing ring(kBands, 20.0f, 10.0f);
    ring.SetRun(k150Hz, 30, kHit);
    MarkAll(ring);
    for (int32_t f = 30; f <= 32; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(ring.Record(f, k150Hz)->tag[1], kTagLowHitHigh) << "a hit centred at 150 Hz kept tag 16";
        EXPECT_EQ(ring.Record(f, 0)->tag[1], kTagLowHitHigh) << "the filled bands below did not follow to 17";
        // The fill downwards happens for both tags, but only kTagLowHit also spreads up, as the
        // 810 Hz checks of the previous test show.
        EXPECT_EQ(ring.Record(f, k220Hz)->tag[1], 0) << "a 17 hit was spread upwards";
    }
    EXPECT_FLOAT_EQ(ring.Layer(31, k150Hz, 1), 8000.0f) << "the 150 Hz hit's energy did not move to layer 1";
}

TEST(LowHitMarking, SustainedRiseStaysUntouched) {
    BandRing ring(kBands, 20.0f, 10.0f);
    for (int32_t f = 5; f <= 40; ++f) ring.Set(f, k60Hz, 8000.0f);  // 36 frames, longer than 0.2 s
    MarkAll(ring);
    for (int32_t f = ring.Oldest(); f <= ring.Last(); ++f) {
        SCOPED_TRACE(f);
        for (uint32_t k = 0; k < kBands; ++k) {
            // ASSERT leaves the test at the first marked band, which avoids up to 80 repeated
            // failures for each frame.
            ASSERT_EQ(ring.Record(f, k)->tag[1], 0) << "a sustained note was marked as a hit";
        }
        EXPECT_FLOAT_EQ(ring.Layer(f, k60Hz, 0), f >= 5 && f <= 40 ? 8000.0f : 0.0f) << "a sustained note moved";
    }
}

TEST(LowHitMarking, WeakRunIsClearedUnlessANeighbourReachesTheContrast) {
    struct Row {
        const char* name;
        bool strongNeighbour;
        uint8_t tag;
        float layer0;
    };
    const Row rows[] = {{"alone", false, 0, 500.0f}, {"beside a strong hit", true, kTagLowHit, 0.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BandRing ring(kBands, 20.0f, 10.0f);
        ring.SetRun(k60Hz, 30, {500.0f, 1000.0f, 400.0f, 0.0f});  // 1000 peak: below the 60 Hz contrast
        // The neighbour is loud only on frame 31, while the checks read frame 30, so the weak
        // run's own rising frame must be kept and its 500 moved out of layer 0.
        if (row.strongNeighbour) ring.SetRun(k50Hz, 30, {0.0f, 8000.0f, 0.0f});
        MarkAll(ring);
        EXPECT_EQ(ring.Record(30, k60Hz)->tag[1], row.tag) << "the weak run's fate does not follow its neighbour";
        EXPECT_FLOAT_EQ(ring.Layer(30, k60Hz, 0), row.layer0) << "layer 0 of the weak run is wrong";
    }
}

TEST(LowHitMarking, MonoMovesColumnZeroAndStereoBoth) {
    {
        SCOPED_TRACE("mono");
        BandRing ring(kBands, 20.0f, 10.0f, 1);
        ring.SetRun(k60Hz, 30, kHit);
        // A nonzero value in column 1 makes an unwanted move visible: it would leave layer 0 and
        // turn up in layer 1, where zeros would look the same either way.
        for (int32_t f = 30; f <= 32; ++f) ring.Record(f, k60Hz)->layers[0][kBandColumnRight] = 777.0f;
        MarkAll(ring);
        EXPECT_FLOAT_EQ(ring.Layer(31, k60Hz, 1, kBandColumnLeft), 8000.0f) << "column 0 did not move";
        EXPECT_FLOAT_EQ(ring.Layer(31, k60Hz, 0, kBandColumnRight), 777.0f) << "a mono source moved column 1";
        EXPECT_FLOAT_EQ(ring.Layer(31, k60Hz, 1, kBandColumnRight), 0.0f) << "a mono source wrote column 1";
    }
    {
        SCOPED_TRACE("stereo");
        BandRing ring(kBands, 20.0f, 10.0f, 3);
        const float left[] = {4000.0f, 8000.0f, 3200.0f};
        // The right column holds half of the left, so frame 31 must give 8000 and 4000 in layer 1;
        // swapped or duplicated columns would fail.
        for (int32_t i = 0; i < 3; ++i) ring.Set(30 + i, k60Hz, left[i], left[i] / 2.0f);
        MarkAll(ring);
        EXPECT_FLOAT_EQ(ring.Layer(31, k60Hz, 1, kBandColumnLeft), 8000.0f) << "the left column did not move";
        EXPECT_FLOAT_EQ(ring.Layer(31, k60Hz, 1, kBandColumnRight), 4000.0f) << "the right column did not move";
        EXPECT_FLOAT_EQ(ring.Layer(31, k60Hz, 0, kBandColumnLeft), 0.0f) << "the left column stayed in layer 0";
        EXPECT_FLOAT_EQ(ring.Layer(31, k60Hz, 0, kBandColumnRight), 0.0f) << "the right column stayed in layer 0";
    }
}
