// Quantize Pitch, Flatten Pitch and Pitch To Scale (below 2 %) on small bodies of 10 ms frames, with C
// major in force: frames snapped to the scale (a tie going lower) by the amount, a note flattened onto
// its scale pitch, the contour transposed towards it or, already on it, quantized frame by frame, and
// the bodies the corrections leave alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "applier_fixture.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_record.h"
#include "document/timing/musical_scales.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/pitch_quantizer.h"
#include "support/scoped_hook.h"

namespace {

// Indexed by pitch number modulo 12 with C at 0, so 60 and 64 are on the scale and 61 is not.
constexpr uint8_t kCMajor[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
constexpr uint8_t kChromatic[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// The scale the tests put in force; C major unless a test says otherwise.
const uint8_t* scaleInForce = kCMajor;

// Stands in for the scale lookup and gives the same mask whatever track and time are asked for. It
// is a plain function without state of its own, so tests choose the scale through the scaleInForce
// global.
int32_t ScaleInForce(uint8_t* mask, int32_t, uint16_t, float) {
    for (uint32_t i = 0; i < 12; ++i) mask[i] = scaleInForce[i];
    return 0;
}

// The palette sound the tests treat as coming from a Sound Palette Fep.
constexpr uint64_t kPaletteSoundKey = (uint64_t{7} << 16) | 224;
bool FromPaletteFep(uint64_t key) { return key == kPaletteSoundKey; }

// A scale in force everywhere (C major unless a test sets another), snapped by the scale code itself.
class PitchQuantizer : public ApplierFixture {
protected:
    // Starts from the hooks already installed and replaces two, so the rest keep working. The
    // setter returns the previous set, which TearDown needs.
    void SetUp() override {
        ApplierFixture::SetUp();
        EffectServiceHooks hooks = InstalledHook(SetEffectServiceHooks);
        hooks.scaleMaskAtTime = ScaleInForce;
        hooks.soundFromPaletteFep = FromPaletteFep;
        // The scale is a global that some tests switch to chromatic, so it is set back here or the
        // next test would inherit it.
        scaleInForce = kCMajor;
        saved = SetEffectServiceHooks(hooks);
    }
    void TearDown() override {
        SetEffectServiceHooks(saved);
        ApplierFixture::TearDown();
    }

    // A body whose frame f sounds at pitch number pitches[f] (0: unvoiced).
    static BodyPtr BodyAt(const std::vector<double>& pitches) {
        // Only the target pitch is rewritten; the harmonics stay as FlatBody made them, so these
        // tests judge a correction by the pitch array alone.
        BodyPtr body = FlatBody(static_cast<int32_t>(pitches.size()));
        for (size_t f = 0; f < pitches.size(); ++f) {
            body->pitch[f] = pitches[f] > 0.0 ? static_cast<float>(DLPitchToFrequency(pitches[f], 440.0)) : 0.0f;
        }
        return body;
    }
    // Reports 0 for an unvoiced frame, matching what BodyAt takes, and keeps a frequency of 0 out
    // of the logarithmic conversion.
    static double PitchNumberAt(const DLNoteData* body, int32_t f) {
        return body->pitch[f] > 0.0f ? DLFrequencyToPitch(body->pitch[f], 440.0) : 0.0;
    }

    EffectServiceHooks saved{};
};

// Each frame moves by the amount times its distance to its own scale pitch. 61.0 is equally far
// from 60 and 62 and goes to 60, or to 60.5 at 50 %; 64.6 is nearest to 65, and half of that way
// is 64.8.
TEST_F(PitchQuantizer, QuantizePitchSnapsEachFrameByTheAmount) {
    struct Row {
        const char* name;
        float percent;
        std::vector<double> before, after;
    };
    const Row rows[] = {
        {"100 %", 100.0f, {60.4, 61.0, 64.6, 0.0}, {60.0, 60.0, 65.0, 0.0}},
        {"50 %", 50.0f, {60.4, 61.0, 64.6, 0.0}, {60.2, 60.5, 64.8, 0.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = BodyAt(row.before);
        EXPECT_TRUE(PitchQuantizeApply(body.get(), -1, &Entry(2, {row.percent}), nullptr, 1, 0, 4, 1, 0.0f))
            << "nothing was quantized";
        for (int32_t f = 0; f < 4; ++f) {
            EXPECT_NEAR(PitchNumberAt(body.get(), f), row.after[f], 1e-4) << "frame " << f << " is off the scale";
        }
    }
}

// Every voiced frame is drawn to one target, the note's scale pitch: at 50 % 60.6 goes to 60.3 and
// 60.1 to 60.05. An amount of 1 % is a special case and gives 60.0, where a plain 1 % step would
// leave 60.2 at 60.198.
TEST_F(PitchQuantizer, FlattenPitchHoldsTheNoteOnItsScalePitch) {
    struct Row {
        const char* name;
        float percent;
        std::vector<double> after;
    };
    // The note's pitch is 60.3, snapped to 60.
    const Row rows[] = {
        {"100 %", 100.0f, {60.0, 60.0, 0.0, 60.0}},
        {"1 % sets the scale pitch outright", 1.0f, {60.0, 60.0, 0.0, 60.0}},
        {"50 %", 50.0f, {60.1, 60.3, 0.0, 60.05}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = BodyAt({60.2, 60.6, 0.0, 60.1});
        DLNote note{};
        note.part.pitch = 60.3f;
        PitchQuantizeApply(body.get(), -1, &Entry(4, {row.percent}), &note, 1, 0, 4, 1, 0.0f);
        for (int32_t f = 0; f < 4; ++f) {
            EXPECT_NEAR(PitchNumberAt(body.get(), f), row.after[f], 1e-4) << "frame " << f << " is flattened wrongly";
        }
    }
}

// The note's pitch picks the branch. Off the scale, every frame shifts by the same 0.015 x 0.4 =
// 0.006, so 60.2 becomes 60.194. On the scale, each frame moves towards its own scale pitch, so
// 60.2 becomes 60.197 and 61.0 becomes 60.985.
TEST_F(PitchQuantizer, PitchToScaleBelowTwoTransposesTheContourOrQuantizesOnTheScale) {
    struct Row {
        const char* name;
        float notePitch;
        std::vector<double> after;  // before: 60.2, 60.6, 61.0
    };
    // The 1.5 % passed below, as a fraction. The two branches differ by 0.003 in the first frame,
    // 30 times the tolerance.
    const double a = 0.015;
    const Row rows[] = {
        // 60.4 snaps to 60: every frame moves down by a of 0.4 semitones, the contour kept.
        {"transposed", 60.4f, {60.2 - a * 0.4, 60.6 - a * 0.4, 61.0 - a * 0.4}},
        // Already on 60: each frame moves a of the way to its own scale pitch.
        {"already on the scale", 60.0f, {60.2 - a * 0.2, 60.6 - a * 0.6, 61.0 - a * 1.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = BodyAt({60.2, 60.6, 61.0});
        DLNote note{};
        note.part.pitch = row.notePitch;
        EXPECT_TRUE(PitchQuantizeApply(body.get(), -1, &Entry(3, {1.5f}), &note, 1, 0, 3, 1, 0.0f))
            << "nothing moved";
        for (int32_t f = 0; f < 3; ++f) {
            EXPECT_NEAR(PitchNumberAt(body.get(), f), row.after[f], 1e-4) << "frame " << f << " moved wrongly";
        }
    }
}

TEST_F(PitchQuantizer, PercussionAndShiftingBodiesAreNeverCorrected) {
    struct Row {
        const char* name;
        bool percussion;
        int16_t flags;
    };
    const Row rows[] = {{"percussion", true, 0}, {"frequencies shifted, not scaled", false, kNoteDataShiftFrequencies}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = FlatBody(4, 1000, static_cast<float>(DLPitchToFrequency(60.4, 440.0)), row.percussion);
        body->flags |= row.flags;
        const float before = body->pitch[0];
        // Type 3 gets 1.5 so that it takes the branch below 2 %, which does work on bodies without
        // the refresh flag. At 100 % these bodies would be left alone for lacking that flag, and
        // the row would prove nothing about percussion or shifting.
        for (uint32_t type : {2u, 3u, 4u}) {
            EXPECT_FALSE(PitchQuantizeApply(body.get(), -1, &Entry(type, {type == 3 ? 1.5f : 100.0f}), nullptr, 1, 0, 4,
                                            1, 0.0f))
                << "type " << type << " reported a change";
            EXPECT_EQ(body->pitch[0], before) << "type " << type << " moved the pitch";
        }
    }
}

// Here a held line moves as a whole to a single scale pitch, and the entry type decides the
// rounding. 60.4 goes down to 60 for type 3 but up to 61 for a chord voice, while 60.5 goes up for
// both, unlike the tie in Quantize Pitch.
TEST_F(PitchQuantizer, PitchToScaleFromTwoPercentMovesEachHeldLineToOneScalePitch) {
    struct Row {
        const char* name;
        const uint8_t* scale;
        uint32_t type;
        double line, expected;
    };
    const Row rows[] = {
        {"64.3 in C major goes down to E", kCMajor, 3, 64.3, 64.0},
        {"60.4 goes down to 60", kChromatic, 3, 60.4, 60.0},
        {"60.4 on a chord voice goes up to 61", kChromatic, 61440, 60.4, 61.0},
        {"half-way goes up", kChromatic, 3, 60.5, 61.0},
        {"half-way on a chord voice goes up", kChromatic, 61440, 60.5, 61.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scaleInForce = row.scale;
        BodyPtr body = BodyAt(std::vector<double>(40, row.line));
        // Without this flag the quantizer returns false and changes nothing from 2 % upwards.
        body->flags |= kNoteDataRefreshRender;
        // The stored frequency nearest the line from above, so that half-way is not read as just below.
        float hz = body->pitch[0];
        while (DLFrequencyToPitch(hz, 440.0) < row.line) hz = std::nextafter(hz, 1e9f);
        for (int32_t t = 0; t < 40; ++t) body->pitch[t] = hz;
        EXPECT_TRUE(PitchQuantizeApply(body.get(), -1, &Entry(row.type, {100.0f}), nullptr, 1, 0, 40, 1, 0.0f))
            << "the quantizer did not run";
        for (int32_t f : {0, 10, 20, 39}) {
            EXPECT_NEAR(PitchNumberAt(body.get(), f), row.expected, 1e-3) << "frame " << f << " is off its scale pitch";
        }
    }
}

TEST_F(PitchQuantizer, APaletteSoundKeepsItsOwnPitchAgainstPitchToScaleOnly) {
    struct Row {
        const char* name;
        uint64_t soundKey;
        uint32_t type;
        float value;
        double after;  // from 60.4, the note's pitch
    };
    // Differs from the palette key only in the upper part, 8 instead of 7, with the same low 224,
    // so the hook has to be given the whole key to tell them apart.
    constexpr uint64_t otherSound = (uint64_t{8} << 16) | 224;
    const Row rows[] = {
        {"Pitch To Scale spares a palette sound", kPaletteSoundKey, 3, 1.5f, 60.4},
        {"Pitch To Scale moves a note with another sound", otherSound, 3, 1.5f, 60.4 - 0.015 * 0.4},
        {"Quantize Pitch moves a note with a palette sound", kPaletteSoundKey, 2, 100.0f, 60.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EffectEntry own[2] = {};
        own[0].key = 6;
        // The sound sits in the second entry, so the search has to go past the first one to find
        // it.
        own[1].key = row.soundKey;
        EXPECT_EQ(EffectListHasPaletteSound(own, 2), row.soundKey == kPaletteSoundKey)
            << "the list's palette sound was misjudged";
        BodyPtr body = BodyAt(std::vector<double>(4, 60.4));
        body->effects = own;
        body->effectCount = 2;
        DLNote note{};
        note.part.pitch = 60.4f;
        PitchQuantizeApply(body.get(), -1, &Entry(row.type, {row.value}), &note, 1, 0, 4, 1, 0.0f);
        // The entries are a local array lent to the body, so they are taken off again before the
        // body is released and its clean-up can treat them as its own.
        body->effects = nullptr;
        body->effectCount = 0;
        EXPECT_NEAR(PitchNumberAt(body.get(), 2), row.after, 1e-4) << "the pitch moved wrongly";
    }
}

// 60.4 ends on 61 only under the chord voice's upward rounding; type 3 would settle on 60. The
// result therefore shows that the type reached the quantizer along with the 100 % amount. The
// chromatic scale is needed because 61 is not in C major.
TEST_F(PitchQuantizer, AChordVoicesOneOffCorrectionReachesTheQuantizer) {
    scaleInForce = kChromatic;
    BodyPtr body = BodyAt(std::vector<double>(20, 60.4));
    body->flags |= kNoteDataRefreshRender;
    EXPECT_TRUE(DLApplyPitchEffectOnce(61440, body.get(), -1, nullptr, nullptr, 1, 0, 20, 0.0f, 100.0f, 1.0f))
        << "the one-off correction reported no change";
    EXPECT_NEAR(PitchNumberAt(body.get(), 10), 61.0, 1e-3) << "the chord voice was not pulled up to 61";
}

// At 100 % a flagged body at 64.3 would move to 64. This one lacks kNoteDataRefreshRender, so the
// call must report false and leave the pitch exactly as it was. The branch below 2 % has no such
// condition.
TEST_F(PitchQuantizer, TheSegmentingQuantizerLeavesBodiesOtherThanRenderBodiesAlone) {
    BodyPtr body = BodyAt(std::vector<double>(10, 64.3));
    const float before = body->pitch[5];
    EXPECT_FALSE(PitchQuantizeApply(body.get(), -1, &Entry(3, {100.0f}), nullptr, 1, 0, 10, 1, 0.0f))
        << "the quantizer reported a change";
    EXPECT_EQ(body->pitch[5], before) << "the note's own body was quantized";
}

}  // namespace
