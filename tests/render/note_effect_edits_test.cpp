// Setting an effect on a note's body: a new entry over the note's own span, a second call editing the
// same entry's constants, and a pitch effect refused on a percussion body, whose entry goes.
#include <gtest/gtest.h>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "effect_list_fixture.h"
#include "render/effects/effect_value_edits.h"

namespace {

using NoteEffectEdits = CurrentTrackFixture;

constexpr uint64_t kEditedLevel = 6;
// A pitch effect, so a percussion body refuses it, while type 6 is accepted there.
constexpr uint64_t kVibrato = 1;

// A note from 1.5 s to 2.5 s with an empty body, deleted with the test.
struct BodyNote {
    // The span and body are set after DLNoteInit so that it cannot overwrite them. The note points
    // at the body beside it, so a BodyNote must not be copied: the copy's note would still point
    // into the first one.
    BodyNote() {
        DLNoteInit(&note, 1);
        note.start = 1.5f;
        note.end = 2.5f;
        note.part.body = &body;
    }
    // The body is a member, not a heap object, so only its contents are freed, including the
    // effect entries the tests add.
    ~BodyNote() { DLNoteDataDestroy(&body); }
    DLNote note{};
    DLNoteData body{};
};

TEST_F(NoteEffectEdits, AddsOverTheNotesSpanThenEditsTheSameEntry) {
    BodyNote held;
    float values[kEffectValueSlotLimit] = {-6.0f, EffectValueUnset};
    // The two times of -1 leave the span to the note, which gives the entry 1.5 to 2.5 s.
    ASSERT_TRUE(DLNoteEffectsEdit(&held.note, kEditedLevel, false, true, true, values, -1.0f, -1.0f))
        << "an effect could not be set on a note with a body";
    ASSERT_EQ(held.body.effectCount, 1u) << "setting an effect did not add one entry";
    const EffectEntry& entry = held.body.effects[0];
    EXPECT_EQ(entry.start, 1.5f) << "the effect does not start with the note";
    EXPECT_EQ(entry.end, 2.5f) << "the effect does not end with the note";
    EXPECT_EQ(entry.currentSlots[0].value, -6.0f) << "the effect did not get its value";

    values[0] = 3.0f;
    // The same type with the same unset times finds the existing entry instead of appending. The
    // checks read effects[0] afresh rather than through the earlier reference, as an edit may move
    // the list.
    ASSERT_TRUE(DLNoteEffectsEdit(&held.note, kEditedLevel, false, true, true, values, -1.0f, -1.0f));
    EXPECT_EQ(held.body.effectCount, 1u) << "setting the same effect again added a second entry";
    EXPECT_EQ(held.body.effects[0].currentSlots[0].value, 3.0f) << "the entry's value was not edited";
    EXPECT_EQ(held.body.effects[0].baseSlots[0].value, 3.0f) << "the entry's base value was not edited";

    DLNote bodiless{};
    DLNoteInit(&bodiless, 1);
    EXPECT_FALSE(DLNoteEffectsEdit(&bodiless, kEditedLevel, false, true, true, values, -1.0f, -1.0f))
        << "an effect was reported set on a note without a body";
}

TEST_F(NoteEffectEdits, PercussionRefusesAPitchEffectAndDropsItsEntry) {
    BodyNote held;
    float values[kEffectValueSlotLimit] = {1.0f, EffectValueUnset};
    // Vibrato is set while the body is still pitched, so there is an entry for the refusal to
    // remove.
    ASSERT_TRUE(DLNoteEffectsEdit(&held.note, kVibrato, false, true, true, values, -1.0f, -1.0f));
    // -1 sets every bit of the flags, the percussion bit among them.
    held.body.flags = -1;  // percussion
    EXPECT_FALSE(DLNoteEffectsEdit(&held.note, kVibrato, false, true, true, values, -1.0f, -1.0f))
        << "vibrato was set on a percussion note";
    EXPECT_EQ(held.body.effectCount, 0u) << "a percussion note kept its vibrato entry";
    // The refusal depends on the type of effect: the same percussion body still takes a level
    // entry.
    EXPECT_TRUE(DLNoteEffectsEdit(&held.note, kEditedLevel, false, true, true, values, -1.0f, -1.0f))
        << "a level effect was refused on a percussion note";
}

}  // namespace
