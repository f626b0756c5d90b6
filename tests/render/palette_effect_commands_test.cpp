// The Sound Palette's effect commands on a fixture track: a whole-number slider rounded to 0 does
// nothing unless forced, a selected group takes the effect in place of its selected notes (and a
// selected parent in place of a selected child), a percussion group refuses pitch-only effects, the
// time-range mode puts the effect on the track for the selected layers, deleting a palette item clears
// its entries from the whole current track in one bracket with or without a selection, a combo step's
// values at the combo's position, and a Delay applied to a selected note sounding in an export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/effect_services.h"
#include "document/selection/edit_lock.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_command_hooks.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "editor/edit_brackets.h"
#include "mixer_fixture.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/effect_key.h"
#include "document/effects/effect_envelope.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/note_time_effects.h"
#include "render/effects/palette_step_entry.h"
#include "render/render_file.h"
#include "editor/effects/palette_effect_commands.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "sounds/palette_slider_values.h"
#include "document/effects/palette_steps.h"
#include "document/effects/palette_table.h"
#include "support/scoped_hook.h"
#include "support/test_files.h"

namespace {

// The tests run the palette commands on track 0 and then read the effect lists of the note bodies,
// the group nodes and the track itself to see which of them took or lost an entry. SetUp leaves
// four steady notes and nothing selected; each test then fills the selection and sets the mode
// flags before its command, because the commands take both from globals. Tests that count edit
// brackets swap in recording hooks for their own scope, while the export test renders a file and
// measures its samples.
constexpr float kUnset = EffectValueUnset;
constexpr uint32_t kGroupPercussionFlag = 0x40;

// The hooks are plain functions without a context argument, so what they record has to live in
// file-level variables.
uint32_t bracketsOpened = 0;
std::vector<uint32_t> bracketNoteCounts;
std::vector<bool> bracketUndoSteps;
// A null set is recorded as 0 notes, so the count alone does not tell a missing set from an empty
// one.
bool FixtureBegin(NoteSet* set, bool storeUndo) {
    ++bracketsOpened;
    bracketNoteCounts.push_back(set != nullptr ? set->count : 0u);
    bracketUndoSteps.push_back(storeUndo);
    return true;
}
void FixtureEnd(NoteSet*) {}

// Starts from the installed hooks and replaces the two bracket callbacks alone, so the other
// callbacks a command may need stay as they were.
NoteCommandHooks BracketHooks() {
    NoteCommandHooks hooks = InstalledHook(SetNoteCommandHooks);
    hooks.beginApplyingEdits = FixtureBegin;
    hooks.endApplyingEdits = FixtureEnd;
    return hooks;
}

class PaletteCommands : public MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        DLFreeSoundPalette();
        NoteSetsInit();
        // TearDown puts back the count and the time range from this copy; the note indexes that
        // Select writes into the set are not restored.
        saved = *NoteSelectionSet;
        NoteSelectionSet->count = 0;
        // A start and end of -1 stand for no time range, as in Select's default arguments.
        NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        SelectionByTimeRange = false;
        PaletteWholeTrackMode = false;
        bracketsOpened = 0;
        bracketNoteCounts.clear();
        DLTracks[0].timeSigNumerator = 4;
        // Bars of 2 s with four beats make a beat 0.5 s, which the echo test relies on for its
        // Delay step of 0.25 s.
        SetBars(0.0f, {2.0f, 4.0f});
        // Notes 0 to 3 start at 0, 0.5, 1 and 1.5 s. The tests name them by index, so an added
        // note must come after them or the list must be emptied first.
        for (int32_t i = 0; i < 4; ++i) AddSteadyNote(0.5f * static_cast<float>(i), 20, 440.0f, 1000.0f);
    }
    void TearDown() override {
        SelectionByTimeRange = false;
        NoteSelectionSet->count = saved.count;
        NoteSelectionSet->start = saved.start;
        NoteSelectionSet->end = saved.end;
        DLFreeSoundPalette();
        MixerFixture::TearDown();
    }
    // Writes the selection set directly. The fatal assertion returns from Select alone, before the
    // set is changed, so after a failure the calling test still runs on with its old selection.
    static void Select(std::vector<uint32_t> notes, float start = -1.0f, float end = -1.0f) {
        ASSERT_LE(notes.size(), NoteSelectionSet->capacity);
        NoteSelectionSet->count = 0;
        for (uint32_t note : notes) NoteSelectionSet->indexes[NoteSelectionSet->count++] = note;
        NoteSelectionSet->start = start;
        NoteSelectionSet->end = end;
    }
    // Looks the body up in the list at each call, so once a command has reordered the list the
    // same index can give another note.
    static DLNoteData* Body(uint32_t note) { return DLTracks[0].noteLists[0].notes[note].part.body; }
    // A group of the notes (by index), optionally inside parent, optionally selected.
    static NoteGroupNode* Group(uint32_t id, std::vector<uint32_t> members, uint32_t parent, uint16_t flags) {
        auto* node = new NoteGroupNode{};
        node->id = id;
        node->parentId = parent;
        node->flags = flags;
        // The extra element keeps the request above zero bytes for a group without members.
        node->members = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (members.size() + 1)));
        for (uint32_t m : members) {
            node->members[node->memberCount++] = m;
            // A member that names a child group is no note index, and the bounds check skips
            // values past the list. A note holds one groupId, so a later group takes it over: in
            // the deletion test note 0 passes from group 11 to group 10.
            if (m < DLTracks[0].noteLists[0].count) DLTracks[0].noteLists[0].notes[m].groupId = id;
        }
        // New nodes go in at the head, so the list runs from the newest group to the oldest.
        // Parents and children refer to each other by id, which lets a parent be built before its
        // child.
        node->next = DLTracks[0].groupHead;
        DLTracks[0].groupHead = node;
        return node;
    }
    NoteSet saved{};
};

}  // namespace

TEST_F(PaletteCommands, AWholeNumberSliderRoundedToZeroDoesNothingUnlessForced) {
    Select({1});
    EXPECT_EQ(DLApplyPaletteEffect(kEffectDelay, 1, -1, false, kPaletteApplyAbsolute, 0.4f), 0)
        << "an echo count of 0.4 was not refused";
    EXPECT_EQ(Body(1)->effectCount, 0u) << "a refused value changed the note";
    // The same 0.4 now passes: it is rounded to 0 and stored, so the note gets an entry whose slot
    // 1 holds 0.
    EXPECT_EQ(DLApplyPaletteEffect(kEffectDelay, 1, -1, false, kPaletteApplyAbsolute | kPaletteApplyForced, 0.4f), 1);
    ASSERT_EQ(Body(1)->effectCount, 1u) << "a forced value was not applied";
    EXPECT_EQ(Body(1)->effects[0].currentSlots[1].value, 0.0f) << "the echo count was not rounded";
    EXPECT_EQ(DLApplyPaletteEffect(kEffectLevel, 0, -1, false, 0, 0.4f), 1);
    // The Delay entry from the forced call is still at index 0, so the Level is at index 1. Its
    // slider is not a whole-number one and keeps 0.4.
    EXPECT_NEAR(Body(1)->effects[1].currentSlots[0].value, 0.4f, 1e-6f) << "a Level slider was rounded";
}

TEST_F(PaletteCommands, SelectedGroupsTakeTheEffectInPlaceOfTheirNotes) {
    // The tree is outer with notes 0 and 1 and the group inner, inner with note 2, and drums apart
    // with note 3. All three groups are selected, so inner is covered by outer.
    NoteGroupNode* outer = Group(1, {0, 1, kGroupMemberIsGroup | 2}, 0, kGroupSelected);
    NoteGroupNode* inner = Group(2, {2}, 1, kGroupSelected);
    NoteGroupNode* drums = Group(3, {3}, 0, kGroupSelected | kGroupPercussionFlag);
    Select({0, 2, 3});
    ASSERT_EQ(DLApplyPaletteEffect(kEffectVibrato, 0, -1, false, kPaletteApplyAbsolute, 0.5f), 1);
    EXPECT_EQ(Body(0)->effectCount, 0u) << "a note of a selected group took the effect itself";
    EXPECT_EQ(Body(2)->effectCount, 0u) << "a note of a selected nested group took the effect itself";
    EXPECT_EQ(outer->effectCount, 1u) << "the selected outer group did not take the effect";
    EXPECT_EQ(inner->effectCount, 0u) << "a group inside a selected group took the effect";
    EXPECT_EQ(drums->effectCount, 0u) << "a percussion group took a pitch-only effect";
    ASSERT_EQ(DLApplyPaletteEffect(kEffectLevel, 0, -1, false, 0, 3.0f), 1);
    EXPECT_EQ(drums->effectCount, 1u) << "a percussion group refused a Level";
    // The Vibrato and the Level are both on the outer group, while drums took the Level alone.
    EXPECT_EQ(outer->effectCount, 2u);
}

TEST_F(PaletteCommands, TimeRangeModePutsTheEffectOnTheTrackForTheSelectedLayers) {
    SetLayers({RenderLayerRow{0}, RenderLayerRow{4}, RenderLayerRow{9}});
    // The layer at index 1 has id 4. The ids 0, 4 and 9 differ from the indexes after the first,
    // so an entry that stored the index instead of the id would show up below.
    DLTrackTablesOf(&DLTracks[0])->layers[1].flags |= kLayerSelected;
    SelectionByTimeRange = true;
    // A note and a time range are both given, so the result shows that the mode flag decides which
    // of them the command uses.
    Select({1}, 0.5f, 1.25f);
    ASSERT_EQ(DLApplyPaletteEffect(kEffectLevel, 0, -1, false, 0, 3.0f), 1);
    EXPECT_EQ(Body(1)->effectCount, 0u) << "the selected note took the effect in time-range mode";
    ASSERT_EQ(DLTracks[0].effectCount, 1u) << "the track did not take the effect";
    const EffectEntry& entry = DLTracks[0].effects[0];
    EXPECT_EQ(entry.start, 0.5f);
    EXPECT_EQ(entry.end, 1.25f);
    ASSERT_EQ(DLTracks[0].effectCompanions[0].count, 1u) << "the entry is not for the selected layer alone";
    EXPECT_EQ(DLTracks[0].effectCompanions[0].layerIds[0], 4u);
    DLRemovePaletteEffect(kEffectLevel);
    EXPECT_EQ(DLTracks[0].effectCount, 0u) << "removing in time-range mode left the track's entry";
}

TEST_F(PaletteCommands, TheShellRunsTrackLevelEditsInTheEditorsTimeSelectionBracket) {
    SetLayers({RenderLayerRow{0}});
    InstallEffectServices();
    SelectionByTimeRange = true;
    SplitAtTimeSelection = 0;  // an earlier edit asked not to cut: the bracket's close asks again
    // No note is selected; the time range alone gives the command its target.
    Select({}, 0.6f, 0.8f);
    ASSERT_EQ(DLApplyPaletteEffect(kEffectLevel, 0, -1, false, 0, 3.0f), 1);
    EXPECT_EQ(DLTracks[0].effectCount, 1u) << "the track did not take the effect";
    EXPECT_EQ(SplitAtTimeSelection, 1) << "the track-level edit was not closed by the editor's bracket";
    EXPECT_FALSE(MutexHeldByThisThread(&EditMutex)) << "the track-level edit kept the edit lock";
}

TEST_F(PaletteCommands, ApplyingAndRemovingLeaveTheUndoStepsToThePaletteButDeletingAnItemStoresOne) {
    ScopedHook<NoteCommandHooks> brackets(SetNoteCommandHooks, BracketHooks());
    Select({1});
    // SetUp does not empty this vector, so a test that compares it as a whole must do so before
    // its first command.
    bracketUndoSteps.clear();
    ASSERT_EQ(DLApplyPaletteEffect(kEffectLevel, 0, -1, false, 0, 3.0f), 1);
    DLRemovePaletteEffect(kEffectLevel);
    DLResetEffectValues(kEffectLevel, false);
    DLRemoveEffectFromTrack(kEffectLevel, -1);
    // Comparing the whole vector also pins the count: each of the four calls opens exactly one
    // bracket, even the reset and the deletion, which run after the Level has already been taken
    // off the note.
    EXPECT_EQ(bracketUndoSteps, (std::vector<bool>{false, false, false, true}))
        << "apply, remove and an unasked reset must store no undo step; deleting an item stores one";
}

TEST_F(PaletteCommands, DeletingAnItemClearsTheWholeCurrentTrackInOneBracket) {
    ScopedHook<NoteCommandHooks> brackets(SetNoteCommandHooks, BracketHooks());
    const EffectKey sound = MakePaletteKey(kEffectLevel, 0, 77);
    struct Row { const char* name; std::vector<uint32_t> selection; };
    const Row kRows[] = {{"with notes selected", {1}}, {"with nothing selected", {}}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The first row's group stays in the track's list, so the id is derived from the selection
        // size to keep the two apart: 11 with one note selected, 10 with none.
        NoteGroupNode* group = Group(10 + static_cast<uint32_t>(row.selection.size()), {0}, 0, 0);
        float values[2] = {3.0f, kUnset};
        for (uint32_t n = 0; n < 4; ++n) {
            // The entries are appended straight to the lists, not through a palette command, so
            // that every place that can hold the item has one whatever the selection is. A
            // negative result means the append failed.
            ASSERT_GE(EffectListAppend(sound, &Body(n)->effects, nullptr, &Body(n)->effectCount,
                                       &Body(n)->effectCapacity, values, true, -1.0f, -1.0f, -1.0f),
                      0);
        }
        ASSERT_GE(EffectListAppend(sound, &group->effects, nullptr, &group->effectCount, &group->effectCapacity,
                                   values, true, -1.0f, -1.0f, -1.0f),
                  0);
        // The track's list has a companion array beside its entries, and both must be passed so
        // they grow together. Its entry also carries a time range, 0 to 1 s, where those of notes
        // and groups have -1.
        ASSERT_GE(EffectListAppend(sound, &DLTracks[0].effects, &DLTracks[0].effectCompanions,
                                   &DLTracks[0].effectCount, &DLTracks[0].effectCapacity, values, true, -1.0f, 0.0f,
                                   1.0f),
                  0);
        Select(row.selection);
        // Reset after the set-up so that the counts belong to the deletion alone.
        bracketsOpened = 0;
        bracketNoteCounts.clear();
        DLRemoveEffectFromTrack(sound, -1);
        EXPECT_EQ(bracketsOpened, 1u) << "the deletion was not one bracketed step";
        ASSERT_EQ(bracketNoteCounts.size(), 1u);
        EXPECT_EQ(bracketNoteCounts[0], 4u) << "the bracket does not cover every note of the track";
        for (uint32_t n = 0; n < 4; ++n) EXPECT_EQ(Body(n)->effectCount, 0u) << "note " << n << " kept the entry";
        EXPECT_EQ(group->effectCount, 0u) << "the group kept the entry";
        EXPECT_EQ(DLTracks[0].effectCount, 0u) << "the track-level list kept the entry";
    }
}

TEST_F(PaletteCommands, ComboStepsTakeTheirValuesAtTheCombosPosition) {
    const EffectKey comboKey = MakePaletteKey(kEffectTypeCombo, 0, PaletteNewComboId());
    ASSERT_NE(DLAddPaletteEntry(u"Louder", 1, 0, comboKey, 0, 2, 0, kPaletteKeyAfterLast, kPaletteInsertAfter), nullptr);
    ASSERT_NE(DLAddPaletteEntry(u"Level", 1, 0, kEffectLevel, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter),
              nullptr);
    PaletteEntry* combo = const_cast<PaletteEntry*>(PaletteEntryFind(comboKey));
    PaletteStep* step = PaletteEntryAddStep(combo, u"Level", 1, 0, kEffectLevel, 0, -1);
    ASSERT_NE(step, nullptr);
    // The Level at the top of its slider. The step is given half of it, so a result of full / 2
    // can only come from the step's own value and not from the slider's maximum.
    const float full = PaletteEntrySliderValue(kEffectLevel, 0, 1, 1.0f);
    ASSERT_TRUE(PaletteEntrySetStepValues(step, full / 2.0f, 0.0f, 0.0f));
    // Looked up afresh after the step was added, so what follows does not lean on the earlier
    // pointer.
    combo = const_cast<PaletteEntry*>(PaletteEntryFind(comboKey));
    struct Row { const char* name; float comboConstant; float position; float expected; };
    // The step's value is scaled by the combo's position in percent: full / 2 at 100 stays full /
    // 2, and at 50 it becomes full / 4. A position of -1 means none is given and the combo's own
    // constant counts; the last row's 0 overrides the constant 50.
    const Row kRows[] = {{"the combo at 100 gives the step's value", 100.0f, -1.0f, full / 2.0f},
                         {"the combo at 50 gives half of it", 50.0f, -1.0f, full / 4.0f},
                         {"a given position wins", 50.0f, 0.0f, 0.0f}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EffectSlot slots[2] = {{row.comboConstant, nullptr}, {0.0f, nullptr}};
        EffectEntry parent{comboKey, slots, slots, 1.0f, 2.0f, 0, 0};
        EffectEntry out{};
        ASSERT_TRUE(DLEffectFromPaletteStep(&out, &parent, combo, 0, true, row.position));
        EXPECT_EQ(EffectKeyType(out.key), kEffectLevel);
        EXPECT_NEAR(out.currentSlots[0].value, row.expected, 1e-3f) << "the step's value at the position is wrong";
        EXPECT_EQ(out.start, 1.0f) << "the step entry does not take the combo's times";
        // Each built entry owns its slots, so it is freed in every round before the next one is
        // made.
        DLEffectEntryFree(&out);
    }

    // A combo fading from 100 to 50 over its first second makes the step's value follow it.
    EffectSlot fading[2] = {{100.0f, nullptr}, {0.0f, nullptr}};
    ASSERT_TRUE(EffectEnvelopeGrow(&fading[0], 3));
    // Point times count from the entry's start and point values add to the slot's constant. With
    // the entry starting at 1 s, the combo is at 100 + 0 at 1 s and at 100 - 50 = 50 from 2 s on,
    // so the check at 2.5 s falls after the fade.
    fading[0].envelope->points[0] = {0.0f, 0.0f};
    fading[0].envelope->points[1] = {1.0f, -50.0f};
    fading[0].envelope->points[2] = {kEffectFarTime, -50.0f};
    fading[0].envelope->count = 3;
    EffectEntry parent{comboKey, fading, fading, 1.0f, 3.0f, 0, 0};
    EffectEntry followed{};
    ASSERT_TRUE(DLEffectFromPaletteStep(&followed, &parent, combo, 0, false, -1.0f));
    float at[1] = {0.0f};
    EffectEnvelopeEvaluate(&followed, at, 0, false, 1.0f, 1.0f);
    EXPECT_NEAR(at[0], full / 2.0f, 1e-3f) << "the step does not start at the combo's full value";
    EffectEnvelopeEvaluate(&followed, at, 0, false, 2.5f, 1.0f);
    EXPECT_NEAR(at[0], full / 4.0f, 1e-3f) << "the step does not follow the combo down to half";
    DLEffectEntryFree(&followed);
    // The slots are a local array, so the envelope grown for them has to be released here.
    EffectEnvelopeClear(&fading[0], true);

    // A curve drawn on the step adds to its value at every position.
    ASSERT_TRUE(EffectEnvelopeReserve(&combo->steps[0].sliders[0].envelope, 2));
    EffectEnvelope* curve = combo->steps[0].sliders[0].envelope;
    // Both points hold 2, so the curve is flat and the sum is the same at whatever time it is
    // read.
    curve->points[0] = {0.0f, 2.0f};
    curve->points[1] = {kEffectFarTime, 2.0f};
    curve->count = 2;
    EffectSlot full100[2] = {{100.0f, nullptr}, {0.0f, nullptr}};
    EffectEntry steady{comboKey, full100, full100, 1.0f, 3.0f, 0, 0};
    EffectEntry curved{};
    ASSERT_TRUE(DLEffectFromPaletteStep(&curved, &steady, combo, 0, false, -1.0f));
    EffectEnvelopeEvaluate(&curved, at, 0, false, 2.0f, 1.0f);
    EXPECT_NEAR(at[0], full / 2.0f + 2.0f, 1e-3f) << "the step's curve was not added";
    DLEffectEntryFree(&curved);

    EXPECT_FALSE(DLEffectIsPitchOnly(comboKey)) << "a Level combo counted as pitch-only";
    EXPECT_TRUE(DLEffectContainsType(comboKey, kEffectLevel));
    EXPECT_TRUE(DLEffectHasTypeValue(comboKey, kEffectLevel, 50.0f));
    // At 0 the combo counts as having no Level, even though its step now carries the curve of 2.
    EXPECT_FALSE(DLEffectHasTypeValue(comboKey, kEffectLevel, 0.0f)) << "a combo at 0 has a Level";
    EXPECT_TRUE(DLComboContainsCombo(comboKey, comboKey, 0));
}

TEST_F(PaletteCommands, ADelayAppliedToASelectedNoteSoundsItsEchoesInTheExport) {
    // Emptying the list takes the four fixture notes out of the export and makes the next added
    // note index 0. It lasts 0.1 s, less than the 0.25 s Delay step, so silence comes before each
    // echo and its onset can be found.
    DLTracks[0].noteLists[0].count = 0;
    AddSteadyNote(0.5f, 10, 440.0f, 10000.0f);
    Select({0});
    ASSERT_EQ(DLApplyPaletteEffect(kEffectDelay, 0, -1, false, kPaletteApplyAbsolute, 2.0f), 1);
    // The second slider goes into the entry the first call made, so the note ends with one Delay
    // holding both the note value and the echo count.
    ASSERT_EQ(DLApplyPaletteEffect(kEffectDelay, 1, -1, false, kPaletteApplyAbsolute, 2.0f), 1);
    ASSERT_EQ(Body(0)->effectCount, 1u) << "the Delay is not on the note";
    const std::string dest = FreshTestFolder("palette_delay") + "/delay.wav";
    const std::u16string path(dest.begin(), dest.end());
    ASSERT_EQ(FepRenderToWaveFile(path.c_str(), 48000, 1, 32, 0, nullptr), 1) << "the export failed";
    const std::vector<uint8_t> bytes = FileBytes(dest);
    // Samples are read from byte 60 onward as 32-bit floats, 4 bytes each, which holds for this
    // mono 32-bit export.
    std::vector<float> mono((bytes.size() - 60) / 4);
    std::memcpy(mono.data(), bytes.data() + 60, mono.size() * 4);
    // The partial's amplitude of 10000 is on a 16-bit scale, so in the float file it peaks near
    // 0.305.
    const float full = 10000.0f / 32767.0f;
    // Gives the first sample in [from, to) louder than the threshold, or -1 if there is none; the
    // end is also held to the file's length.
    auto onsetAfter = [&](size_t from, size_t to, float threshold) -> int64_t {
        for (size_t n = from; n < to && n < mono.size(); ++n) {
            if (std::fabs(mono[n]) > threshold) return static_cast<int64_t>(n);
        }
        return -1;
    };
    const int64_t onset = onsetAfter(0, mono.size(), 0.05f * full);
    ASSERT_GE(onset, 0) << "the note did not sound";
    // Bars of 2 s in 4/4: a Delay of note value 2 steps 0.25 s (12000 samples); echoes 5 and 10 dB down.
    for (int32_t k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        // The threshold falls by the same 5 dB per echo as the echo itself, so it is crossed at
        // the same point of each rise and the distances between onsets stay comparable.
        const float threshold = 0.05f * full * std::pow(10.0f, -5.0f * static_cast<float>(k) / 20.0f);
        const auto expected = static_cast<size_t>(onset + 12000 * k);
        // The search opens 480 samples early, so an echo that comes too soon is found and then
        // fails the 24-sample tolerance instead of being missed.
        const int64_t echo = onsetAfter(expected - 480, expected + 4800, threshold);
        ASSERT_GE(echo, 0) << "the echo did not sound";
        EXPECT_NEAR(static_cast<double>(echo - onset), 12000.0 * k, 24.0) << "the echo is not at its Delay step";
    }
    // A third echo would start 36000 samples after the note and last 4800, so it would still sound
    // 480 samples in. At 15 dB down it would peak near 18 % of full level, well above this 1 %
    // threshold.
    EXPECT_EQ(onsetAfter(static_cast<size_t>(onset + 3 * 12000 + 480), mono.size(), 0.01f * full), -1)
        << "more echoes sounded than the two applied";
}

TEST_F(PaletteCommands, QuantizePitchAndGroupEffectTests) {
    float quantize[2] = {50.0f, kUnset};
    float none[2] = {0.0f, kUnset};
    struct Row { const char* name; bool percussion; float* values; bool expected; };
    const Row kRows[] = {{"a pitched note with Quantize Pitch", false, quantize, true},
                         {"a Quantize Pitch of 0", false, none, false},
                         {"a percussion note never", true, quantize, false}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = SteadyPartial(20, 440.0f, 1000.0f, 0.0, 0.0, 0.01f, row.percussion);
        ASSERT_GE(EffectListAppend(kEffectQuantizePitch, &body->effects, nullptr, &body->effectCount,
                                   &body->effectCapacity, row.values, false, -1.0f, -1.0f, -1.0f),
                  0);
        DLNote note{};
        note.start = note.placementStart = 0.5f;
        note.end = note.placementEnd = 0.7f;
        note.part.body = body.get();
        EXPECT_EQ(DLNoteHasQuantizePitch(body.get(), &note, -1), row.expected);
    }

    NoteGroupNode* outer = Group(21, {0}, 0, 0);
    // The outer group's member list does not name this group; parentId 21 is the only link, so the
    // Level must be found by going up through it.
    NoteGroupNode* inner = Group(22, {1}, 21, 0);
    float level[2] = {3.0f, kUnset};
    ASSERT_GE(EffectListAppend(kEffectLevel, &outer->effects, nullptr, &outer->effectCount, &outer->effectCapacity,
                               level, true, -1.0f, -1.0f, -1.0f),
              0);
    EXPECT_TRUE(NoteGroupHasEffect(&DLTracks[0], inner, kEffectVibrato, kEffectLevel))
        << "the enclosing group's Level was not found";
    // Either of the two types is enough for a match; with Vibrato and Delay the outer group's
    // Level no longer counts.
    EXPECT_FALSE(NoteGroupHasEffect(&DLTracks[0], inner, kEffectVibrato, kEffectDelay));
}

namespace {

bool dragging = false;
bool FixtureDrag() { return dragging; }

EffectServiceHooks DragHooks() {
    EffectServiceHooks hooks = InstalledHook(SetEffectServiceHooks);
    hooks.paletteDragActive = FixtureDrag;
    return hooks;
}

}  // namespace

TEST_F(PaletteCommands, ADragRetimesOnEveryStepButLeavesTheSortingToItsEnd) {
    ScopedHook<EffectServiceHooks> hooks(SetEffectServiceHooks, DragHooks());
    SelectionByTimeRange = true;
    // Notes at 0, 0.5, 1 and 1.5 s of 0.2 s; a Reverse over [0, 2] mirrors them to 1.8, 1.3, 0.8 and 0.3 s.
    struct Row { const char* name; bool drag; bool sorted; };
    const Row kRows[] = {{"during a drag", true, false}, {"without a drag", false, true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The Reverse of the previous row has to go first, or the second one would act on a track
        // that still has it.
        EffectListFree(&DLTracks[0].effects, &DLTracks[0].effectCompanions, &DLTracks[0].effectCount,
                       &DLTracks[0].effectCapacity);
        DLTrackApplyTimeEffectsFrom(0, 0.0f);  // back to the notes' own order and places
        dragging = row.drag;
        Select({}, 0.0f, 2.0f);
        ASSERT_EQ(DLApplyPaletteEffect(kEffectReverse, 0, -1, false, kPaletteApplyAbsolute, 100.0f), 1);
        const DLNoteList& list = DLTracks[0].noteLists[0];
        std::vector<float> starts;
        for (uint32_t i = 0; i < list.count; ++i) starts.push_back(list.notes[i].placementStart);
        // The earliest start comes from the last note: it runs from 1.5 to 1.7 s, and mirrored in
        // [0, 2] it begins at 2 - 1.7 = 0.3 s.
        EXPECT_NEAR(*std::min_element(starts.begin(), starts.end()), 0.3f, 1e-4f) << "the notes were not re-timed";
        // During the drag the list keeps its old order, so the new starts read 1.8, 1.3, 0.8, 0.3;
        // without a drag they are put in rising order.
        EXPECT_EQ(std::is_sorted(starts.begin(), starts.end()), row.sorted) << "the sorting is wrong";
    }
    // The variable outlives the scoped hook, so it is put back for whatever runs next.
    dragging = false;
}
