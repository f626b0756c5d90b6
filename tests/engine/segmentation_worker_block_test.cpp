// A worker's whole segmentation step on a synthetic block: a low drum hit under a broadband onset and
// a later high noise burst, mono and stereo. The step rebuilds the band records from the signal,
// segments them and leaves event layers tagged with region ids, every amplitude on the compressed
// scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>

#include "analysis_run_fixture.h"
#include "document/tracks/level_pitch_conversions.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_handover.h"
#include "engine/segmentation/band_records.h"
#include "engine/segmentation/region_ids.h"
#include "engine/segmentation/segmentation_drivers.h"

namespace {

// Adds the synthetic events to channel group c's input: a decaying 60 Hz hit with a short noise
// click at frame hitFrame, and a 40 ms burst of white noise (high-passed by a first difference) at
// frame burstFrame.
void AddEvents(AnalysisRun& run, uint32_t c, uint32_t hitFrame, uint32_t burstFrame, uint32_t seed) {
    float* input = run.state()->bandSignals[c].slots[0];
    const uint32_t hop = run.frameSize();
    const double rate = run.rate();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const uint32_t hit = hitFrame * hop;
    for (uint32_t n = hit; n < DLBlockBufferSamples && n < hit + 20 * hop; ++n) {
        const double t = (n - hit) / rate;
        input[n] += static_cast<float>(20000.0 * std::exp(-t * 12.0) * std::sin(2.0 * M_PI * 60.0 * t));
        if (n < hit + 2 * hop) input[n] += 9000.0f * noise(random);
    }
    const uint32_t burst = burstFrame * hop;
    float previous = 0.0f;
    for (uint32_t n = burst; n < DLBlockBufferSamples && n < burst + static_cast<uint32_t>(0.04 * rate); ++n) {
        const float x = noise(random);
        input[n] += 8000.0f * (x - previous);
        previous = x;
    }
}

}  // namespace

TEST(SegmentationWorkerBlock, SyntheticHitsAndBurstsGetEventLayers) {
    for (const uint32_t slots : {1u, 3u}) {
        SCOPED_TRACE(slots == 1 ? "mono" : "stereo");
        AnalysisRun run(44100, slots);
        DLRegionIdMutexInit();
        DLBlockState* w = run.state();
        w->run.voices = 0;  // the default path
        const uint32_t hitFrame = w->firstFrame + 6;
        const uint32_t burstFrame = w->firstFrame + 20;
        for (uint32_t c = 0; c < (slots >= 3 ? 3u : 1u); ++c) AddEvents(run, c, hitFrame, burstFrame, 11);
        DLSegmentWorkerBlock(w);

        std::map<uint32_t, uint32_t> tagsWithIds;
        std::map<uint32_t, std::pair<int32_t, int32_t>> frameSpan;  // first and last frame per tag
        float largest = 0.0f;
        for (int32_t f = static_cast<int32_t>(w->firstFrame); f < w->endFrame; ++f) {
            uint32_t count = 0;
            const DLBandRecord* records = DLBandRingFrame(w, f, &count);
            ASSERT_GT(count, 0u) << "frame " << f << " was not rebuilt";
            for (uint32_t k = 0; k < count; ++k) {
                for (uint32_t h = 0; h < kBandRecordLayers; ++h) {
                    largest = std::max(largest, records[k].layers[h][kBandColumnLeft]);
                    if (records[k].regionId[h] == 0) continue;
                    const uint32_t tag = records[k].tag[h];
                    auto [it, added] = frameSpan.try_emplace(tag, f, f);
                    if (!added) it->second.second = f;
                    ++tagsWithIds[tag];
                }
            }
        }
        EXPECT_TRUE(tagsWithIds.count(16) + tagsWithIds.count(17) > 0) << "the low hit got no low-hit layer";
        EXPECT_TRUE(tagsWithIds.count(18) > 0) << "the noise got no broadband layer";
        for (const auto& [tag, n] : tagsWithIds) {
            SCOPED_TRACE(testing::Message() << "tag " << tag);
            EXPECT_TRUE(tag == 16 || tag == 17 || tag == 18 || tag == 126) << "a region id on an unexpected tag";
            if (tag == 16 || tag == 17) {
                EXPECT_GE(frameSpan[tag].first + 2, static_cast<int32_t>(hitFrame)) << "a low hit before the hit";
                EXPECT_LT(frameSpan[tag].first, static_cast<int32_t>(burstFrame)) << "the low hit starts at the burst";
            }
            if (tag == 18) {
                EXPECT_GE(frameSpan[tag].second + 2, static_cast<int32_t>(burstFrame)) << "no broadband layer at the burst";
            }
        }
        EXPECT_LE(largest, 32767.0f) << "an amplitude was left off the compressed scale";
    }
}

TEST(SegmentationWorkerBlock, TheModePathOutsideVoiceModeRebuildsWithoutSegmenting) {
    AnalysisRun run(44100);
    DLBlockState* w = run.state();
    w->run.voices = 3;  // the mode path
    run.FillSine(0, 12000.0f, 1000.0, 0.0);
    DLSegRegion* carried = nullptr;
    uint32_t count = 7;
    const uint32_t next = DLSegmentRange(w, w->firstFrame, 0, nullptr, 0, &carried, &count);
    EXPECT_EQ(next, static_cast<uint32_t>(w->endFrame) + 1) << "the mode path rebuilds up to the end frame only";
    EXPECT_EQ(carried, nullptr) << "no carried regions are made without segmenting";
    EXPECT_EQ(count, 0u);
    uint32_t n = 0;
    const DLBandRecord* records = DLBandRingFrame(w, w->firstFrame + 4, &n);
    ASSERT_GT(n, 0u) << "the frame was not rebuilt";
    EXPECT_LE(n, kMaxFrameBandRecords) << "more records than a frame holds";
    float loudest = 0.0f;
    float loudestFrequency = 0.0f;
    for (uint32_t k = 0; k < n; ++k) {
        EXPECT_EQ(records[k].tag[0], 126) << "a rebuilt record is background";
        EXPECT_EQ(records[k].origin, 1) << "a rebuilt record comes from the band table";
        EXPECT_EQ(records[k].layers[1][0], records[k].frequency) << "layer 1 holds the band frequency";
        if (records[k].layers[0][kBandColumnLeft] > loudest) {
            loudest = records[k].layers[0][kBandColumnLeft];
            loudestFrequency = records[k].frequency;
        }
    }
    EXPECT_NEAR(loudestFrequency, 1000.0f, DLBandTable.binWidth) << "the sine's band is not the loudest";
    EXPECT_LE(loudest, 32767.0f) << "amplitudes are not compressed";
    EXPECT_GT(loudest, 12000.0f) << "a compressed 12000-amplitude sine should read above 12000";
}

// A noise event sounding across the ends of blocks A and B is carried over through the hand-over and
// keeps the region id block A gave it.
TEST(SegmentationWorkerBlock, AnEventAcrossTheBlockEndKeepsItsIdInTheNextBlock) {
    AnalysisRun run(44100);
    DLRegionIdMutexInit();
    DLBlockState* w = run.state();
    w->run.voices = 0;  // the default path
    const uint32_t hop = run.frameSize();
    const uint32_t shift = DLBlockFrames * hop;
    // The event in block A's buffer numbering: frames end - 6 .. end + 40 (past block B's end too).
    const uint32_t from = (static_cast<uint32_t>(w->endFrame) - 6) * hop;
    const uint32_t to = (static_cast<uint32_t>(w->endFrame) + 40) * hop;
    auto fill = [&](uint32_t offset) {
        float* input = w->bandSignals[0].slots[0];
        std::fill(input, input + DLBlockBufferSamples, 0.0f);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        float previous = 0.0f;
        for (uint32_t n = from; n < to; ++n) {
            const float x = noise(random);
            if (n >= offset && n - offset < DLBlockBufferSamples) input[n - offset] = 9000.0f * (x - previous);
            previous = x;
        }
    };
    DLHandoverWorkerFields fields{};
    fields.blockIndex = 0;
    fields.sectionFirstBlock = 0;
    fields.sectionKey = 1;
    DLHandoverBindWorker(w, fields);
    ASSERT_TRUE(DLHandoverCreate(w));
    fill(0);
    DLSegmentWorkerBlock(w);
    DLSegRegion* carried = nullptr;
    uint32_t carriedCount = 0;
    fields.blockIndex = 1;
    DLHandoverBindWorker(w, fields);
    ASSERT_TRUE(DLHandoverCreate(w));
    DLHandoverGetSegmentHistory(w, &carried, &carriedCount);  // peeks at what block A handed over
    ASSERT_GT(carriedCount, 0u) << "the event sounding at block A's end was not carried";
    std::set<uint32_t> carriedIds;
    for (uint32_t i = 0; i < carriedCount; ++i) carriedIds.insert(carried[i].regionId);

    fill(shift);
    DLSegmentWorkerBlock(w);
    // Block B's own hand-over: the event still sounds at its end, so it goes on under its id.
    fields.blockIndex = 2;
    DLHandoverBindWorker(w, fields);
    ASSERT_TRUE(DLHandoverCreate(w));
    DLHandoverGetSegmentHistory(w, &carried, &carriedCount);
    bool kept = false;
    for (uint32_t i = 0; i < carriedCount; ++i) kept = kept || carriedIds.count(carried[i].regionId) != 0;
    EXPECT_TRUE(kept) << "block B did not continue the event under the id block A gave it";
    DLHandoverFree(nullptr);
    DLHandoverUnbindWorker(w);
}

// Frames before the first frame to rebuild go back to the unsegmented state: in stereo the accumulated
// amplitude is spread by the record's pan (left 2 - p, right p) before the block is segmented again.
TEST(SegmentationWorkerBlock, FramesBeforeTheRebuildAreResetByTheirPan) {
    AnalysisRun run(44100, 3);
    DLRegionIdMutexInit();
    DLBlockState* w = run.state();
    w->run.voices = 0;  // the default path
    DLSegRegion* carried = nullptr;
    uint32_t count = 0;
    DLSegmentRange(w, w->firstFrame, 0, nullptr, 0, &carried, &count);
    DLCarriedRegionsFree(carried, count);
    uint32_t n = 0;
    DLBandRecord* records = DLBandRingFrame(w, w->firstFrame, &n);
    ASSERT_GT(n, 100u);
    DLBandRecord& record = records[60];  // about 1.3 kHz: above the low-hit bands
    record.layers[0][1] = 1000.0f;
    record.pan = 16383;  // p = 1.49998
    record.tag[0] = 18;
    record.regionId[0] = 44;
    record.layers[3][kBandColumnLeft] = 77.0f;
    DLSegmentRange(w, w->firstFrame + 1, 0, nullptr, 0, &carried, &count);
    DLCarriedRegionsFree(carried, count);
    const float p = 2.0f * static_cast<float>(16383 + 32767) / 65534.0f;
    EXPECT_NEAR(record.layers[0][kBandColumnLeft], DLCompressAmplitude(1000.0f * (2.0f - p)), 1.0f)
        << "left column is not the accumulated amplitude times 2 - p (compressed)";
    EXPECT_NEAR(record.layers[0][kBandColumnRight], DLCompressAmplitude(1000.0f * p), 1.0f)
        << "right column is not the accumulated amplitude times p (compressed)";
    EXPECT_EQ(record.layers[3][kBandColumnLeft], 0.0f) << "higher layers are not emptied";
    EXPECT_EQ(record.regionId[0], 0u) << "region ids are not cleared";
    EXPECT_EQ(record.tag[0], 126) << "layer 0 is not background again";
}
