// The repair appliers on a hand-filled repair buffer (harmonic-major levels) and its pre-effect copy of
// small render bodies: Fundamental Level against the next two harmonics, type 50 and Purify cutting
// short bumps over time, Tones & Hum cutting narrow peaks across the harmonics, Overtone Level boosting
// or shaping overtones and clearing one-frame blips, and the bodies and buffers the repairs refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "applier_fixture.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/repair_appliers.h"
#include "render/effects/repair_bump_cuts.h"
#include "support/scoped_hook.h"

namespace {

using RepairApplier = ApplierFixture;

// A render body of `harmonics` one-layer harmonics and `frames` frames of 10 ms at `pitch` Hz.
BodyPtr RenderBody(uint32_t harmonics, int32_t frames, bool percussion = false, float pitch = 220.0f) {
    BodyPtr body = MakeBody(frames, std::vector<uint8_t>(harmonics, 1), percussion, 0.01f, pitch);
    // The repairs refuse a body without this flag, so a test that forgot it would see no change at
    // all.
    body->flags |= kNoteDataRefreshRender;
    return body;
}

// One harmonic's levels over `frames` frames: `floor` everywhere, `level` at frames [from, from + count).
std::vector<float> Curve(int32_t frames, float floor, float level, int32_t from, int32_t count) {
    // The caller must keep from + count within frames, as the loop does not check. A count of 0
    // gives a flat curve, which is how the rows below write a fully cut result.
    std::vector<float> curve(static_cast<size_t>(frames), floor);
    for (int32_t f = from; f < from + count; ++f) curve[static_cast<size_t>(f)] = level;
    return curve;
}

// A buffer of frames x harmonics in which every frame holds the same column of harmonic levels.
std::vector<float> Columns(const std::vector<float>& column, int32_t frames) {
    // Each harmonic's frames lie together, so harmonic h at frame f is at h * frames + f, the
    // index the checks use.
    std::vector<float> buffer;
    for (float level : column) buffer.insert(buffer.end(), static_cast<size_t>(frames), level);
    return buffer;
}

TEST_F(RepairApplier, FundamentalLevelLowersOrRaisesTheFundamentalOnly) {
    struct Row {
        const char* name;
        uint32_t harmonics;
        float percent;
        float fundamental;  // before: 100, the overtones 60 and 70
    };
    // A negative value scales the fundamental itself: 100 less 25 % is 75. A positive one takes
    // that share of the next two harmonics' sum and keeps the larger of it and the old level: 50 %
    // of 60 + 70 is 65, which loses to 100, while 100 % gives 130. With a single overtone the sum
    // is 60, so nothing changes.
    const Row rows[] = {
        {"-100 % silences it", 3, -100.0f, 0.0f},
        {"-25 % takes a quarter off", 3, -25.0f, 75.0f},
        {"+50 % of 130 is under its own level", 3, 50.0f, 100.0f},
        {"+100 % raises it to 130", 3, 100.0f, 130.0f},
        {"+100 % with one overtone counts only that one", 2, 100.0f, 100.0f},
        {"+100 % without overtones keeps it", 1, 100.0f, 100.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = MakeBody(2, std::vector<uint8_t>(row.harmonics, 1));
        body->flags |= kNoteDataRefreshRender;
        const float levels[3] = {100.0f, 60.0f, 70.0f};
        std::vector<float> buffer;
        for (uint32_t h = 0; h < row.harmonics; ++h) buffer.insert(buffer.end(), 2, levels[h]);
        // Null stands where the other repairs take the pre-effect copy, so this one has to work
        // from the buffer alone.
        EXPECT_TRUE(FundamentalLevelApply(body.get(), &Entry(53, {row.percent}), buffer.data(), nullptr, 1, 0.0f))
            << "the repair did not run";
        for (int32_t f = 0; f < 2; ++f) {
            EXPECT_FLOAT_EQ(buffer[f], row.fundamental) << "frame " << f << "'s fundamental is wrong";
            for (uint32_t h = 1; h < row.harmonics; ++h) {
                EXPECT_FLOAT_EQ(buffer[h * 2 + f], levels[h]) << "overtone " << h << " moved";
            }
        }
    }
}

TEST_F(RepairApplier, RepairsRefuseOtherBodiesAndMissingBuffers) {
    BodyPtr body = MakeBody(2, {1, 1});
    std::vector<float> buffer = {100.0f, 100.0f, 50.0f, 50.0f};
    // -100 % would silence the fundamental, so a repair that ran by mistake could not go
    // unnoticed.
    EXPECT_FALSE(FundamentalLevelApply(body.get(), &Entry(53, {-100.0f}), buffer.data(), nullptr, 1, 0.0f))
        << "a body that is not a render body was repaired";
    EXPECT_EQ(buffer[0], 100.0f) << "the buffer changed for a body that is not a render body";
    // With the flag set, the null buffer is the one reason left for the next call to refuse.
    body->flags |= kNoteDataRefreshRender;
    EXPECT_FALSE(FundamentalLevelApply(body.get(), &Entry(53, {-100.0f}), nullptr, nullptr, 1, 0.0f))
        << "a repair ran without a buffer";
}

TEST_F(RepairApplier, Type50CutsBumpsShorterThanItsValueFromValleyToValley) {
    // 0.2 s at 10 ms frames smooths over +-3 frames, so a bump of n frames on silence spans n + 6 frames
    // of the smoothed curve from valley to valley.
    struct Row {
        const char* name;
        int32_t width;
        bool cut;
    };
    // The limit of 0.2 s is 20 frames. Widths 4 and 13 give spans of 10 and 19 frames, below it;
    // width 24 gives 30, above it.
    const Row rows[] = {
        {"4 frames span 10 and are cut", 4, true},
        {"13 frames span 19 and are cut", 13, true},
        {"24 frames span 30 and are kept", 24, false},
    };
    constexpr int32_t kFrames = 60;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = RenderBody(1, kFrames);
        // The widest bump ends at frame 43, so even with 3 frames of smoothing on either side its
        // valleys stay inside the 60 frames.
        std::vector<float> buffer = Curve(kFrames, 0.0f, 3000.0f, 20, row.width);
        std::vector<float> copy = buffer;
        // The repair writes to both the buffer and the copy, so the old levels need a third vector
        // that it never sees.
        const std::vector<float> before = buffer;
        EXPECT_TRUE(RepairType50Apply(body.get(), &Entry(50, {0.2f}), buffer.data(), copy.data(), 0.0f))
            << "the repair did not run";
        for (int32_t f = 0; f < kFrames; ++f) {
            // The smoothed curve serves to find the valleys and must not reach the buffer: a kept
            // bump has its old, sharp-edged levels, and a cut one falls to the silence at its
            // valleys.
            EXPECT_FLOAT_EQ(buffer[f], row.cut ? 0.0f : before[f]) << "frame " << f << " has the wrong level";
        }
        EXPECT_EQ(copy, buffer) << "the pre-effect copy did not take the result";
    }
}

TEST_F(RepairApplier, PurifyCutsSpikesDownToTheLineBetweenTheirValleys) {
    struct Row {
        const char* name;
        std::vector<float> levels;
        float percent;
        float start, end;          // the entry's span; -1 for the whole note
        std::vector<float> after;  // expected
    };
    constexpr int32_t kFrames = 30;
    // Half of the 20000 peak is 10000. The floor of 5000 lies below that, so the frames above half
    // are just the raised ones: two here, five in the next curve.
    const std::vector<float> jump = Curve(kFrames, 5000.0f, 20000.0f, 10, 2);
    const std::vector<float> wide = Curve(kFrames, 5000.0f, 20000.0f, 10, 5);
    // This hump is 12 frames wide, longer than the one kept above, but its peak of 1500 is below
    // 1638.35, 5 % of 32767. Its width therefore does not save it.
    const std::vector<float> quiet = Curve(kFrames, 500.0f, 1500.0f, 8, 12);
    std::vector<float> rising(kFrames);
    // The curve climbs to 2900, above the 5 % level, and never falls again, so there is no second
    // valley to draw a line to.
    for (int32_t f = 0; f < kFrames; ++f) rising[f] = 100.0f * static_cast<float>(f);
    // At 40 % the result goes 40 % of the way from the old level to the cut one: 20000 - 0.4 x
    // 15000 = 14000.
    std::vector<float> mixed = Curve(kFrames, 5000.0f, 14000.0f, 10, 2);
    // The span from 0.095 s to 0.105 s holds only frame 10 of the 10 ms frames. That frame is
    // mixed to 14000; frame 11, outside it, keeps the full cut of 5000. The percentage thus
    // softens the cut within the span and does not limit the cut to it.
    std::vector<float> spanMixed = Curve(kFrames, 5000.0f, 14000.0f, 10, 1);
    const Row rows[] = {
        {"a two-frame jump at 100 % goes down to the floor", jump, 100.0f, -1.0f, -1.0f, Curve(kFrames, 5000.0f, 0, 0, 0)},
        {"five frames above half the peak are kept", wide, 100.0f, -1.0f, -1.0f, wide},
        {"levels under 1638.35 are all cut", quiet, 100.0f, -1.0f, -1.0f, Curve(kFrames, 500.0f, 0, 0, 0)},
        {"a steady rise has no spike", rising, 100.0f, -1.0f, -1.0f, rising},
        {"40 % mixes the cut level with the old", jump, 40.0f, -1.0f, -1.0f, mixed},
        {"outside the span the full cut stays", jump, 40.0f, 0.095f, 0.105f, spanMixed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = RenderBody(1, kFrames);
        std::vector<float> buffer = row.levels;
        std::vector<float> copy = buffer;
        EXPECT_TRUE(PurifyApply(body.get(), &Entry(54, {row.percent}, row.start, row.end), buffer.data(), copy.data(),
                                0.0f))
            << "the repair did not run";
        for (int32_t f = 0; f < kFrames; ++f) {
            // The mixed levels come from float arithmetic, hence a small tolerance instead of an
            // exact match.
            EXPECT_NEAR(buffer[f], row.after[f], 0.01f) << "frame " << f << " has the wrong level";
        }
        EXPECT_EQ(copy, buffer) << "the pre-effect copy did not take the result";
    }
}

TEST_F(RepairApplier, TonesAndHumCutsPeaksNarrowerThanItsValue) {
    // Harmonics at multiples of 100 Hz (read from the pitch where the layers hold no frequency); the peak
    // at harmonic 3 is 200 Hz wide, the one at harmonic 5 300 Hz.
    const std::vector<float> levels = {1000, 600, 300, 1200, 300, 900, 700, 500};
    // A percussion body's strong first harmonic, its layers at 100 Hz steps: 100 Hz wide.
    const std::vector<float> strongFirst = {2000, 100, 50};
    struct Row {
        const char* name;
        bool percussion;
        std::vector<float> column;
        float hertz;
        std::vector<float> after;  // expected
    };
    // The pitched row uses 500 Hz, more than its whole series of three harmonics spans, so nothing
    // but the rule for pitched fundamentals can keep it. In the percussion row that is cut, the
    // weaker harmonics on the falling side go to 0 with the first.
    const Row rows[] = {
        {"150 Hz keeps both peaks", false, levels, 150.0f, levels},
        {"250 Hz cuts the narrower one", false, levels, 250.0f, {1000, 600, 300, 300, 300, 900, 700, 500}},
        {"350 Hz cuts both", false, levels, 350.0f, {1000, 600, 300, 300, 300, 300, 300, 300}},
        {"a pitched fundamental is never cut", false, strongFirst, 500.0f, strongFirst},
        {"a percussion fundamental narrower than the value is cut", true, strongFirst, 150.0f, {0, 0, 0}},
        {"a percussion fundamental wider than the value stays", true, strongFirst, 50.0f, strongFirst},
    };
    constexpr int32_t kFrames = 2;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto harmonics = static_cast<uint32_t>(row.column.size());
        BodyPtr body = RenderBody(harmonics, kFrames, row.percussion, 100.0f);
        // The percussion rows take 100, 200 and 300 Hz from slot 0 of their harmonics. The pitched
        // rows leave the frequencies alone and rely on the body's pitch of 100 Hz, so both ways of
        // finding a width are covered.
        if (row.percussion) {
            for (uint32_t h = 0; h < harmonics; ++h) body->harmonics[h]->frequency[0] = 100.0f * (h + 1);
        }
        std::vector<float> buffer = Columns(row.column, kFrames);
        std::vector<float> copy = buffer;
        EXPECT_TRUE(TonesHumApply(body.get(), &Entry(51, {row.hertz}), buffer.data(), copy.data(), 0.0f))
            << "the repair did not run";
        for (uint32_t h = 0; h < harmonics; ++h) {
            for (int32_t f = 0; f < kFrames; ++f) {
                EXPECT_FLOAT_EQ(buffer[h * kFrames + f], row.after[h]) << "harmonic " << h << " at frame " << f;
            }
        }
        EXPECT_EQ(copy, buffer) << "the pre-effect copy did not take the result";
    }
}

// The analysis' series shaping stood in by a quarter of every level; remembers the pitch it was given.
float shapedPitch = 0.0f;
// A plain quarter is easy to predict, which lets the rows below tell the shaped value from the
// limit on how far a level may drop.
void QuarterSeries(const float* x, float* y, int32_t n, float f) {
    shapedPitch = f;
    for (int32_t i = 0; i < n; ++i) y[i] = x[i] / 4.0f;
}

// Starts from the hooks already installed and replaces one, so the other services keep working
// during the test.
EffectServiceHooks ShapingHooks() {
    EffectServiceHooks hooks = InstalledHook(SetEffectServiceHooks);
    hooks.spectrumPickPeaks = QuarterSeries;
    return hooks;
}

TEST_F(RepairApplier, OvertoneLevelBoostsStandingOutOvertonesOrPullsTowardsTheShapedSeries) {
    // Must stay in scope for the whole loop, since the rows with negative steps depend on the
    // quarter series.
    ScopedHook<EffectServiceHooks> shaping(SetEffectServiceHooks, ShapingHooks());
    const std::vector<float> levels = {1000, 400, 900, 300, 200};
    struct Row {
        const char* name;
        std::vector<float> column;
        float steps;
        std::vector<float> after;  // expected
    };
    // Ten steps are a factor of two, so +30 is 2^3 = 8: 900 becomes 7200, and 5000 would reach
    // 40000 but stops at 32767. Downwards the same factor is a floor under the shaped value: at
    // -10 the 900 goes to 450 rather than 225, while at -30 the floor is 112.5 and the shaped 225
    // stands. The fundamental stays at 1000 in every row.
    const Row rows[] = {
        {"+10 doubles the one standing out", levels, 10.0f, {1000, 400, 1800, 300, 200}},
        {"+30 boosts it eightfold", levels, 30.0f, {1000, 400, 7200, 300, 200}},
        {"+30 stops at full scale", {1000, 400, 5000, 300, 200}, 30.0f, {1000, 400, 32767, 300, 200}},
        {"-10 shapes no lower than half", levels, -10.0f, {1000, 200, 450, 150, 100}},
        {"-30 takes the shaped quarter", levels, -30.0f, {1000, 100, 225, 75, 50}},
    };
    constexpr int32_t kFrames = 2;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = RenderBody(static_cast<uint32_t>(row.column.size()), kFrames);
        std::vector<float> buffer = Columns(row.column, kFrames);
        std::vector<float> copy = buffer;
        // Reset for each row, so a pitch remembered from an earlier one cannot satisfy the check
        // below.
        shapedPitch = 0.0f;
        EXPECT_TRUE(OvertoneLevelApply(body.get(), &Entry(52, {row.steps}), buffer.data(), copy.data(), 1, 0.0f))
            << "the repair did not run";
        for (uint32_t h = 0; h < row.column.size(); ++h) {
            for (int32_t f = 0; f < kFrames; ++f) {
                EXPECT_NEAR(buffer[h * kFrames + f], row.after[h], 0.01f) << "harmonic " << h << " at frame " << f;
            }
        }
        if (row.steps < 0.0f) {
            EXPECT_FLOAT_EQ(shapedPitch, 220.0f) << "the series was shaped for the wrong pitch";
        }
        EXPECT_EQ(copy, buffer) << "the pre-effect copy did not take the result";
    }
}

// Unlike the boost, this cleaning changes the amplitudes stored in the body's layers, so the test
// reads them back from there and does not look at the buffer's levels.
TEST_F(RepairApplier, OvertoneLevelClearsOneFrameBlipsOnlyAtFrameStepOne) {
    // Harmonic 1 has two layers: a blip at frame 1 between silent frames, a two-frame sound at 4 and 5.
    const std::vector<uint16_t> layer = {0, 500, 0, 0, 500, 500, 0};
    constexpr int32_t kFrames = 7;
    for (int32_t step : {1, 2}) {
        SCOPED_TRACE(step == 1 ? "frame step 1" : "frame step 2");
        BodyPtr body = MakeBody(kFrames, {1, 2});
        body->flags |= kNoteDataRefreshRender;
        for (int32_t f = 0; f < kFrames; ++f) {
            body->harmonics[0]->amplitude[f] = layer[f];
            body->harmonics[1]->amplitude[f] = layer[f];
            // A harmonic's layers follow one another in the same array, so layer 1 begins at
            // kFrames.
            body->harmonics[1]->amplitude[kFrames + f] = layer[f];
        }
        std::vector<float> buffer(2 * kFrames, 100.0f);
        std::vector<float> copy = buffer;
        EXPECT_TRUE(OvertoneLevelApply(body.get(), &Entry(52, {10.0f}), buffer.data(), copy.data(), step, 0.0f))
            << "the repair did not run";
        for (int32_t f = 0; f < kFrames; ++f) {
            // Just frame 1 at step 1 is expected to be cleared. Frames 4 and 5 support each other
            // and stay, and at step 2 even the single frame must survive.
            const uint16_t expected = step == 1 && f == 1 ? 0 : layer[f];
            EXPECT_EQ(AmplitudeOf(body.get(), 1, 0, f), expected) << "layer 0 of the overtone at frame " << f;
            EXPECT_EQ(AmplitudeOf(body.get(), 1, 1, f), expected) << "layer 1 of the overtone at frame " << f;
            EXPECT_EQ(AmplitudeOf(body.get(), 0, 0, f), layer[f]) << "the fundamental lost frame " << f;
        }
    }
}

TEST_F(RepairApplier, EveryRepairRefusesOtherBodiesAndMissingBuffers) {
    using Apply = std::function<bool(DLNoteData*, const EffectEntry*, float*, float*)>;
    struct Row {
        const char* name;
        uint32_t type;
        float value;
        Apply apply;
    };
    // The lambdas give the four repairs one signature, fixing the trailing arguments. The values
    // are chosen per type, as the unit differs: seconds for type 50, hertz for Tones & Hum, steps
    // for Overtone Level and percent for Purify.
    const Row rows[] = {
        {"type 50", 50, 0.2f, [](DLNoteData* b, const EffectEntry* e, float* x, float* y) {
             return RepairType50Apply(b, e, x, y, 0.0f);
         }},
        {"Tones & Hum", 51, 1000.0f, [](DLNoteData* b, const EffectEntry* e, float* x, float* y) {
             return TonesHumApply(b, e, x, y, 0.0f);
         }},
        {"Overtone Level", 52, 10.0f, [](DLNoteData* b, const EffectEntry* e, float* x, float* y) {
             return OvertoneLevelApply(b, e, x, y, 1, 0.0f);
         }},
        {"Purify", 54, 100.0f, [](DLNoteData* b, const EffectEntry* e, float* x, float* y) {
             return PurifyApply(b, e, x, y, 0.0f);
         }},
    };
    constexpr int32_t kFrames = 8;
    // Three harmonics of 8 frames. The first and last jump to 9000 at frames 2 and 3 while the
    // middle one stays at 100, so there are bumps over time as well as a dip across the harmonics
    // in those frames.
    const std::vector<float> levels = {0, 0, 9000, 9000, 0, 0, 0, 0, 100, 100, 100, 100, 100, 100, 100, 100,
                                       0, 0, 9000, 9000, 0, 0, 0, 0};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = MakeBody(kFrames, {1, 1, 1});
        std::vector<float> buffer = levels;
        std::vector<float> copy = levels;
        const EffectEntry& entry = Entry(row.type, {row.value});
        // This call must come before the flag is set, because the same body serves all three
        // calls.
        EXPECT_FALSE(row.apply(body.get(), &entry, buffer.data(), copy.data()))
            << "a body that is not a render body was repaired";
        EXPECT_EQ(buffer, levels) << "the buffer changed for a body that is not a render body";
        body->flags |= kNoteDataRefreshRender;
        EXPECT_FALSE(row.apply(body.get(), &entry, nullptr, copy.data())) << "a repair ran without a buffer";
        EXPECT_EQ(copy, levels) << "the copy changed without a buffer";
        // The same body and entry now run, which shows that the two refusals came from the flag
        // and the null buffer and not from the entry or the levels.
        EXPECT_TRUE(row.apply(body.get(), &entry, buffer.data(), copy.data())) << "the repair did not run";
    }
}

}  // namespace
