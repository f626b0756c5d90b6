// Baking effects into notes: which notes need it, what a baked note sounds (Shift Pitch, a hand-edited
// target pitch, Delay echoes as notes of their own), what stays an effect (Warp Time), and that the
// whole bake is one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/notes/note_set.h"
#include "editor/effects/effect_baking.h"
#include "mixer_fixture.h"
#include "note_render_fixture.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "editor/undo_commands.h"
#include "storage/undo_fixture.h"

namespace {

// Puts an effect of the type with the values over the note's own span on the body.
void AddEffect(DLNoteData* body, uint32_t type, std::vector<float> values) {
    // The append gets the addresses of the array, the count and the capacity, as it may have to
    // grow the list. A failed ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_GE(EffectListAppend(type, &body->effects, nullptr, &body->effectCount, &body->effectCapacity, values.data(),
                               true, -1.0f, -1.0f, -1.0f),
              0)
        << "the effect could not be put on the note";
}

// The mean frequency (Hz) of harmonic 0, layer 0 of the body.
float HarmonicFrequency(const DLNoteData* body) {
    const int32_t frames = NoteDataPitchFrameCount(body);
    double sum = 0.0;
    for (int32_t t = 0; t < frames; ++t) sum += body->harmonics[0]->frequency[t];
    // With no frames there is nothing to average, and 0 is returned instead of dividing by zero.
    return frames > 0 ? static_cast<float>(sum / frames) : 0.0f;
}

// DLBakeEffects takes no arguments: it works on the global tracks and NoteSelectionSet. The
// fixture therefore prepares both before each test: a 4/4 track with 2 s bars, and an empty
// selection, with which the tests expect notes to be baked although none is selected.
class EffectBaking : public MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        // Comes before the first use of NoteSelectionSet, which the next lines write through.
        NoteSetsInit();
        NoteSelectionSet->count = 0;
        NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        DLTracks[0].timeSigNumerator = 4;
        DLTracks[0].timeSigDenominator = 4;
        SetBars(0.0f, {2.0f, 4.0f});
    }
    void TearDown() override {
        NoteSelectionSet->count = 0;
        MixerFixture::TearDown();
    }
    static DLNoteList& Notes() { return DLTracks[0].noteLists[0]; }
};

TEST_F(EffectBaking, EachKindOfNoteIsBakedOrLeftAsItShould) {
    struct Case {
        const char* what;
        uint32_t type;              // effect put on the note; UINT32_MAX none
        std::vector<float> values;
        float targetHz;             // the body's target pitch (its data pitch is 440 Hz)
        bool baked;
        float soundsAt;             // Hz the harmonic sounds at after the bake
        // A 1 also makes the loop add a Warp Time to a row of another type, since that is the
        // entry a bake leaves.
        int32_t entriesLeft;
    } cases[] = {
        {"Warp Time alone stays an effect", kEffectWarpTime, {1.0f}, 440.0f, false, 440.0f, 1},
        {"Shift Pitch +12 is baked an octave up", kEffectShiftPitch, {12.0f, 0.0f}, 440.0f, true, 880.0f, 0},
        {"a hand-edited target pitch is baked", UINT32_MAX, {}, 550.0f, true, 550.0f, 0},
        {"Shift Pitch beside Warp Time keeps only the Warp Time", kEffectShiftPitch, {12.0f, 0.0f}, 440.0f, true,
         880.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows run in one test, so the track is freed and built anew for each. The free comes
        // before the assignment, which would otherwise drop the pointers to the old notes. Metre,
        // layers and bars go with the old track and are set again.
        DLTrackFree(&DLTracks[0]);
        DLTracks[0] = DLTrack{};
        DLTracks[0].flags = kTrackSlotInUse;
        DLTracks[0].timeStep = 0.01;
        DLTracks[0].listCount = 1;
        DLTracks[0].timeSigNumerator = 4;
        DLTracks[0].timeSigDenominator = 4;
        SetLayers({RenderLayerRow{}});
        SetBars(0.0f, {2.0f, 4.0f});
        DLNote& added = AddSteadyNote(0.5f, 20, 440.0f, 10000.0f);
        // Kept to tell the bodies apart: a bake gives the note a new one. After DLBakeEffects this
        // pointer is compared but not read through, as the old body may be gone.
        DLNoteData* body = added.part.body;
        // A hand edit moves the target pitch and the harmonics with it; the data pitch stays.
        MovePitch(body, 440.0f, c.targetHz);
        for (int32_t t = 0; t < NoteDataPitchFrameCount(body); ++t) body->harmonics[0]->frequency[t] = c.targetHz;
        if (c.type != UINT32_MAX) AddEffect(body, c.type, c.values);
        if (c.entriesLeft == 1 && c.type != kEffectWarpTime) AddEffect(body, kEffectWarpTime, {1.0f});
        EXPECT_EQ(DLNoteNeedsBaking(body, 0), c.baked) << "the need for baking was misjudged";

        DLBakeEffects();
        ASSERT_EQ(Notes().count, 1u) << "a note without added voices became more notes";
        const DLNote& note = Notes().notes[0];
        EXPECT_EQ(note.part.body != body, c.baked) << (c.baked ? "the note was not baked" : "the note was baked");
        // 12 semitones up double the frequency, 440 Hz to 880 Hz.
        EXPECT_NEAR(HarmonicFrequency(note.part.body), c.soundsAt, 1.0f) << "the baked data sounds elsewhere";
        EXPECT_NEAR(note.part.body->formant[0], c.soundsAt, 1.0f) << "the data pitch is not the pitch it sounds at";
        EXPECT_EQ(note.part.body->effectCount, c.entriesLeft) << "the wrong effect entries are left";
        if (c.entriesLeft == 1) {
            EXPECT_EQ(EffectKeyType(note.part.body->effects[0].key), kEffectWarpTime) << "Warp Time was dropped";
        }
        if (c.baked) {
            EXPECT_NEAR(note.part.frequency, c.soundsAt, 1.0f) << "the baked note's frequency was not measured";
            // In a baked note the data pitch and the sounding pitch agree and no bakeable effect
            // is left, so a second bake would find nothing to do.
            EXPECT_FALSE(DLNoteNeedsBaking(note.part.body, 0)) << "a baked note still needs baking";
        }
    }
}

TEST_F(EffectBaking, DelayOfThreeEchoesBecomesFourNotesAtTheEchoOffsets) {
    // 4/4 with 2 s bars: a Delay of note value 2 steps 0.25 s.
    DLNote& note = AddSteadyNote(0.5f, 20, 440.0f, 10000.0f);
    AddEffect(note.part.body, kEffectDelay, {2.0f, 3.0f});
    DLBakeEffects();
    ASSERT_EQ(Notes().count, 4u) << "the note and its three echoes should be four notes";
    // The note stays at 0.5 s, and echo k follows at 0.5 + (k + 1) x 0.25 s.
    const float starts[] = {0.5f, 0.75f, 1.0f, 1.25f};
    for (uint32_t i = 0; i < 4; ++i) {
        const DLNote& n = Notes().notes[i];
        EXPECT_NEAR(n.placementStart, starts[i], 0.001f) << "note " << i << " is not at its echo offset";
        EXPECT_NEAR(n.end - n.start, 0.2f, 0.001f) << "note " << i << " changed its length";
        EXPECT_EQ(n.part.body->effectCount, 0) << "note " << i << " still carries the Delay";
        EXPECT_NEAR(n.part.frequency, 440.0f, 1.0f) << "note " << i << " has the wrong frequency";
        // Compares each pair once. Every note needs a body of its own, or an edit to one would
        // change the others.
        for (uint32_t j = 0; j < i; ++j) EXPECT_NE(n.part.body, Notes().notes[j].part.body) << "two notes share a body";
    }
}

TEST_F(EffectBaking, OnlyTheSelectedNotesAreBaked) {
    DLNote& first = AddSteadyNote(0.5f, 20, 440.0f, 10000.0f);
    // The effect goes on before the next note is added, since adding a note can move the list and
    // leave this reference dangling.
    AddEffect(first.part.body, kEffectShiftPitch, {12.0f, 0.0f});
    DLNote& second = AddSteadyNote(1.0f, 20, 440.0f, 10000.0f);
    AddEffect(second.part.body, kEffectShiftPitch, {12.0f, 0.0f});
    // Index 1 is the note at 1.0 s. Both notes need baking, so the selection alone decides which
    // of them changes.
    NoteSelectionSet->indexes[NoteSelectionSet->count++] = 1;
    DLBakeEffects();
    EXPECT_EQ(Notes().notes[0].part.body->effectCount, 1) << "a note outside the selection was baked";
    EXPECT_EQ(Notes().notes[1].part.body->effectCount, 0) << "the selected note was not baked";
}

class EffectBakingUndo : public UndoFixture {};

TEST_F(EffectBakingUndo, OneUndoPutsBackEveryNoteTheBakeChanged) {
    MakeSong(2);
    DLTracks[song].timeSigNumerator = 4;
    DLTracks[song].timeSigDenominator = 4;
    DLTrackTablesOf(&DLTracks[song]);
    DLTracks[song].layerCount = 1;
    ASSERT_EQ(DLSetBarLine(0, song, 2.0f), 1u);
    DLTracks[song].barCount = 1;
    AddEffect(NoteAt(0).part.body, kEffectShiftPitch, {12.0f, 0.0f});
    // One echo adds one note, while the Shift Pitch adds none: 2 + 1 = 3 notes. Undo then has both
    // a changed note and an added one to take back.
    AddEffect(NoteAt(1).part.body, kEffectDelay, {2.0f, 1.0f});
    const std::vector<NoteSummary> before = Notes();
    // Counted after the song and its effects are in place, so that steps stored while preparing
    // are left out.
    const uint32_t steps = History().count;

    DLBakeEffects();
    ASSERT_EQ(NoteCount(), 3u) << "the bake did not add the echo note";
    EXPECT_EQ(History().count, steps + 1) << "the bake did not store exactly one undo step";

    UndoCommand(0);
    EXPECT_EQ(Notes(), before) << "undo did not give back the notes: expected " << Describe(before) << " got "
                               << Describe(Notes());
    EXPECT_EQ(NoteAt(0).part.body->effectCount, 1) << "undo did not give back the Shift Pitch";
    EXPECT_EQ(NoteAt(1).part.body->effectCount, 1) << "undo did not give back the Delay";
}

}  // namespace
