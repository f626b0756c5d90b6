// Note bodies keep their storage layout: one pitch frame for percussion, one layer of store when the
// layer counts sum to 0, every harmonic's arrays inside the shared stores, and a release that leaves
// nothing behind however often it is called.
#include <gtest/gtest.h>

#include <cstdlib>

#include "body_fixture.h"
#include "document/notes/note_data.h"
#include "document/notes/note_step_array.h"

// Follows note bodies through building, copying, slot removal and release. The tests compare
// harmonic pointers with addresses inside the shared stores, so a body carved wrongly shows up
// even where the sample values happen to agree. A copy arrives as a raw pointer and goes into a
// BodyPtr right after the asserted call, which ties its release to the scope. The tests share no
// body, but the id counter is global, so apart from its lower bound it is compared with a value
// read just before the calls that may raise it.
TEST(NoteBodyLayout, PercussionBodyAndItsCopyKeepOnePitchFrame) {
    BodyPtr body = MakeBody(100, {2, 1}, /*percussion=*/true);
    ASSERT_TRUE(NoteDataIsPercussion(body.get()));
    EXPECT_EQ(NoteDataPitchFrameCount(body.get()), 1)
        << "a percussion body of 100 frames has more than one pitch frame";
    FillTestSamples(body.get());
    // The frequency store holds one value per layer: layer 1 of harmonic 0 sits right after layer 0.
    EXPECT_EQ(body->harmonics[0]->frequency + 1, &body->frequencyStore[1])
        << "percussion layers are not laid out one frequency per layer";
    // Harmonic 0 has two layers with one frequency each, so harmonic 1 starts at entry 2. With a
    // frequency per frame it would start at 2 * 100 = 200.
    EXPECT_EQ(body->harmonics[1]->frequency, &body->frequencyStore[2])
        << "the second harmonic's frequencies do not follow the first harmonic's two layers";

    DLNoteData* copy = nullptr;
    ASSERT_EQ(NoteDataCopy(body.get(), &copy, false, false, false, 0, nullptr, false, -1, -1, false), 1);
    BodyPtr owned(copy);
    EXPECT_EQ(NoteDataPitchFrameCount(copy), 1) << "the copy of a percussion body grew extra pitch frames";
    EXPECT_EQ(copy->pitch[0], body->pitch[0]) << "the copy lost the percussion body's pitch";
    EXPECT_EQ(FrequencyOf(copy, 0, 1, 0), TestFrequency(0, 1, 0)) << "the copy lost a layer's single frequency";
    // Only pitch and frequency shrink to a single frame in a percussion body. Amplitudes still
    // have one entry per frame, so frame 99 has to come through the copy.
    EXPECT_EQ(AmplitudeOf(copy, 1, 0, 99), TestAmplitude(1, 0, 99)) << "the copy lost the last frame's amplitude";
    EXPECT_TRUE(NoteDataLayoutIsValid(copy)) << "the percussion copy breaks the layout rules";
}

TEST(NoteBodyLayout, LayerCountsSummingToZeroStillGetOneLayerOfStore) {
    BodyPtr body = MakeBody(10, {0, 0, 0});
    EXPECT_EQ(body->storeLayerCount, 1u) << "stores were not made for one layer";
    ASSERT_NE(body->amplitudeStore, nullptr) << "no amplitude store exists";
    for (uint32_t k = 0; k < 3; ++k) {
        // Each harmonic takes 0 layers, so the carving position never advances and all three start
        // at the beginning of the store.
        EXPECT_EQ(body->harmonics[k]->amplitude, body->amplitudeStore) << "an empty harmonic points outside the store";
    }
    EXPECT_TRUE(NoteDataLayoutIsValid(body.get()));
}

TEST(NoteBodyLayout, HarmonicsAreCarvedInOrderFromTheStores) {
    BodyPtr body = MakeBody(7, {2, 1, 3});
    EXPECT_EQ(body->storeLayerCount, 6u) << "the stores do not hold the sum of the layer counts";
    // A layer fills 7 consecutive entries, one per frame. Harmonic 0's two layers end at entry 14,
    // where harmonic 1 starts, and its one layer puts harmonic 2 at 21.
    EXPECT_EQ(body->harmonics[1]->amplitude, body->amplitudeStore + 2 * 7) << "harmonic 1 does not follow harmonic 0";
    EXPECT_EQ(body->harmonics[2]->phase, body->phaseStore + 3 * 7) << "harmonic 2 does not follow harmonic 1";
    EXPECT_EQ(body->harmonics[2]->pan, body->panStore + 3 * 7);
    EXPECT_EQ(body->harmonics[2]->frequency, body->frequencyStore + 3 * 7);
    EXPECT_TRUE(NoteDataLayoutIsValid(body.get()));
}

TEST(NoteBodyLayout, AllocateWithoutCountsGivesOneLayerToEveryHarmonic) {
    // The body lives on the stack, so it ends with DLNoteDataDestroy, which empties a body but
    // leaves the struct itself in place.
    DLNoteData body{};
    body.endFrame = 4;
    ASSERT_EQ(NoteDataAllocate(&body, kFramesOfBody, 0, nullptr), 1);
    EXPECT_EQ(body.harmonicBlockCount, kMaxHarmonics) << "0 harmonics does not make room for 48";
    EXPECT_EQ(body.storeLayerCount, kMaxHarmonics) << "every harmonic should start with one layer";
    EXPECT_EQ(body.stepArray, nullptr) << "a new body has a step array";
    DLNoteDataDestroy(&body);
}

TEST(NoteBodyLayout, DestroyLeavesNothingAndCanRunTwice) {
    BodyPtr body = MakeBody(12, {1, 2});
    ASSERT_EQ(NoteDataResetStepArray(body.get()), 1);
    // release() gives up the BodyPtr's ownership, so from here on only the outer body's
    // destruction can free this copy. The cached body below is handed over in the same way.
    body->preEffectCopy = MakeBody(12, {1}).release();
    DLNoteData* cached = MakeBody(12, {1}).release();
    body->renderCache = static_cast<DLNoteData**>(std::malloc(sizeof(DLNoteData*)));
    body->renderCache[0] = cached;
    // The count has to match the number of filled entries in the array, here one.
    body->renderCacheCount = 1;

    DLNoteDataDestroy(body.get());
    EXPECT_EQ(body->harmonicCount, 0) << "destroy left harmonics counted";
    EXPECT_EQ(body->pitch, nullptr);
    EXPECT_EQ(body->formant, nullptr);
    EXPECT_EQ(body->stepArray, nullptr);
    EXPECT_EQ(body->harmonicBlocks, nullptr);
    EXPECT_EQ(body->amplitudeStore, nullptr);
    EXPECT_EQ(body->phaseStore, nullptr);
    EXPECT_EQ(body->frequencyStore, nullptr);
    EXPECT_EQ(body->panStore, nullptr);
    EXPECT_EQ(body->renderCache, nullptr) << "the render cache survived the body";
    EXPECT_EQ(body->preEffectCopy, nullptr) << "the pre-effect copy survived the body";
    for (DLHarmonicData* harmonic : body->harmonics) EXPECT_EQ(harmonic, nullptr) << "a harmonic pointer dangles";
    DLNoteDataDestroy(body.get());  // the second release must be harmless (the sanitizer build checks)
    // The null calls have no expectation of their own: returning without a crash is the whole
    // check.
    DLNoteDataDestroy(nullptr);
    DLNoteDataFree(nullptr);
    DLNoteDataRemoveHarmonicSlot(nullptr, 0);
}

TEST(NoteBodyLayout, RemovingAHarmonicSlotMovesTheLaterOnesDown) {
    BodyPtr body = MakeBody(3, {1, 1, 1});
    // The pointers are read before the removal, because the slots hold other harmonics afterwards.
    DLHarmonicData* second = body->harmonics[1];
    DLHarmonicData* third = body->harmonics[2];
    DLNoteDataRemoveHarmonicSlot(body.get(), 0);
    EXPECT_EQ(body->harmonicCount, 2);
    EXPECT_EQ(body->harmonics[0], second) << "harmonic 1 did not move to slot 0";
    EXPECT_EQ(body->harmonics[1], third) << "harmonic 2 did not move to slot 1";
    // Two harmonics are left, so slot 5 names nothing and the call must leave the count at 2.
    DLNoteDataRemoveHarmonicSlot(body.get(), 5);
    EXPECT_EQ(body->harmonicCount, 2) << "removing a slot past the count changed the body";
}

TEST(NoteBodyLayout, IdCounterStartsAtOneAndOnlyGrows) {
    EXPECT_GE(NoteDataIdCounter, 1u) << "body ids start at 1";
    // Read before MakeBody, so the expected rise of exactly 1 covers both calls: building a body
    // takes no id, and the copy takes one.
    const uint32_t before = NoteDataIdCounter;
    BodyPtr body = MakeBody(2, {1});
    DLNoteData* copy = nullptr;
    // Differs from the percussion test's copy only in the second flag, the one that asks for a new
    // id.
    ASSERT_EQ(NoteDataCopy(body.get(), &copy, false, true, false, 0, nullptr, false, -1, -1, false), 1);
    BodyPtr owned(copy);
    EXPECT_EQ(NoteDataIdCounter, before + 1) << "a copy with a new id did not advance the counter";
}
