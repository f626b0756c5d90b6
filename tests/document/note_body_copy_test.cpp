// Copying note bodies with every option: room for re-pitching (expandTo48), overridden harmonic and
// layer counts, synthesis of missing layers or silence, new ids, effects and step arrays, and a copy
// that fails for memory without touching its source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "body_fixture.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_step_array.h"

#ifdef __SANITIZE_ADDRESS__
// A copy too large for memory must come back as a failure here, not as a sanitizer report.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

// Runs NoteDataCopy under different options and compares the result with sample values that can be
// computed again from harmonic, layer and frame. A successful copy comes back as a raw pointer
// that the caller owns, so the tests put it in a BodyPtr at once. Tests that need only expansion
// or the synthesis switch go through CopyOf, which expects success and returns the new body; the
// others call NoteDataCopy directly to set the remaining arguments or to see a failure.
DLNoteData* CopyOf(const DLNoteData* source, bool expandTo48, bool noSynthesis = false) {
    DLNoteData* copy = nullptr;
    // EXPECT is used because a fatal ASSERT cannot return from a function with a value; callers
    // therefore test the pointer themselves before reading it.
    EXPECT_EQ(NoteDataCopy(source, &copy, expandTo48, false, false, 0, nullptr, noSynthesis, -1, -1, false), 1)
        << "the copy failed";
    return copy;
}

// The amplitude-weighted pan of the source at one frame, as synthesis places new layers.
int16_t SourcePanAt(const DLNoteData* source, int32_t t) {
    // Sums amplitude times pan over all layers and divides by the summed amplitude, so loud layers
    // count most. The source must have some amplitude at frame t, as the divisor would otherwise
    // be 0.
    double weighted = 0.0;
    double weights = 0.0;
    for (uint32_t k = 0; k < source->harmonicCount; ++k) {
        for (uint32_t l = 0; l < source->layerCounts[k]; ++l) {
            weighted += static_cast<double>(AmplitudeOf(source, k, l, t)) * PanOf(source, k, l, t);
            weights += AmplitudeOf(source, k, l, t);
        }
    }
    return static_cast<int16_t>(std::round(weighted / weights));
}

}  // namespace

// The source has six frames, a 0.01 s step, a 220 Hz fundamental and uneven layer counts. Raised
// to three layers each, harmonic 0 lacks one layer, harmonic 1 lacks two, harmonic 2 is already
// full and harmonics 3 to 11 are new, so one source covers both kept and added layers.
class NoteBodyCopyExpand : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = MakeBody(6, {2, 1, 3}, false, 0.01f, 220.0f);
        FillTestSamples(source_.get());
    }
    BodyPtr source_;
};

TEST_F(NoteBodyCopyExpand, GivesTwelveHarmonicsOfThreeLayersThenNone) {
    BodyPtr copy(CopyOf(source_.get(), true));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->harmonicCount, 48) << "an expanded copy must hold 48 harmonics";
    for (uint32_t k = 0; k < 48; ++k) {
        SCOPED_TRACE(k);
        // Harmonics 12 to 47 have no layers but still need a record, because the next check reads
        // each one's number. Numbers start at 1 while indexes start at 0.
        EXPECT_EQ(copy->layerCounts[k], k < 12 ? 3 : 0) << "wrong layer count after expanding";
        EXPECT_EQ(copy->harmonics[k]->harmonicNumber, k + 1) << "wrong harmonic number";
    }
    EXPECT_TRUE(NoteDataLayoutIsValid(copy.get()));
}

TEST_F(NoteBodyCopyExpand, KeepsTheSourceSamples) {
    BodyPtr copy(CopyOf(source_.get(), true));
    ASSERT_TRUE(copy);
    for (uint32_t k = 0; k < 3; ++k) {
        // The loop stops at the source's own layer counts, since layers beyond them have no source
        // samples to compare with.
        for (uint32_t l = 0; l < source_->layerCounts[k]; ++l) {
            for (int32_t t = 0; t < 6; ++t) {
                SCOPED_TRACE(testing::Message() << "harmonic " << k << " layer " << l << " frame " << t);
                EXPECT_EQ(AmplitudeOf(copy.get(), k, l, t), TestAmplitude(k, l, t)) << "amplitude changed in the copy";
                EXPECT_EQ(PhaseOf(copy.get(), k, l, t), TestPhase(k, l, t)) << "phase changed in the copy";
                EXPECT_EQ(FrequencyOf(copy.get(), k, l, t), TestFrequency(k, l, t)) << "frequency changed";
                EXPECT_EQ(PanOf(copy.get(), k, l, t), TestPan(k, l, t)) << "pan changed in the copy";
            }
        }
    }
    EXPECT_EQ(copy->pitch[5], 220.0f) << "the fundamental was not copied";
}

TEST_F(NoteBodyCopyExpand, SynthesisesNewLayersSilentWithRunningPhase) {
    BodyPtr copy(CopyOf(source_.get(), true));
    ASSERT_TRUE(copy);
    struct NewLayer { uint32_t k, l; };
    // The first three rows fill gaps in harmonics the source has; the last three lie in harmonics
    // it lacks, up to index 11, the last one given layers.
    const NewLayer kNew[] = {{0, 2}, {1, 1}, {1, 2}, {3, 0}, {7, 1}, {11, 2}};
    for (const NewLayer& row : kNew) {
        SCOPED_TRACE(testing::Message() << "harmonic " << row.k << " layer " << row.l);
        // Model frequency is the fundamental times the harmonic number, so index 3 gives 220 * 4 =
        // 880 Hz.
        const float f = 220.0f * static_cast<float>(row.k + 1);
        float phase = 0.0f;
        for (int32_t t = 0; t < 6; ++t) {
            EXPECT_EQ(AmplitudeOf(copy.get(), row.k, row.l, t), 0) << "a synthesised layer is not silent";
            EXPECT_FLOAT_EQ(FrequencyOf(copy.get(), row.k, row.l, t), f) << "wrong model frequency";
            EXPECT_EQ(PanOf(copy.get(), row.k, row.l, t), SourcePanAt(source_.get(), t)) << "pan not the source's";
            uint32_t expected = 0;
            // Both halves of the pair take the same phase. The packed values are compared exactly,
            // so the phase is summed frame by frame in float; multiplying by t could round
            // differently.
            DLPackPhasePair(&expected, phase, phase);
            EXPECT_EQ(PhaseOf(copy.get(), row.k, row.l, t), expected) << "phase does not run with the frequency";
            // Advances by one frame in radians: for 220 Hz that is 2.2 turns, about 13.82. It
            // comes after the checks so that frame 0 is tested at phase 0.
            phase += f * 0.01f * 6.2831855f;
        }
        EXPECT_EQ(PhaseOf(copy.get(), row.k, row.l, 0), 0u) << "the first frame's phase pair is not 0";
    }
}

TEST_F(NoteBodyCopyExpand, LeavesNewLayersZeroWhenSynthesisIsNotAllowed) {
    struct Case { const char* name; float step; bool noSynthesis; };
    // Either condition is enough to stop synthesis: the first row allows it but has no time
    // between frames, the second has a usable step but forbids it.
    const Case kCases[] = {{"time step 0", 0.0f, false}, {"noSynthesis", 0.01f, true}};
    for (const Case& row : kCases) {
        SCOPED_TRACE(row.name);
        source_->timeStep = row.step;
        BodyPtr copy(CopyOf(source_.get(), true, row.noSynthesis));
        ASSERT_TRUE(copy);
        for (int32_t t = 0; t < 6; ++t) {
            // Silence alone proves nothing, as synthesised layers are silent too. Phase and
            // frequency tell the cases apart: harmonic index 5 would otherwise carry 220 * 6 =
            // 1320 Hz.
            EXPECT_EQ(AmplitudeOf(copy.get(), 0, 2, t), 0);
            EXPECT_EQ(PhaseOf(copy.get(), 0, 2, t), 0u) << "a new layer got a phase";
            EXPECT_EQ(FrequencyOf(copy.get(), 5, 1, t), 0.0f) << "a new harmonic got a frequency";
            EXPECT_EQ(PanOf(copy.get(), 1, 2, t), 0) << "a new layer got a pan";
        }
        EXPECT_EQ(AmplitudeOf(copy.get(), 2, 2, 5), TestAmplitude(2, 2, 5)) << "source samples were lost";
    }
}

TEST(NoteBodyCopy, PercussionSourceIsNotExpanded) {
    BodyPtr source = MakeBody(5, {1, 2}, true);
    // Expansion is requested and the call still succeeds; the percussion body just keeps its own
    // two harmonics and their layer counts.
    BodyPtr copy(CopyOf(source.get(), true));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->harmonicCount, 2) << "a percussion body was expanded";
    EXPECT_EQ(copy->layerCounts[1], 2);
}

TEST(NoteBodyCopy, OverriddenCountsShapeTheCopy) {
    BodyPtr source = MakeBody(4, {1, 1, 1}, false, 0.01f, 100.0f);
    FillTestSamples(source.get());
    // Counts not listed are 0. The copy thus drops the source's third harmonic while giving the
    // first two more layers than they had.
    uint8_t counts[kMaxHarmonics] = {2, 3};
    DLNoteData* copied = nullptr;
    ASSERT_EQ(NoteDataCopy(source.get(), &copied, false, false, false, 2, counts, false, -1, -1, false), 1);
    BodyPtr copy(copied);
    EXPECT_EQ(copy->harmonicCount, 2) << "the given harmonic count was not used";
    EXPECT_EQ(copy->layerCounts[1], 3) << "the given layer counts were not used";
    EXPECT_EQ(AmplitudeOf(copy.get(), 1, 0, 3), TestAmplitude(1, 0, 3)) << "the kept layer lost its samples";
    // Harmonic index 1 over a 100 Hz fundamental gives 100 * 2 = 200 Hz.
    EXPECT_FLOAT_EQ(FrequencyOf(copy.get(), 1, 2, 0), 200.0f) << "an added layer was not synthesised";
    // The first copy already belongs to its BodyPtr, so passing the same pointer variable again
    // cannot lose it.
    EXPECT_EQ(NoteDataCopy(source.get(), &copied, false, false, false, 49, counts, false, -1, -1, false), 0)
        << "more than 48 harmonics were accepted";
}

TEST(NoteBodyCopy, NewIdOnlyWhenAsked) {
    BodyPtr source = MakeBody(2, {1});
    source->id = 77;
    DLNoteData* same = nullptr;
    ASSERT_EQ(NoteDataCopy(source.get(), &same, false, false, false, 0, nullptr, false, -1, -1, false), 1);
    BodyPtr sameOwned(same);
    EXPECT_EQ(same->id, 77u) << "a plain copy must share the source's id";

    // Read before the copy, because the new body takes the counter's value as it stood when the
    // call began.
    const uint32_t next = NoteDataIdCounter;
    DLNoteData* fresh = nullptr;
    ASSERT_EQ(NoteDataCopy(source.get(), &fresh, false, true, false, 0, nullptr, false, -1, -1, false), 1);
    BodyPtr freshOwned(fresh);
    EXPECT_EQ(fresh->id, next) << "a copy with newId did not take the next id";
    EXPECT_EQ(source->id, 77u) << "the source's id changed";
}

TEST(NoteBodyCopy, EffectsAndStepArrayOnlyWhenAsked) {
    BodyPtr source = MakeBody(3, {1});
    source->effects = static_cast<EffectEntry*>(std::calloc(2, sizeof(EffectEntry)));
    // The zeroed first entry and the marked second one show whether the copy reached past the
    // start of the list.
    source->effects[1].key = 15;
    source->effectCount = 2;
    source->effectCapacity = 2;
    // The step array has to be set up before an element can be written.
    ASSERT_EQ(NoteDataResetStepArray(source.get()), 1);
    source->stepArray[2] = 0.02f;

    DLNoteData* plain = nullptr;
    ASSERT_EQ(NoteDataCopy(source.get(), &plain, false, false, false, 0, nullptr, false, -1, -1, false), 1);
    BodyPtr plainOwned(plain);
    EXPECT_EQ(plain->effectCount, 0) << "effects were copied without being asked";
    EXPECT_EQ(plain->effects, nullptr);
    EXPECT_EQ(plain->stepArray, nullptr) << "the step array was carried without being asked";

    DLNoteData* full = nullptr;
    // Compared with the plain copy, only the fifth and the last argument change; together they
    // bring the effects and the step array.
    ASSERT_EQ(NoteDataCopy(source.get(), &full, false, false, true, 0, nullptr, false, -1, -1, true), 1);
    BodyPtr fullOwned(full);
    ASSERT_EQ(full->effectCount, 2) << "the effect entries were not copied";
    // Separate lists matter because each body is released by its own BodyPtr, and a shared one
    // would be released twice.
    EXPECT_NE(full->effects, source->effects) << "the copy shares the source's effect list";
    EXPECT_EQ(full->effects[1].key, 15u);
    ASSERT_NE(full->stepArray, nullptr) << "the step array was not copied";
    EXPECT_NE(full->stepArray, source->stepArray) << "the copy shares the source's step array";
    EXPECT_EQ(full->stepArray[2], 0.02f);
}

TEST(NoteBodyCopy, NoSourceLeavesOutUntouched) {
    // A marker that is never dereferenced. Being non-null, it tells an untouched argument from one
    // set to null.
    DLNoteData* out = reinterpret_cast<DLNoteData*>(0x1234);
    EXPECT_EQ(NoteDataCopy(nullptr, &out, false, false, false, 0, nullptr, false, -1, -1, false), 0);
    EXPECT_EQ(out, reinterpret_cast<DLNoteData*>(0x1234)) << "a copy of nothing wrote its out argument";
}

TEST(NoteBodyCopy, FailedCopyFreesOnlyWhatItMadeAndKeepsTheSource) {
    // A percussion source whose frame range claims 2^31 - 1 frames: the copy's stores for 48 harmonics
    // of 255 layers cannot be had, while the source's own small arrays are never read.
    BodyPtr source = MakeBody(4, {2, 1}, true);
    FillTestSamples(source.get());
    source->effects = static_cast<EffectEntry*>(std::calloc(1, sizeof(EffectEntry)));
    source->effectCount = 1;
    source->effectCapacity = 1;
    // The true end frame and the array pointers are kept so the source can be restored and
    // compared after the call.
    const int32_t realEnd = source->endFrame;
    float* pitch = source->pitch;
    uint16_t* amplitudes = source->amplitudeStore;
    // With 48 * 255 = 12240 layers, 16-bit amplitudes alone would need about 52 TB.
    source->endFrame = INT32_MAX;
    uint8_t counts[kMaxHarmonics];
    std::memset(counts, 255, sizeof counts);
    // Unlike a call without a source, which leaves this marker alone, a copy that fails for memory
    // must replace it with null.
    DLNoteData* out = reinterpret_cast<DLNoteData*>(0x1234);
    const int result = NoteDataCopy(source.get(), &out, false, true, true, 48, counts, false, -1, -1, false);
    // Restored before any check, since the layout test and the sample reads below need the range
    // that the arrays were really made for.
    source->endFrame = realEnd;
    EXPECT_EQ(result, 0) << "a copy too large for memory reported success";
    EXPECT_EQ(out, nullptr) << "a failed copy left something in its out argument";
    EXPECT_EQ(source->pitch, pitch) << "the failed copy touched the source";
    EXPECT_EQ(source->amplitudeStore, amplitudes);
    EXPECT_EQ(source->effectCount, 1);
    EXPECT_EQ(AmplitudeOf(source.get(), 1, 0, 3), TestAmplitude(1, 0, 3)) << "the source's samples changed";
    EXPECT_TRUE(NoteDataLayoutIsValid(source.get()));
}

TEST(NoteBodyCopy, CopyOfACopyAndRebuildsReleaseCleanly) {
    // Run under the sanitizer build: copies of copies with caches and pre-effect copies hung on them
    // must all be released exactly once.
    BodyPtr source = MakeBody(8, {2, 2});
    FillTestSamples(source.get());
    DLNoteData* first = nullptr;
    // The first copy is expanded to 48 harmonics with a new id; the second then copies that larger
    // body as it is.
    ASSERT_EQ(NoteDataCopy(source.get(), &first, true, true, false, 0, nullptr, false, -1, -1, false), 1);
    DLNoteData* second = nullptr;
    ASSERT_EQ(NoteDataCopy(first, &second, false, false, false, 0, nullptr, false, -1, -1, false), 1);
    // Hanging the second copy on the first hands over its ownership, so only the first gets a
    // BodyPtr; a second owner would release it twice.
    first->preEffectCopy = second;
    BodyPtr owned(first);
    EXPECT_TRUE(NoteDataLayoutIsValid(first));
}
