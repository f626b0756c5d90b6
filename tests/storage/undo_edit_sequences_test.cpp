// Edit, undo and redo sequences on a small track: the ring's limit, alternating undo and redo, the
// loss of redo steps after a new edit, and a ring that has wrapped. A plain list of the states after
// each edit is the reference every undo and redo is checked against.
#include "storage/undo_fixture.h"

#include "editor/drag/drag_action.h"
#include "platform/status_hooks.h"
#include "support/scoped_hook.h"

namespace {

// Beeps heard by the beep hook during a test.
uint32_t beepsHeard = 0;

class UndoEditSequences : public UndoFixture {
protected:
    void SetUp() override {
        UndoFixture::SetUp();
        beepsHeard = 0;
    }

    // Makes `edits` edits that each move note 0 by 0.01 s, recording the state before the first and
    // after each one.
    void MakeMoves(int32_t edits) {
        states.push_back(Notes());
        for (int32_t e = 0; e < edits; ++e) {
            MoveNote(0, 0.01f);
            states.push_back(Notes());
        }
    }
    void ExpectState(size_t index, const char* what) {
        EXPECT_EQ(Notes(), states[index]) << what << ": expected " << Describe(states[index]) << " got "
                                          << Describe(Notes());
    }
    std::vector<std::vector<NoteSummary>> states;
    ScopedHook<SystemBeepHook> beepHook{SetSystemBeepHook, [](int32_t) { ++beepsHeard; }};
};

TEST_F(UndoEditSequences, RingKeepsTheNewest129Steps) {
    MakeSong(3);
    MakeMoves(130);
    EXPECT_EQ(History().count, kUndoMaxSteps) << "a full ring should hold 129 steps";
    // The redo step of the first undo takes the ring's last free place, so one old step may go then.
    int32_t undos = 0;
    while (CanUndo() && undos < kUndoRingSlots) {
        UndoCommand(0);
        ++undos;
        ExpectState(static_cast<size_t>(130 - undos), "an undo in a full ring gave the wrong notes");
        ASSERT_LE(History().count, kUndoMaxSteps) << "the ring held more steps than it has room for";
    }
    EXPECT_GE(undos, kUndoMaxSteps - 1) << "a full ring gave back too few edits";
    EXPECT_LE(undos, kUndoMaxSteps) << "more edits were undone than the ring can hold";
}

TEST_F(UndoEditSequences, UndoAndRedoAlternateWithoutGrowing) {
    MakeSong(3);
    MakeMoves(3);
    const uint32_t beeps = beepsHeard;
    for (int32_t round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(CanUndo()) << "undo was refused";
        UndoCommand(0);
        ExpectState(2, "undo gave the wrong notes");
        ASSERT_TRUE(CanRedo()) << "redo was refused right after an undo";
        RedoCommand();
        ExpectState(3, "redo did not give the edit back");
        EXPECT_FALSE(CanRedo()) << "redo stayed possible after redoing the newest step";
        EXPECT_LE(History().count, 4) << "alternating undo and redo grew the history";
    }
    EXPECT_EQ(beepsHeard, beeps) << "a possible undo or redo beeped";
}

TEST_F(UndoEditSequences, NewEditAfterTwoUndosDropsTheRedoSteps) {
    MakeSong(3);
    MakeMoves(3);
    UndoCommand(0);
    UndoCommand(0);
    ExpectState(1, "two undos gave the wrong notes");
    MoveNote(1, 0.5f);
    EXPECT_FALSE(CanRedo()) << "an undone step could be redone after a new edit";
    const uint32_t beeps = beepsHeard;
    RedoCommand();
    EXPECT_EQ(beepsHeard, beeps + 1) << "redo without a step did not beep";
    UndoCommand(0);
    ExpectState(1, "undoing the new edit did not give back the state before it");
}

TEST_F(UndoEditSequences, UndoAndRedoWorkAfterTheRingWrapped) {
    MakeSong(2);
    MakeMoves(140);
    ASSERT_LT(History().position, History().oldest) << "the ring was expected to have wrapped";
    UndoCommand(0);
    ExpectState(139, "undo after the ring wrapped gave the wrong notes");
    UndoCommand(0);
    ExpectState(138, "a second undo after the ring wrapped gave the wrong notes");
    RedoCommand();
    ExpectState(139, "redo after the ring wrapped gave the wrong notes");
    RedoCommand();
    ExpectState(140, "the second redo after the ring wrapped gave the wrong notes");
}

TEST_F(UndoEditSequences, NothingToUndoBeepsAndChangesNothing) {
    MakeSong(2);
    const std::vector<NoteSummary> before = Notes();
    const uint32_t beeps = beepsHeard;
    EXPECT_FALSE(CanUndo()) << "an empty history offered an undo";
    UndoCommand(0);
    EXPECT_EQ(beepsHeard, beeps + 1) << "undo with an empty history did not beep";
    EXPECT_EQ(Notes(), before) << "undo with an empty history changed the notes";
}

TEST_F(UndoEditSequences, UndoWaitsWhileADragIsInProgress) {
    MakeSong(2);
    MoveNote(0, 0.1f);
    DragAction = 3;
    EXPECT_FALSE(CanUndo()) << "undo was offered in the middle of a drag";
    DragAction = 0;
    EXPECT_TRUE(CanUndo()) << "undo stayed refused after the drag ended";
}

}  // namespace
