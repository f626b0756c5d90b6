// The commands on listed effect boxes: Delete drops the envelopes first and the effects on a second
// Delete (later indexes of the same note follow the removals), Copy takes only a single listed box and
// Paste gives every listed box the copied value, and a layer dropped on a box becomes its envelope's only
// source, or one more with Command held.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "editor/effects/effect_box_commands.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor_song_fixture.h"
#include "held_modifiers.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_entry.h"
#include "render/effects/effect_list_append.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "document/effects/palette_steps.h"
#include "document/effects/palette_table.h"
#include "storage/fep_list_lookup.h"
#include "storage/note_clipboard.h"

namespace {

// The tests build effects straight into note bodies, list boxes for them, run one command and read
// the bodies back. A box names its effect by note and index, so effects are appended before they
// are listed. The commands find their targets in TemporalEffectPointList, or in
// TemporalEffectAnchor for a dropped layer, and look at PaletteArmed through the pointer each box
// holds. These are globals, like both clipboards, so the fixture saves, ends or clears what a test
// changes.
const EffectKey kBoxLevel = MakePaletteKey(kEffectLevel, 0, 1);
const EffectKey kBoxReverb = MakePaletteKey(kEffectReverb, 0, 2);
const EffectKey kShift = MakePaletteKey(kEffectShiftPitch, 0, 3);

}  // namespace

class EffectBoxCommands : public EditorSong {
protected:
    // Both notes last 0.5 s, which MakeNotes turns into bodies of 50 frames; they start without
    // effects that the tests add themselves.
    void SetUp() override {
        EditorSong::SetUp();
        MakeNotes({{0.5f, 0.5f, false}, {1.5f, 0.5f, false}});
        // The track's step equals the 0.01 s frames of the bodies, so a 0.5 s note spans the 50
        // points that the source layer test expects.
        DLTracks[DLCurrentTrack].timeStep = 0.01;
        savedPick = PaletteArmed;
        PaletteArmed.valueIndex = 0;
        // With no step picked, a command acts on the listed effect itself; the combo test sets a
        // step key to reach the other case.
        PaletteArmed.stepKey = MakePaletteKey(kPaletteKeyNone, 0, 0);
        // Boxes left over from an earlier test would hold note and effect indexes of a song that
        // is gone.
        EndTemporalEffectEdit(true);
        savedKind = NoteClipboardKind;
    }
    void TearDown() override {
        EndTemporalEffectEdit(true);
        PaletteArmed = savedPick;
        NoteClipboardKind = savedKind;
        // A copied value lives outside the song, so its envelope would otherwise last into the
        // next test.
        EffectEnvelopeClear(&EffectClipboardSlot, true);
        EditorSong::TearDown();
    }
    static DLNoteData* Body(uint32_t note) { return NoteAt(note).part.body; }
    // The three -1 values leave the entry without a time range of its own, unlike the track-level
    // entries of the lane tests. The append gets the address of the effects pointer and can
    // replace the array, so look entries up by index afterwards. A failed ASSERT here returns from
    // the helper only, not from the test.
    static void AddNoteEffect(uint32_t note, EffectKey key, float constant) {
        float values[2] = {constant, EffectValueUnset};
        ASSERT_GE(EffectListAppend(key, &Body(note)->effects, nullptr, &Body(note)->effectCount,
                                   &Body(note)->effectCapacity, values, false, -1.0f, -1.0f, -1.0f),
                  0);
    }
    // Gives the effect's first value slot points 0.1 s apart with values counting up from 1: three
    // points are (0, 1), (0.1, 2) and (0.2, 3). Growing comes first because it makes the room that
    // the loop writes into; the count is then set by hand.
    static void GiveEnvelope(uint32_t note, uint32_t index, uint32_t points) {
        EffectSlot* slot = &Body(note)->effects[index].currentSlots[0];
        ASSERT_TRUE(EffectEnvelopeGrow(slot, points));
        for (uint32_t i = 0; i < points; ++i) slot->envelope->points[i] = EffectPoint{0.1f * i, 1.0f + i};
        slot->envelope->count = points;
    }
    // The selection is a pointer to the global pick, not a copy, so a later change of PaletteArmed
    // also shows through boxes that are already listed.
    static TemporalEffectPoint Box(int32_t note, uint32_t index) {
        TemporalEffectPoint point = NoTemporalEffectPoint();
        point.noteIndex = note;
        point.fepId = CurrentFepId();
        point.effectIndex = index;
        point.selection = &PaletteArmed;
        return point;
    }
    // Ends the current editing first, so the list holds just the given boxes and a test can call
    // this again to switch targets.
    static void List(const std::vector<std::pair<int32_t, uint32_t>>& boxes) {
        EndTemporalEffectEdit(false);
        for (const auto& [note, index] : boxes) ASSERT_NE(TemporalEffectListAppend(Box(note, index), false, false), nullptr);
    }
    // Comparing the whole key list checks the order and the number of effects at once.
    static std::vector<EffectKey> Keys(uint32_t note) {
        std::vector<EffectKey> keys;
        for (uint32_t i = 0; i < Body(note)->effectCount; ++i) keys.push_back(Body(note)->effects[i].key);
        return keys;
    }

    PaletteSelection savedPick{};
    uint32_t savedKind = 0;
};

TEST_F(EffectBoxCommands, DeleteDropsEnvelopesFirstThenTheEffectsInTheRightOrder) {
    AddNoteEffect(0, kBoxLevel, 0.0f);
    AddNoteEffect(0, kBoxReverb, 0.3f);
    AddNoteEffect(0, kShift, 1.0f);
    // Only the first of the two listed effects gets an envelope. One envelope among the listed
    // boxes is enough to make the first Delete an envelope pass that spares both effects.
    GiveEnvelope(0, 0, 3);
    List({{0, 0}, {0, 2}});

    ASSERT_TRUE(DeleteTemporalEffects()) << "Delete with listed boxes was not taken";
    EXPECT_EQ(Body(0)->effects[0].currentSlots[0].envelope, nullptr) << "the first Delete kept the envelope";
    EXPECT_EQ(Keys(0), (std::vector<EffectKey>{kBoxLevel, kBoxReverb, kShift})) << "the first Delete removed an effect";
    EXPECT_EQ(TemporalEffectPointList.count, 2u) << "dropping envelopes ended the editing";

    // Removing index 0 moves the shift effect from index 2 to 1, so the second listed box has to
    // follow; a stale index 2 would miss it. Reverb, never listed, is what remains.
    ASSERT_TRUE(DeleteTemporalEffects());
    EXPECT_EQ(Keys(0), (std::vector<EffectKey>{kBoxReverb})) << "the second Delete removed the wrong effects";
    EXPECT_EQ(TemporalEffectPointList.count, 0u) << "removing the effects did not end the editing";
    // A false return leaves the Delete key to the notes.
    EXPECT_FALSE(DeleteTemporalEffects()) << "Delete with no listed box was taken from the notes";
}

TEST_F(EffectBoxCommands, CopyTakesOneBoxAndPasteGivesItsValueToEveryListedBox) {
    AddNoteEffect(0, kBoxLevel, 0.7f);
    GiveEnvelope(0, 0, 2);
    // The targets start with constants other than 0.7 and belong to two kinds of effect, so a 0.7
    // found later can only come from the paste.
    AddNoteEffect(1, kBoxLevel, 0.0f);
    AddNoteEffect(1, kBoxReverb, 0.2f);

    List({{0, 0}, {1, 0}});
    EXPECT_FALSE(CopyTemporalEffect()) << "a copy with two listed boxes was made";
    List({{0, 0}});
    ASSERT_TRUE(CopyTemporalEffect()) << "the one listed box was not copied";
    EXPECT_EQ(EffectClipboardSlot.value, 0.7f);
    ASSERT_NE(EffectClipboardSlot.envelope, nullptr);
    EXPECT_EQ(EffectClipboardSlot.envelope->count, 2u) << "the copy lost the envelope's points";

    // Listing other boxes ends the editing of the copied one, yet the copy must stay usable: it
    // sits in EffectClipboardSlot, not in the list.
    List({{1, 0}, {1, 1}});
    NoteClipboardKind = kClipboardNotes;  // two or more notes on the clipboard: nothing is pasted
    // True means the command was consumed, not that something was pasted.
    EXPECT_TRUE(PasteIntoTemporalEffects()) << "a paste while boxes are listed went to the notes";
    EXPECT_EQ(Body(1)->effects[0].currentSlots[0].envelope, nullptr) << "copied notes were pasted into a box";

    // Only the kind changes back; the slot still holds the value and envelope copied above.
    NoteClipboardKind = kClipboardTemporalEffect;
    EXPECT_TRUE(PasteIntoTemporalEffects());
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const EffectSlot& slot = Body(1)->effects[i].currentSlots[0];
        EXPECT_EQ(slot.value, 0.7f) << "a listed box did not take the copied constant";
        ASSERT_NE(slot.envelope, nullptr) << "a listed box did not take the copied envelope";
        EXPECT_EQ(slot.envelope->count, 2u);
        // A count of 65535 marks an envelope without a source list.
        EXPECT_EQ(slot.envelope->noteIdCount, 65535u) << "a pasted envelope kept a source list";
    }
    EndTemporalEffectEdit(false);
    EXPECT_FALSE(PasteIntoTemporalEffects()) << "a paste without listed boxes was not left to the notes";
}

TEST_F(EffectBoxCommands, ADroppedLayerBecomesTheSourceAndCommandAddsOneMore) {
    AddNoteEffect(0, kBoxLevel, 0.0f);
    EXPECT_FALSE(AddEffectSourceLayer(7)) << "a layer drop with no box under the pointer was taken";
    // Sets the box under the pointer directly, without a hover. It is not listed yet; the accepted
    // drop has to do that.
    TemporalEffectAnchor = Box(0, 0);
    EXPECT_FALSE(AddEffectSourceLayer(0)) << "layer id 0 was taken";

    // Looks the envelope up anew at each call, since a drop may replace it.
    const auto sources = []() {
        const EffectEnvelope* envelope = Body(0)->effects[0].currentSlots[0].envelope;
        if (envelope == nullptr) return std::vector<uint16_t>{};
        return std::vector<uint16_t>(envelope->noteIds, envelope->noteIds + envelope->noteIdCount);
    };
    ASSERT_TRUE(AddEffectSourceLayer(7));
    EXPECT_EQ(sources(), (std::vector<uint16_t>{7})) << "the dropped layer is not the only source";
    EXPECT_EQ(TemporalEffectPointList.count, 1u) << "the box under the pointer was not listed";
    {
        // Command is held only inside this block, so the drop of layer 9 below is a plain one. The
        // sources go from {7} to {7, 8} and then to {9}.
        HeldModifiers command(true, false, false);
        ASSERT_TRUE(AddEffectSourceLayer(8));
    }
    EXPECT_EQ(sources(), (std::vector<uint16_t>{7, 8})) << "Command did not add a second source";
    ASSERT_TRUE(AddEffectSourceLayer(9));
    EXPECT_EQ(sources(), (std::vector<uint16_t>{9})) << "a plain drop did not replace the sources";
    // The note covers 0.5 s at 0.01 s frames: the rebuilt envelope has a point a frame.
    EXPECT_EQ(Body(0)->effects[0].currentSlots[0].envelope->count, 50u) << "the envelope was not rebuilt";
}

TEST_F(EffectBoxCommands, PasteOfOneCopiedNoteDerivesTheEnvelopeFromIt) {
    AddNoteEffect(1, kBoxLevel, 0.0f);
    List({{1, 0}});
    // One copied note of 30 frames: both harmonics at full level for the first 10 frames, then silent.
    DLNote copy = NoteAt(0);
    // Until this line the copy shares its body with note 0. It needs its own before the loop
    // writes amplitudes, or the song's note would change too. The release keeps the new body alive
    // past this statement.
    copy.part.body = MakeBody(30, {1, 1}, false, 0.01f, 220.0f).release();
    for (uint32_t h = 0; h < 2; ++h) {
        for (int32_t f = 0; f < 10; ++f) copy.part.body->harmonics[h]->amplitude[f] = 32767;
    }
    // Cleared before the notes pointer is overwritten, so that an older array is not lost.
    NoteClipboardClear();
    NoteClipboard.notes = static_cast<DLNote*>(std::malloc(sizeof(DLNote)));
    NoteClipboard.notes[0] = copy;
    // Exactly one copied note is the case that derives an envelope.
    NoteClipboard.count = 1;
    NoteClipboardKind = kClipboardNotes;

    EXPECT_TRUE(PasteIntoTemporalEffects());
    const EffectEnvelope* envelope = Body(1)->effects[0].currentSlots[0].envelope;
    ASSERT_NE(envelope, nullptr) << "one copied note gave the box no envelope";
    ASSERT_EQ(envelope->count, 30u) << "the envelope does not have a point a frame of the note";
    // Two harmonics at full level add up to an amplitude of 2, and 20 * log10(2) is 6.0206 dB.
    EXPECT_NEAR(envelope->points[5].value, 6.0206f, 0.01f) << "a loud frame's level in dB is wrong";
    // The logarithm of zero has no finite value, so silence gets a fixed floor that can be
    // compared exactly.
    EXPECT_EQ(envelope->points[20].value, -193.0f) << "a silent frame is not -193 dB";
    // Point 20 lies at 20 * 0.01 = 0.2 s, counted from the note's start and not from the song's.
    EXPECT_NEAR(envelope->points[20].time, 0.2f, 1e-4f) << "the points are not a frame apart";
    EXPECT_EQ(envelope->noteIdCount, 65535u) << "a derived envelope kept a source list";
    // The fixture's own TearDown puts back the clipboard kind but not the notes.
    NoteClipboardClear();
}

TEST_F(EffectBoxCommands, DeleteOnAComboStepResetsTheStepInsteadOfRemovingTheCombo) {
    DLFreeSoundPalette();
    const EffectKey comboKey = MakePaletteKey(240, 0, PaletteNewComboId());
    PaletteEntry* combo =
        DLAddPaletteEntry(u"Mix", 0, 0, comboKey, 0, 2, 10, kPaletteKeyAfterLast, kPaletteInsertAfter);
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(DLAddPaletteEntry(u"Level", 1, 0, kBoxLevel, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter), nullptr);
    // The combo is looked up by key again because its pointer was taken before another entry was
    // added. The cast is needed as the lookup returns a const entry.
    PaletteStep* step = PaletteEntryAddStep(const_cast<PaletteEntry*>(PaletteEntryFind(comboKey)), u"Level", 1, 0,
                                            kBoxLevel, 0, -1);
    ASSERT_NE(step, nullptr);
    // Kept by value so that the step can be found again after the Delete without relying on the
    // old pointer.
    const EffectKey stepKey = step->key;
    // Moves the slider so that the reset has something to undo.
    step->sliders[0].position = 0.9f;
    AddNoteEffect(0, comboKey, 100.0f);
    // A step key in the pick turns Delete into a reset of that step.
    PaletteArmed = PaletteSelection{comboKey, stepKey, 0, -1.0f};
    List({{0, 0}});

    ASSERT_TRUE(DeleteTemporalEffects());
    // The slider belongs to the palette's step while the note holds only the combo's key, so the
    // reset shows in the palette and the note's list stays as it was.
    const PaletteStep* after = PaletteEntryFindStep(PaletteEntryFind(comboKey), stepKey);
    ASSERT_NE(after, nullptr);
    EXPECT_FLOAT_EQ(after->sliders[0].position, after->sliders[0].neutral) << "the step's value was not reset";
    EXPECT_EQ(Keys(0), (std::vector<EffectKey>{comboKey})) << "the combo itself was removed from the note";
    EXPECT_EQ(TemporalEffectPointList.count, 0u) << "the reset did not end the editing";
    DLFreeSoundPalette();
}
