// Rebuilding a note body's layout in place: frame counts grow and shrink keeping the samples that
// remain, layers are dropped and regrown silent or synthesised, percussion turns pitched, layers are
// added up to the limit, harmonics ensured, silent layers removed, and nothing leaks on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "body_fixture.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/notes/note_record.h"

namespace {

// Rebuilds with the given frames / harmonics / counts / percussion / step and expects success.
void Rebuild(DLNoteData* body, uint32_t frames, uint32_t harmonics, const uint8_t* counts, int32_t percussion,
             double step) {
    ASSERT_EQ(NoteDataRebuildHarmonics(body, frames, harmonics, counts, percussion, step), 1) << "rebuild failed";
    // The helper moves endFrame itself so that the note's span matches the new frame count before
    // the layout check: 15 frames give firstFrame + 15. With kFramesOfBody the span stays as it
    // is.
    if (frames != kFramesOfBody) body->endFrame = body->firstFrame + static_cast<int32_t>(frames);
    EXPECT_TRUE(NoteDataLayoutIsValid(body)) << "the rebuilt body breaks the layout rules";
}

}  // namespace

TEST(HarmonicRebuild, GrowingFramesKeepsTheOldFramesAndZeroesTheNew) {
    BodyPtr body = MakeBody(10, {2, 1});
    FillTestSamples(body.get());
    // Each layer's start depends on the frame count, so going from 10 to 15 frames moves layer 1
    // from index 10 to 15 within its harmonic. Enlarging the block alone would leave samples at
    // the wrong frames, which is why every layer and frame is compared.
    Rebuild(body.get(), 15, kKeepHarmonicCount, nullptr, kKeepPercussion, 0.0);
    for (uint32_t k = 0; k < 2; ++k) {
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            for (int32_t t = 0; t < 15; ++t) {
                SCOPED_TRACE(testing::Message() << "harmonic " << k << " layer " << l << " frame " << t);
                const bool old = t < 10;
                EXPECT_EQ(AmplitudeOf(body.get(), k, l, t), old ? TestAmplitude(k, l, t) : 0);
                EXPECT_EQ(PhaseOf(body.get(), k, l, t), old ? TestPhase(k, l, t) : 0u);
                EXPECT_EQ(FrequencyOf(body.get(), k, l, t), old ? TestFrequency(k, l, t) : 0.0f);
                EXPECT_EQ(PanOf(body.get(), k, l, t), old ? TestPan(k, l, t) : 0);
            }
        }
    }
    EXPECT_EQ(body->pitch[9], 220.0f) << "the fundamental was lost";
    EXPECT_EQ(body->pitch[10], 0.0f) << "a new frame got a fundamental";
}

TEST(HarmonicRebuild, ShrinkingFramesKeepsTheFirstFrames) {
    BodyPtr body = MakeBody(10, {1, 2});
    FillTestSamples(body.get());
    // Frame 3 is the last that survives, and the start of layer 1 drops from index 10 to 4, so its
    // samples must be moved down and not just cut off at the end.
    Rebuild(body.get(), 4, kKeepHarmonicCount, nullptr, kKeepPercussion, 0.01);
    EXPECT_EQ(AmplitudeOf(body.get(), 1, 1, 3), TestAmplitude(1, 1, 3));
    EXPECT_EQ(FrequencyOf(body.get(), 1, 1, 0), TestFrequency(1, 1, 0));
}

TEST(HarmonicRebuild, LayersShrinkAndRegrowSilentOrSynthesised) {
    struct Row { const char* name; double step; bool synthesised; };
    const Row kRows[] = {{"without synthesis", 0.0, false}, {"with synthesis", 0.01, true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = MakeBody(6, {3, 1});
        FillTestSamples(body.get());
        DLHarmonicData* blocks = body->harmonicBlocks;
        uint8_t one[kMaxHarmonics] = {1, 1};
        Rebuild(body.get(), kFramesOfBody, kKeepHarmonicCount, one, kKeepPercussion, 0.0);
        EXPECT_EQ(body->harmonicBlocks, blocks) << "the same harmonic count should keep the block array";
        EXPECT_EQ(body->layerCounts[0], 1);
        EXPECT_EQ(AmplitudeOf(body.get(), 0, 0, 5), TestAmplitude(0, 0, 5)) << "layer 0 was not kept";
        EXPECT_EQ(AmplitudeOf(body.get(), 1, 0, 2), TestAmplitude(1, 0, 2)) << "the next harmonic moved wrongly";

        uint8_t three[kMaxHarmonics] = {3, 1};
        // The step decides how the two returning layers are filled: 0 leaves them all zero, while
        // 0.01 copies layer 0's frequency and builds a phase from it. The amplitude stays 0 either
        // way, so regrowing adds no sound.
        Rebuild(body.get(), kFramesOfBody, kKeepHarmonicCount, three, kKeepPercussion, row.step);
        double phase = 0.0;
        for (int32_t t = 0; t < 6; ++t) {
            SCOPED_TRACE(t);
            const float f = TestFrequency(0, 0, t);
            uint32_t pair = 0;
            DLPackPhasePair(&pair, phase, phase);
            for (uint32_t l = 1; l < 3; ++l) {
                EXPECT_EQ(AmplitudeOf(body.get(), 0, l, t), 0) << "a regrown layer is not silent";
                EXPECT_EQ(PanOf(body.get(), 0, l, t), 0);
                EXPECT_EQ(FrequencyOf(body.get(), 0, l, t), row.synthesised ? f : 0.0f) << "wrong regrown frequency";
                EXPECT_EQ(PhaseOf(body.get(), 0, l, t), row.synthesised ? pair : 0u) << "wrong regrown phase";
            }
            // The phase advances after the frame is checked, so frame 0 holds 0 and frame t the
            // sum over the frames before it; a 220 Hz frame would add 2.2 turns, wrapped to 0.2.
            // The packed pairs are compared exactly, so this arithmetic has to match the
            // synthesis.
            phase = WrapPhase(phase + kTwoPi * f * 0.01);
        }
        EXPECT_EQ(AmplitudeOf(body.get(), 1, 0, 4), TestAmplitude(1, 0, 4)) << "harmonic 1 lost its samples";
    }
}

TEST(HarmonicRebuild, NewHarmonicsAreSynthesisedFromTheModelOnlyWhenFramesStay) {
    const uint8_t counts[kMaxHarmonics] = {1, 1, 1};
    BodyPtr body = MakeBody(4, {1}, false, 0.01f, 100.0f);
    Rebuild(body.get(), kFramesOfBody, 3, counts, kKeepPercussion, 0.01);
    EXPECT_EQ(body->harmonicCount, 3);
    EXPECT_EQ(body->harmonics[2]->harmonicNumber, 3);
    EXPECT_FLOAT_EQ(FrequencyOf(body.get(), 2, 0, 3), 300.0f) << "a new harmonic did not get its model frequency";

    BodyPtr moved = MakeBody(4, {1}, false, 0.01f, 100.0f);
    // Going from 4 to 5 frames turns synthesis off despite the same step of 0.01, so even frame 3,
    // which the body already had, reads 0 in a new harmonic.
    Rebuild(moved.get(), 5, 3, counts, kKeepPercussion, 0.01);
    EXPECT_EQ(FrequencyOf(moved.get(), 2, 0, 3), 0.0f) << "synthesis ran although the frame count changed";
}

TEST(HarmonicRebuild, PercussionBecomesPitchedAndShiftsItsHarmonics) {
    BodyPtr body = MakeBody(20, {2}, true, 0.01f, 90.0f);
    FillTestSamples(body.get());
    body->formant[0] = 95.0f;
    // Percussion 0 asks for a pitched body, so the single pitch, formant and layer frequency are
    // spread over all 20 frames. Amplitudes were stored per frame already and keep their own
    // values, hence the different frame index in the loop's expectations.
    Rebuild(body.get(), kFramesOfBody, kKeepHarmonicCount, nullptr, 0, 0.0);
    EXPECT_FALSE(NoteDataIsPercussion(body.get())) << "the body is still percussion";
    EXPECT_TRUE(body->flags & kNoteDataShiftFrequencies) << "flag 0x80 was not set";
    // ASSERT guards the loop below: with only one pitch frame, its reads up to index 19 would run
    // past the array.
    ASSERT_EQ(NoteDataPitchFrameCount(body.get()), 20);
    for (int32_t t = 0; t < 20; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(body->pitch[t], 90.0f) << "the single pitch was not repeated";
        EXPECT_EQ(body->formant[t], 95.0f) << "the single formant was not repeated";
        EXPECT_EQ(FrequencyOf(body.get(), 0, 1, t), TestFrequency(0, 1, 0)) << "a layer frequency was not repeated";
        EXPECT_EQ(AmplitudeOf(body.get(), 0, 1, t), TestAmplitude(0, 1, t));
    }
    Rebuild(body.get(), kFramesOfBody, kKeepHarmonicCount, nullptr, 1, 0.0);
    EXPECT_TRUE(NoteDataIsPercussion(body.get()));
    EXPECT_EQ(NoteDataPitchFrameCount(body.get()), 1) << "percussion again should keep one pitch frame";
    EXPECT_EQ(body->pitch[0], 90.0f);
}

TEST(HarmonicRebuild, AddLayerUpToTheLimit) {
    BodyPtr body = MakeBody(2, {253, 1});
    // The new layer goes last, so its index equals the old count of 253. The count is then 254,
    // the most a harmonic may hold.
    EXPECT_EQ(NoteDataAddLayer(body.get(), 0, 0.0), 253u) << "the new layer's index is wrong";
    EXPECT_EQ(body->layerCounts[0], 254);
    // A rebuild may replace the store, so finding the same address after the refusal is the sign
    // that the limit was checked first.
    uint16_t* amplitudes = body->amplitudeStore;
    EXPECT_EQ(NoteDataAddLayer(body.get(), 0, 0.0), kLayerFailure) << "a 255th layer was accepted";
    EXPECT_EQ(body->layerCounts[0], 254);
    EXPECT_EQ(body->amplitudeStore, amplitudes) << "a refused layer still rebuilt the body";
    EXPECT_EQ(NoteDataAddLayer(body.get(), 2, 0.0), kLayerFailure) << "a layer was added to a missing harmonic";
    EXPECT_EQ(NoteDataAddLayer(nullptr, 0, 0.0), kLayerFailure);
}

TEST(HarmonicRebuild, EnsureHarmonic) {
    BodyPtr body = MakeBody(3, {1, 1, 1, 1, 1});
    body->layerCounts[5] = 2;  // a count kept from earlier, used when the harmonic returns
    uint16_t* amplitudes = body->amplitudeStore;
    EXPECT_EQ(NoteDataEnsureHarmonic(body.get(), 48, 0.0), 0) << "harmonic 48 cannot exist";
    EXPECT_EQ(NoteDataEnsureHarmonic(body.get(), 2, 0.0), 1);
    EXPECT_EQ(body->amplitudeStore, amplitudes) << "an existing harmonic caused a rebuild";
    // Asking for index 6 in a body of five creates harmonics 5 and 6 together, since the count
    // covers every index below it. Harmonic 5 takes the 2 layers stored beyond the old count.
    EXPECT_EQ(NoteDataEnsureHarmonic(body.get(), 6, 0.0), 1);
    EXPECT_EQ(body->harmonicCount, 7) << "the harmonic count did not grow to k + 1";
    EXPECT_EQ(body->layerCounts[5], 2) << "the stored layer count was not used";
    EXPECT_TRUE(NoteDataLayoutIsValid(body.get()));
}

TEST(HarmonicRebuild, RemoveSilentLayersKeepsTheOnlySoundingLayer) {
    BodyPtr body = MakeBody(4, {2, 1, 1, 2, 1});
    FillTestSamples(body.get());
    for (uint32_t k = 0; k < 5; ++k) {
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            // Leaves harmonic 3, layer 1 as the only sounding layer. Only amplitudes are cleared
            // around it, so frequency, phase and pan keep their test values and silence has to be
            // judged by amplitude alone.
            if (k == 3 && l == 1) continue;
            std::memset(body->harmonics[k]->amplitude + l * 4, 0, 4 * sizeof(uint16_t));
        }
    }
    NoteDataRemoveSilentLayers(body.get());
    // Harmonic 4 is silent and last, so it goes altogether. Silent harmonics 0 to 2 stay as
    // entries with no layers, because removing them would shift harmonic 3 to another index.
    ASSERT_EQ(body->harmonicCount, 4) << "trailing silent harmonics were not dropped";
    EXPECT_EQ(body->layerCounts[0], 0);
    EXPECT_EQ(body->layerCounts[1], 0);
    EXPECT_EQ(body->layerCounts[2], 0);
    ASSERT_EQ(body->layerCounts[3], 1);
    // The surviving layer moves from index 1 to 0, and its four kinds of samples must move
    // together, or its amplitude would be paired with another layer's phase, frequency or pan.
    for (int32_t t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(AmplitudeOf(body.get(), 3, 0, t), TestAmplitude(3, 1, t)) << "the sounding layer was not kept";
        EXPECT_EQ(PhaseOf(body.get(), 3, 0, t), TestPhase(3, 1, t));
        EXPECT_EQ(FrequencyOf(body.get(), 3, 0, t), TestFrequency(3, 1, t));
        EXPECT_EQ(PanOf(body.get(), 3, 0, t), TestPan(3, 1, t));
    }
    EXPECT_TRUE(NoteDataLayoutIsValid(body.get()));

    // A layer without frames has no nonzero amplitude, so it counts as silent and both harmonics
    // disappear.
    BodyPtr empty = MakeBody(0, {1, 2});
    NoteDataRemoveSilentLayers(empty.get());
    EXPECT_EQ(empty->harmonicCount, 0) << "a body without frames kept layers";
}

TEST(HarmonicRebuild, DropsRenderCacheAndPreEffectCopy) {
    BodyPtr body = MakeBody(5, {1});
    // release() hands each copy to the body, so a rebuild that drops the copies also has to free
    // them.
    body->preEffectCopy = MakeBody(5, {1}).release();
    body->renderCache = static_cast<DLNoteData**>(std::malloc(2 * sizeof(DLNoteData*)));
    body->renderCache[0] = MakeBody(5, {2}).release();
    body->renderCache[1] = MakeBody(5, {3}).release();
    body->renderCacheCount = 2;
    // The copies were made for 5 frames and no longer describe a body of 7, so the rebuild
    // discards them and clears the cache pointer and its count together.
    Rebuild(body.get(), 7, kKeepHarmonicCount, nullptr, kKeepPercussion, 0.0);
    EXPECT_EQ(body->preEffectCopy, nullptr) << "the pre-effect copy outlived the old layout";
    EXPECT_EQ(body->renderCache, nullptr) << "rendered copies outlived the old layout";
    EXPECT_EQ(body->renderCacheCount, 0);
}
