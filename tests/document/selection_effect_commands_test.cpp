// The selection's effect commands: which notes each variant reaches (selected notes, the notes of the
// selected range, the whole track for the pitch-quantize and vibrato variants), which bodies it skips,
// the value it sets; and the volume adjustment of the selected notes' levels and amplitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "document/harmonics/harmonic_access.h"
#include "document/notes/note_command_hooks.h"
#include "document/selection/selection_effects.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/level_pan_conversions.h"
#include "support/scoped_hook.h"
#include "note_set_fixture.h"

namespace {

// Runs the real selection commands against recording hooks, so a test can see which notes an
// effect is meant for while RecordEffect stores nothing on the notes themselves. A command calls
// the hooks, RecordEffect appends to gSet, and the test compares that list with a table row. The
// hooks are plain functions, so they share their state with the tests through globals. SetUp has
// to reset those globals and set gTrack before a command runs, because note indexes are worked out
// from that track.
struct SetEffect {
    uint32_t note;  // index in the track's list
    uint64_t key;
    float value;
};

// Holds -1 until the first SetUp adds a track, then keeps its value from test to test until the
// next SetUp replaces it.
int32_t gTrack = -1;
std::vector<SetEffect> gSet;
int32_t gBrackets = 0;  // open edit brackets

bool RecordEffect(DLNote* note, uint64_t key, float value) {
    // Subtracting the start of the array turns the pointer into an index, which holds just for
    // notes in the first note list of gTrack.
    gSet.push_back({static_cast<uint32_t>(note - DLTracks[gTrack].noteLists[0].notes), key, value});
    return true;
}
bool OpenBrackets(NoteSet*, bool) {
    ++gBrackets;
    return true;
}
// The count may drop below zero, so a close without an open shows up in the final check for 0 as
// well as a missing close does.
void CloseBrackets(NoteSet*) { --gBrackets; }

NoteCommandHooks NoteCommandRecordingHooks() {
    // Starts from the hooks already installed and swaps three of them, so the other calls a
    // command makes behave as before.
    NoteCommandHooks hooks = InstalledHook(SetNoteCommandHooks);
    hooks.noteEffectSet = RecordEffect;
    hooks.beginApplyingEdits = OpenBrackets;
    hooks.endApplyingEdits = CloseBrackets;
    return hooks;
}

class SelectionEffectCommands : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        gSet.clear();
        gBrackets = 0;
        // Notes 0..4 at 0, 1, 2, 3, 4 s; note 2 is percussion, note 3 has no body.
        FixtureTrack table;
        for (int i = 0; i < 5; ++i) {
            FixtureNote note;
            note.start = static_cast<float>(i);
            note.end = static_cast<float>(i) + 0.5f;
            note.percussion = i == 2;
            note.hasBody = i != 3;
            table.notes.push_back(note);
        }
        gTrack = AddTrack(table);
    }

    // Being a member, this is built before SetUp runs and destroyed after TearDown, so the
    // recorders are in place for the whole test.
    ScopedHook<NoteCommandHooks> hooks_{SetNoteCommandHooks, NoteCommandRecordingHooks()};
};

using Command = uint32_t (*)(float);
// Fixes the second argument so the call fits the one-float Command signature; true is expected to
// give type 3 and false type 2.
uint32_t QuantizeToScale(float value) { return SelectionApplyPitchQuantize(value, true); }
uint32_t Quantize(float value) { return SelectionApplyPitchQuantize(value, false); }

TEST_F(SelectionEffectCommands, EachVariantReachesItsNotesWithItsType) {
    enum Choice { kSelectAll, kRangeOneToThree, kNothing };
    struct Row {
        const char* name;
        Command command;
        Choice choice;
        float value;
        uint64_t type;
        std::vector<uint32_t> notes;  // the notes that get the effect
        float expectedValue;
    };
    const Row rows[] = {
        {"flatten, selected: neither percussion nor bodiless", SelectionApplyFlattenPitch, kSelectAll, 0.5f, 4,
         {0, 1, 4}, 0.5f},
        {"slide, selected", SelectionApplySlidePitch, kSelectAll, 0.25f, 5, {0, 1, 4}, 0.25f},
        {"level, selected: percussion too", SelectionApplyLevel, kSelectAll, -6.0f, 6, {0, 1, 2, 4}, -6.0f},
        {"shift pitch rounds", SelectionApplyShiftPitch, kSelectAll, 2.5f, 15, {0, 1, 4}, 3.0f},
        {"level over a range", SelectionApplyLevel, kRangeOneToThree, 3.0f, 6, {1, 2}, 3.0f},
        {"vibrato over a range", SelectionApplyVibrato, kRangeOneToThree, 1.0f, 1, {1}, 1.0f},
        {"quantize to scale, nothing chosen: whole track", QuantizeToScale, kNothing, 1.0f, 3, {0, 1, 4}, 1.0f},
        {"quantize, nothing chosen: whole track", Quantize, kNothing, 1.0f, 2, {0, 1, 4}, 1.0f},
        {"vibrato, nothing chosen: whole track", SelectionApplyVibrato, kNothing, 0.5f, 1, {0, 1, 4}, 0.5f},
        {"level, nothing chosen: nothing", SelectionApplyLevel, kNothing, 1.0f, 6, {}, 1.0f},
        {"flatten, nothing chosen: nothing", SelectionApplyFlattenPitch, kNothing, 1.0f, 4, {}, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gSet.clear();
        // Both ways of choosing notes are cleared for each row, since a selection or range left by
        // the row before would change what the next command reaches. Equal ends of -1 stand for no
        // range.
        NoteSelectionSet->count = 0;
        NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        if (row.choice == kSelectAll) {
            for (uint32_t i = 0; i < 5; ++i) NoteSelectionSet->indexes[NoteSelectionSet->count++] = i;
        } else if (row.choice == kRangeOneToThree) {
            NoteSelectionSet->start = 1.0f;
            // Starts 1.0 and 2.0 fall inside and 3.0 falls outside, so level reaches notes 1 and
            // 2, while vibrato drops the percussion note 2 and keeps 1.
            NoteSelectionSet->end = 2.9f;
        }
        const uint32_t changed = row.command(row.value);
        EXPECT_EQ(changed, row.notes.size()) << "the command reported the wrong number of changed notes";
        std::vector<uint32_t> reached;
        for (const SetEffect& set : gSet) {
            reached.push_back(set.note);
            EXPECT_EQ(set.key, row.type) << "the effect was laid with the wrong type";
            EXPECT_EQ(set.value, row.expectedValue) << "the effect got the wrong value";
        }
        // Vectors compare in order, so this also fails when a note is reached twice or out of list
        // order.
        EXPECT_EQ(reached, row.notes) << "the effect reached the wrong notes";
        EXPECT_EQ(gBrackets, 0) << "the edit brackets were left open";
    }
}

TEST_F(SelectionEffectCommands, AdjustVolumeRescalesLevelAndAmplitudes) {
    DLNote& note = NoteAt(gTrack, 0);
    note.part.volume = 20000;
    DLNoteData* body = note.part.body;
    for (int32_t t = body->firstFrame; t < body->endFrame; ++t) NoteDataSetHarmonicAmplitude(body, 1, t, 0, 1000.0f);
    // Read back after the fill, so the later comparison starts from the stored 16-bit value and
    // not from the 1000 that was asked for.
    const uint16_t before = AmplitudeOf(body, 1, 0, 3);
    NoteSelectionSet->indexes[0] = 0;
    NoteSelectionSet->indexes[1] = 3;  // no body: left as it is
    NoteSelectionSet->count = 2;
    EXPECT_EQ(SelectionAdjustVolume(50.0f), 1u) << "only the note with a body should change";
    // 50 % is -10 dB: 32767 x 0.316227764.
    const auto expectedVolume = static_cast<uint32_t>(32767.0f * DecibelsToGain(-10.0f));
    // The product is about 10361.8 and the cast drops the fraction, so the expected level is
    // 10361.
    EXPECT_EQ(note.part.volume, expectedVolume) << "the note's level is not the asked percentage";
    const float ratio = static_cast<float>(expectedVolume) / 20000.0f;
    // The ratio is 10361 / 20000, about 0.518, so the amplitude roughly halves; the tolerance of 1
    // leaves room for rounding to a whole number.
    EXPECT_NEAR(AmplitudeOf(body, 1, 0, 3), before * ratio, 1.0) << "the harmonics were not scaled with the level";
    EXPECT_EQ(NoteAt(gTrack, 3).part.volume, 0u) << "a note without a body changed its level";
    EXPECT_EQ(gBrackets, 0) << "the edit brackets were left open";

    // A quiet note raised far: every amplitude stops at full level.
    note.part.volume = 1;
    // Only the level was lowered to 1, not the amplitudes, so the ratio of new to old level is
    // huge and the scaled amplitudes must be capped.
    EXPECT_EQ(SelectionAdjustVolume(100.0f), 1u) << "raising a quiet note changed nothing";
    EXPECT_EQ(AmplitudeOf(body, 1, 0, 3), 32767) << "an amplitude went past full level";
    EXPECT_EQ(SelectionAdjustVolume(0.0f), 0u) << "a level of 0 % changed notes";
}

}  // namespace
