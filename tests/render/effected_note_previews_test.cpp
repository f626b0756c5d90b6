// Previews of a note after its effects, on one-harmonic bodies of 10 ms frames with C major in force:
// the sounding pitch after shifts and corrections (and a chord-following track), the level change the
// note's effects cause (silenced by Filter Notes), and the level-only amplitude preview that swaps the
// body's matrices and gives them back unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "applier_fixture.h"
#include "document/notes/note_record.h"
#include "document/timing/musical_scales.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/effected_note_previews.h"
#include "render/effects/note_harmonic_pointers.h"
#include "support/scoped_hook.h"

namespace {

// Answers every scale query with C major whatever the time asked for, so the expected pitches
// don't depend on where a note lies. It writes one byte per semitone from C upwards, so mask needs
// room for 12 bytes.
int32_t CMajorEverywhere(uint8_t* mask, int32_t, uint16_t, float) {
    constexpr uint8_t kCMajor[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
    std::memcpy(mask, kCMajor, sizeof(kCMajor));
    return 0;
}

// One own entry of a note: its type and constants.
struct OwnEntry {
    uint32_t type;
    std::vector<float> values;
};

// Holds a single note and its body, both replaced by each NoteWith call. A reference from an
// earlier call then shows the newer note.
class EffectedNotePreviews : public ApplierFixture {
protected:
    void SetUp() override {
        ApplierFixture::SetUp();
        // Starts from the hooks already installed and changes only the scale lookup, so the other
        // services stay as they were.
        EffectServiceHooks hooks = InstalledHook(SetEffectServiceHooks);
        hooks.scaleMaskAtTime = CMajorEverywhere;
        saved = SetEffectServiceHooks(hooks);
    }
    void TearDown() override {
        SetEffectServiceHooks(saved);
        ApplierFixture::TearDown();
    }

    // A note of 10 frames at pitch, its body holding the given own entries.
    DLNote& NoteWith(float pitch, const std::vector<OwnEntry>& entries, bool percussion = false) {
        // Ten frames at amplitude 1000. The assignment lets go of the previous body, so the note
        // is filled anew below before it is used again.
        body = FlatBody(10, 1000, 220.0f, percussion);
        for (const OwnEntry& entry : entries) {
            std::vector<float> values = entry.values;
            // EffectListAppend gets a bare pointer without a length, so the values are padded to
            // the slot limit. Slots that a case leaves out are then unset rather than zero.
            values.resize(kEffectValueSlotLimit, EffectValueUnset);
            EXPECT_GE(EffectListAppend(entry.type, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                                       values.data(), true, -1.0f, -1.0f, -1.0f),
                      0)
                << "an own entry could not be added";
        }
        note = DLNote{};
        note.start = 1.0f;
        note.placementStart = 1.0f;
        note.placementEnd = 1.1f;
        note.partCount = 1;
        note.part.pitch = pitch;
        note.part.body = body.get();
        return note;
    }

    BodyPtr body;
    DLNote note{};
    EffectServiceHooks saved{};
};

TEST_F(EffectedNotePreviews, PitchFollowsShiftsAndCorrections) {
    struct Case {
        const char* what;
        float pitch;
        std::vector<OwnEntry> entries;
        bool percussion;
        bool followsChord;
        int32_t expected;
    };
    // Shifts come before the snap, and rounding and clamping end the chain. 60.2 plus 2 semitones
    // and 50 cents is 62.7, drawn as 63. 61 lies as near to 60 as to 62 and snaps down to 60. The
    // combined case proves the order: 59 + 2 = 61 snaps to 60, whereas snapping first would leave
    // 59, already in the scale, and end at 61.
    const std::vector<Case> cases = {
        {"no effects", 60.4f, {}, false, false, 60},
        {"Shift Pitch +2 st 50 c", 60.2f, {{15, {2.0f, 50.0f}}}, false, false, 63},
        {"Pitch To Scale at a low strength", 61.0f, {{3, {10.0f}}}, false, false, 60},
        {"Quantize Pitch at 40", 61.0f, {{2, {40.0f}}}, false, false, 61},
        {"Quantize Pitch at 100", 61.0f, {{2, {100.0f}}}, false, false, 60},
        {"a shift before the snap", 59.0f, {{15, {2.0f, 0.0f}}, {3, {50.0f}}}, false, false, 60},
        {"a percussion note ignores its shift", 60.2f, {{15, {2.0f, 50.0f}}}, true, false, 60},
        {"a chord-following track snaps", 61.0f, {}, false, true, 60},
        {"a chord-following track keeps the note's shift", 59.0f, {{15, {2.0f, 0.0f}}}, false, true, 60},
        {"clamped at the top", 130.0f, {}, false, false, 127},
    };
    for (const Case& c : cases) {
        DLNote& n = NoteWith(c.pitch, c.entries, c.percussion);
        // Track 0 outlives each case, so the flag is set or cleared every time. The -1 passed as
        // the track below still reaches track 0, since the chord-following cases turn on this
        // flag.
        if (c.followsChord) DLTracks[0].flags |= kTrackFlagAutoScale;
        else DLTracks[0].flags &= ~kTrackFlagAutoScale;
        EXPECT_EQ(DLNoteMidiPitchWithEffects(&n, -1), c.expected) << c.what << ": the drawn pitch is not the one that plays";
    }
    DLTracks[0].flags &= ~kTrackFlagAutoScale;
    // For a missing track the stored pitch is truncated and the shift left out: 61.9 gives 61,
    // neither 62 nor 64.
    DLNote& n = NoteWith(61.9f, {{15, {2.0f, 0.0f}}});
    EXPECT_EQ(DLNoteMidiPitchWithEffects(&n, 7), 61) << "a note on a missing track is not shown at its stored pitch";
}

TEST_F(EffectedNotePreviews, LevelOffsetSumsTheNoteEffects) {
    struct Case {
        const char* what;
        std::vector<OwnEntry> entries;
        int32_t expected;
    };
    // Contributions add up: Harmony brings 10, so with Level -6 the sum is 4. Three Levels of 50
    // make 150, held at 127. Filter Notes doesn't add to the sum: above the peak it replaces it
    // with -128, even beside a Level of +20.
    const std::vector<Case> cases = {
        {"no effects", {}, 0},
        {"Level -6", {{6, {-6.0f}}}, -6},
        {"Level -6 with Harmony", {{6, {-6.0f}}, {0, {1.0f, 0.0f}}}, 4},
        {"Harmony with a second value", {{0, {1.0f, 10.0f}}}, 16},
        {"Chord", {{19, {4.0f}}}, 10},
        {"Filter Notes under the peak", {{16, {0.0f}}}, 0},
        {"Filter Notes above the peak", {{6, {20.0f}}, {16, {51.0f}}}, -128},
        {"clamped at the top", {{6, {50.0f}}, {6, {50.0f}}, {6, {50.0f}}}, 127},
    };
    for (const Case& c : cases) {
        DLNote& n = NoteWith(60.0f, c.entries);
        EXPECT_EQ(DLNoteEffectLevelOffset(n.part.body, &n, -1), c.expected)
            << c.what << ": the note's brightness does not follow its level effects";
    }
}

TEST_F(EffectedNotePreviews, AmplitudePreviewSwapsAndRestores) {
    DLNote& plain = NoteWith(60.0f, {{15, {2.0f, 0.0f}}});
    EXPECT_EQ(DLNotePreviewEffectedAmplitudes(&plain, 1, -1), nullptr)
        << "a note without level effects was given a preview";

    DLNote& n = NoteWith(60.0f, {{6, {-6.0f}}});
    // Taken before the preview swaps the pointer, to compare both the address and the contents
    // later.
    uint16_t* own = body->harmonics[0]->amplitude;
    const std::vector<uint16_t> before(own, own + 10);
    uint16_t* const* saved = DLNotePreviewEffectedAmplitudes(&n, 1, -1);
    ASSERT_NE(saved, nullptr) << "a note with Level -6 was given no preview";
    EXPECT_EQ(saved[0], own) << "the preview did not hand back the body's own amplitudes";
    EXPECT_NE(body->harmonics[0]->amplitude, own) << "the body does not show the preview";
    // -6 dB is a factor of about 0.501, so the stored 1000 shows as about 501.
    EXPECT_NEAR(body->harmonics[0]->amplitude[3], 501, 2) << "the preview did not apply Level -6";
    EXPECT_EQ(std::vector<uint16_t>(own, own + 10), before) << "the preview changed the stored amplitudes";
    EXPECT_FLOAT_EQ(body->effects[0].start, -1.0f) << "the preview changed the stored entry's times";

    // Until this call the body points at the preview, and the saved pointers are the way back to
    // its own amplitudes.
    DLNoteDataSetHarmonicPointers(body.get(), saved);
    EXPECT_EQ(body->harmonics[0]->amplitude, own) << "the body did not get its own amplitudes back";
    EXPECT_EQ(std::vector<uint16_t>(own, own + 10), before) << "the restored body is not as it was";
}

}  // namespace
