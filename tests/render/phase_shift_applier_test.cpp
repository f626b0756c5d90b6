// Shift Phase on small bodies: both phases of every layer turn by the angle, an angle near a half turn
// becomes exactly a half turn, and in the effect pass the reference copy turns with a changed body.
#include <gtest/gtest.h>

#include <cstdint>

#include "applier_fixture.h"
#include "document/notes/note_record.h"
#include "render/effects/effect_application.h"
#include "render/effects/phase_shift_appliers.h"

namespace {

// The tests fill small bodies with known phases, run the applier and compare packed values for
// equality, so expected phases go through the same packing as the stored ones. This constant is pi
// as a float widened to double, because the snapped angle must match that value and not the more
// exact double.
constexpr double kFloatPi = static_cast<double>(3.1415927f);

// Packs the phase pair (left, right) into every frame of every layer.
void SetPhases(DLNoteData* body, double left, double right) {
    const int32_t frames = NoteDataFrameCount(body);
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            // A layer's frames lie in one run, so frame t of layer l is at l * frames + t; with 3
            // frames, layer 1 starts at index 3.
            for (int32_t t = 0; t < frames; ++t)
                DLPackPhasePair(&body->harmonics[k]->phase[l * frames + t], left, right);
        }
    }
}

uint32_t Packed(double left, double right) {
    uint32_t packed = 0;
    DLPackPhasePair(&packed, left, right);
    return packed;
}

using PhaseShiftApplier = ApplierFixture;

TEST_F(PhaseShiftApplier, TurnsBothPhasesAndSnapsNearAHalfTurn) {
    struct Row {
        const char* name;
        float value;
        double turn;
    };
    // 3.05 and 3.25 lie on either side of pi and both snap to it, while 2.9 is too far off. The
    // others keep their angle.
    const Row rows[] = {
        {"3.05 rad is a half turn", 3.05f, kFloatPi}, {"3.25 rad is a half turn", 3.25f, kFloatPi},
        {"2.9 rad stays as it is", 2.9f, 2.9f},        {"1 rad", 1.0f, 1.0f},
        {"just under a full turn", 6.2f, 6.2f},
    };
    EXPECT_DOUBLE_EQ(PhaseShiftAngle(3.05), kFloatPi) << "3.05 rad did not snap to a half turn";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = MakeBody(3, {2, 1});
        SetPhases(body.get(), 1.0, 2.0);
        PhaseShiftApply(body.get(), &Entry(34, {row.value}), 0, 3, 1, 0.0f);
        const uint32_t expected = Packed(1.0 + row.turn, 2.0 + row.turn);
        for (uint32_t k = 0; k < 2; ++k) {
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                for (int32_t t = 0; t < 3; ++t) {
                    EXPECT_EQ(PhaseOf(body.get(), k, l, t), expected)
                        << "harmonic " << k << " layer " << l << " frame " << t << " turned by the wrong angle";
                }
            }
        }
    }
}

TEST_F(PhaseShiftApplier, OnlyFramesWithinTheEntrysTimesTurn) {
    BodyPtr body = MakeBody(10, {1});
    SetPhases(body.get(), 1.0, 2.0);
    PhaseShiftApply(body.get(), &Entry(34, {1.0f}, 1.025f, 1.065f), 0, 10, 1, 1.0f);
    for (int32_t t = 0; t < 10; ++t) {
        // Frames 0.01 s apart from 1 s put frame 3 at 1.03 s and frame 6 at 1.06 s, inside the
        // entry; frames 2 and 7, at 1.02 and 1.07 s, fall outside.
        const uint32_t expected = (t >= 3 && t <= 6) ? Packed(2.0, 3.0) : Packed(1.0, 2.0);
        EXPECT_EQ(PhaseOf(body.get(), 0, 0, t), expected) << "frame " << t << " is on the wrong side of the entry";
    }
}

TEST_F(PhaseShiftApplier, TheReferenceCopyTurnsOnlyOnceTheBodyChanged) {
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "body changed" : "body unchanged");
        BodyPtr body = MakeBody(4, {1});
        SetPhases(body.get(), 1.0, 2.0);
        DLNoteData* copy = nullptr;
        // The copy is made before the shift, so it holds the phases 1 and 2 as its starting point.
        ASSERT_EQ(NoteDataCopy(body.get(), &copy, false, false, false, 0, nullptr, true, -1.0f, -1.0f, false), 1)
            << "the reference copy could not be made";
        body->preEffectCopy = copy;
        EffectPassState state{};
        state.firstFrame = 0;
        state.endFrame = 4;
        state.frameStep = 1;
        // This flag alone differs between the two rounds, so it decides whether the copy turns;
        // the body turns in both.
        state.changed = changed;
        PhaseShiftApplyEntry(body.get(), -1, &Entry(34, {1.0f}), &state);
        EXPECT_EQ(PhaseOf(body.get(), 0, 0, 2), Packed(2.0, 3.0)) << "the body did not turn";
        EXPECT_EQ(PhaseOf(copy, 0, 0, 2), changed ? Packed(2.0, 3.0) : Packed(1.0, 2.0))
            << "the reference copy turned wrongly";
    }
}

}  // namespace
