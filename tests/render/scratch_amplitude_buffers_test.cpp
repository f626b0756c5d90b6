// The scratch amplitude buffers of the repair pass: summed layer amplitudes in the compressed domain
// and their write-back in proportion over the layers, buffers that always hold both arrays after
// growing, and the fixed number of slots.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <vector>

#include "../document/body_fixture.h"
#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "render/effects/effect_scratch_table.h"

namespace {

TEST(ScratchAmplitudeBuffers, SumsGoOutCompressedAndComeBackInProportion) {
    BodyPtr body = MakeBody(4, {2, 1});
    const int32_t frames = 4;
    // Harmonic 0: layers 300 and 100 at every frame but frame 2, which is silent; harmonic 1: 500.
    for (int32_t t = 0; t < frames; ++t) {
        body->harmonics[0]->amplitude[t] = t == 2 ? 0 : 300;
        body->harmonics[0]->amplitude[frames + t] = t == 2 ? 0 : 100;
        body->harmonics[1]->amplitude[t] = 500;
    }
    float* second = nullptr;
    float* buffer = DLRepairBufferFill(body.get(), &second);
    ASSERT_NE(buffer, nullptr) << "no repair buffer was handed out";
    EXPECT_FLOAT_EQ(buffer[0], DLCompressAmplitude(400.0f)) << "the layers were not summed before compressing";
    EXPECT_FLOAT_EQ(buffer[2], 0.0f) << "a silent frame has a level";
    EXPECT_FLOAT_EQ(buffer[frames + 1], DLCompressAmplitude(500.0f)) << "harmonic 1 is not laid out after harmonic 0";
    for (int32_t i = 0; i < 2 * frames; ++i) {
        EXPECT_EQ(second[i], buffer[i]) << "the second array is not a copy of the first at " << i;
    }

    // A repair that doubles harmonic 0 at frame 0 and raises the silent frame.
    buffer[0] = DLCompressAmplitude(800.0f);
    buffer[2] = DLCompressAmplitude(50.0f);
    DLRepairBufferWriteBack(body.get(), buffer);
    EXPECT_NEAR(body->harmonics[0]->amplitude[0], 600, 1) << "layer 0 did not take its share of the new sum";
    EXPECT_NEAR(body->harmonics[0]->amplitude[frames], 200, 1) << "layer 1 did not take its share of the new sum";
    EXPECT_NEAR(body->harmonics[0]->amplitude[1], 300, 1) << "an unchanged sum changed the layer";
    EXPECT_EQ(body->harmonics[0]->amplitude[2], 0) << "a silent frame has no layers to share a level";
    EXPECT_NEAR(body->harmonics[1]->amplitude[3], 500, 1) << "an unchanged harmonic changed";
    EXPECT_EQ(ScratchSlotsBusy(), 0u) << "the write-back did not free its slot";
}

TEST(ScratchAmplitudeBuffers, ALoudHarmonicOfThreeLayersIsSummedAndWrittenBackWhole) {
    // Three layers of 30000 sum past what 16 bits hold; halving the sum must halve every layer.
    BodyPtr body = MakeBody(2, {3});
    const int32_t frames = 2;
    for (int32_t l = 0; l < 3; ++l) {
        for (int32_t t = 0; t < frames; ++t) body->harmonics[0]->amplitude[l * frames + t] = 30000;
    }
    EXPECT_FLOAT_EQ(HarmonicLayerSum(body.get(), 0, 1), 90000.0f) << "the layers' sum wrapped";
    float* buffer = DLRepairBufferFill(body.get(), nullptr);
    ASSERT_NE(buffer, nullptr) << "no repair buffer was handed out";
    EXPECT_FLOAT_EQ(buffer[0], DLCompressAmplitude(90000.0f)) << "the loud harmonic's level was cut short";
    buffer[0] = DLCompressAmplitude(45000.0f);
    DLRepairBufferWriteBack(body.get(), buffer);
    for (int32_t l = 0; l < 3; ++l) {
        EXPECT_NEAR(body->harmonics[0]->amplitude[l * frames], 15000, 2) << "layer " << l << " was not halved";
        EXPECT_NEAR(body->harmonics[0]->amplitude[l * frames + 1], 30000, 2) << "layer " << l << " changed unasked";
    }
    EXPECT_EQ(ScratchSlotsBusy(), 0u) << "the write-back did not free its slot";
}

TEST(ScratchAmplitudeBuffers, GrownBufferAlwaysHoldsBothArrays) {
    // Sizes whose second request lies between one and two times the first: the buffer grown for the
    // first must still grow for the second.
    const int32_t frameCounts[] = {50, 75, 140, 20};
    for (int32_t frames : frameCounts) {
        SCOPED_TRACE(frames);
        BodyPtr body = MakeBody(frames, {1, 1});
        float* second = nullptr;
        float* buffer = ScratchAmplitudeBufferAcquire(body.get(), &second);
        ASSERT_NE(buffer, nullptr) << "no scratch buffer was handed out";
        const size_t values = 2 * static_cast<size_t>(frames);
        EXPECT_EQ(second, buffer + values) << "the second array does not follow the first";
        EXPECT_GE(malloc_usable_size(buffer), 2 * values * sizeof(float)) << "the buffer cannot hold both arrays";
        ScratchAmplitudeBufferRelease(buffer);
    }
}

TEST(ScratchAmplitudeBuffers, EverySlotBusyGivesNothingUntilOneIsReleased) {
    BodyPtr body = MakeBody(3, {1});
    std::vector<float*> taken;
    for (uint32_t i = 0; i < kScratchSlotCount; ++i) {
        float* buffer = ScratchAmplitudeBufferAcquire(body.get(), nullptr);
        ASSERT_NE(buffer, nullptr) << "slot " << i << " of " << kScratchSlotCount << " was refused";
        taken.push_back(buffer);
    }
    EXPECT_EQ(ScratchSlotsBusy(), kScratchSlotCount);
    EXPECT_EQ(ScratchAmplitudeBufferAcquire(body.get(), nullptr), nullptr) << "a slot was handed out twice";
    EXPECT_EQ(DLRepairBufferFill(body.get(), nullptr), nullptr) << "a full table still filled a repair buffer";

    ScratchAmplitudeBufferRelease(taken[17]);
    EXPECT_EQ(ScratchAmplitudeBufferAcquire(body.get(), nullptr), taken[17]) << "the released slot was not reused";
    for (float* buffer : taken) ScratchAmplitudeBufferRelease(buffer);
    EXPECT_EQ(ScratchSlotsBusy(), 0u) << "released slots stayed busy";

    DLNoteData empty{};  // no frames, no harmonics
    EXPECT_EQ(ScratchAmplitudeBufferAcquire(&empty, nullptr), nullptr) << "a body without frames got a buffer";
    EXPECT_EQ(ScratchSlotsBusy(), 0u) << "a refused request kept a slot";
}

}  // namespace
