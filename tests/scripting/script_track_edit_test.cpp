// The guard of a script's track edits: a missing document or track fails with its text and locks
// nothing; a note on a locked layer fails before anything is locked or stored; the first edit of a Fep
// in a script call takes the edit lock and stores one undo step, later edits of the call store none,
// and the next call starts a new section; an open single-note edit bracket lets only its own Fep store
// one step in all, and a Fep on the script's undo-disabled list stores none. An Escape that takes back
// a script's open note edit undoes only a step that edit stored itself. Where the interpreter runs, a
// refusal raises its text as the script call's RuntimeError, which the tests take off again.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include "scripting/script_test_helpers.h"

#include <string>

#include "document/fep_owned_track_fixture.h"
#include "document/tracks/layer_record.h"
#include "document/selection/script_note_edits.h"
#include "document/selection/edit_lock.h"
#include "platform/mutex.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "document/script_context_state.h"
#include "scripting/host/script_track_edit.h"
#include "storage/undo_store.h"
#include "support/open_script_window.h"

namespace {

QDFepScript script{3, kFepScriptRunning};

// The text of the error a refused edit raised, taken off the interpreter; "<none>" when none was
// raised. Left set, it would fail the next Python call of the process.
std::string TakeRefusalError() {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    std::string text = "<none>";
    if (type != nullptr) {
        PyObject* words = value != nullptr ? PyObject_Str(value) : nullptr;
        text = words != nullptr ? PyUnicode_AsUTF8(words) : "<no text>";
        if (type != PyExc_RuntimeError) text = "<not a RuntimeError> " + text;
        Py_XDECREF(words);
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(trace);
    return text;
}

// A refusal raises its text when an interpreter runs (the scripting tests start one under a display).
void ExpectRefusalRaised(const char* text) {
    if (Py_IsInitialized() != 0) {
        EXPECT_EQ(TakeRefusalError(), text) << "the refusal raised the wrong error";
    }
}

class ScriptTrackEdits : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        FixtureTrack table;
        table.layers = {FixtureLayer{0, kLayerSelected}, FixtureLayer{1, 0}};
        table.notes = {FixtureNote{0.0f, 1.0f, true, 0}, FixtureNote{1.0f, 2.0f, true, 1}};
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        ASSERT_TRUE(MakeFepList(track));
        fepId = FepListEntries[0].fepId;
        // Before the call below opens: the removal lets Tk handle what is queued, as the run loop would.
        RemoveInstalledFepScripts();
        // A native command runs, as when a script is called from a menu; an earlier test may have left
        // the program idling in the Tk loop, where entering a script's call changes nothing.
        ScriptContextDepth = 0;
        ScriptContextState = kContextNativeCommand;
        EnterScriptContext(&script, nullptr, false);
    }
    void TearDown() override {
        LeaveScriptContext(&script, 0, false, false, false, false);
        if (Py_IsInitialized() != 0) {
            EXPECT_EQ(TakeRefusalError(), "<none>") << "an error was left raised";
        }
        FepOwnedTrackFixture::TearDown();
    }
    static int32_t UndoSteps() {
        return FepListEntries[0].undo != nullptr ? FepListEntries[0].undo->count : -1;
    }
    int32_t track = -1;
    uint32_t fepId = 0;
};

}  // namespace

TEST_F(ScriptTrackEdits, AMissingDocumentOrTrackFailsAndLocksNothing) {
    EXPECT_FALSE(ScriptBeginTrackEdit(fepId + 1000, 0, false, false, 1, true)) << "an unknown Fep id was edited";
    ExpectRefusalRaised(kTrackNotFoundOne);
    FepListEntries[0].track = -1;
    EXPECT_FALSE(ScriptBeginTrackEdit(fepId, 0, false, false, 1, true)) << "a Fep without a track was edited";
    ExpectRefusalRaised(kTrackNotFoundTwo);
    FepListEntries[0].track = track;
    EXPECT_EQ(ScriptEditLocked, 0) << "a failed edit took the edit lock";
    EXPECT_FALSE(MutexHeldByThisThread(&EditMutex)) << "a failed edit holds the edit lock";
}

TEST_F(ScriptTrackEdits, ANoteOnALockedLayerFailsFirst) {
    const int32_t before = UndoSteps();
    EXPECT_FALSE(ScriptBeginTrackEdit(fepId, 1, false, false, 1, true)) << "a note on a locked layer was edited";
    ExpectRefusalRaised(kNoteOnLockedLayer);
    EXPECT_EQ(ScriptEditLocked, 0) << "the locked-layer refusal took the edit lock";
    EXPECT_EQ(UndoSteps(), before) << "the locked-layer refusal stored an undo step";
    EXPECT_EQ(FepListEntries[0].flags & kFepScriptTouched, 0) << "the refused edit marked the Fep touched";
    EXPECT_TRUE(ScriptBeginTrackEdit(fepId, 1, false, false, 1, false)) << "an unchecked edit was refused";
}

TEST_F(ScriptTrackEdits, OneUndoStepPerFepAndCall) {
    const int32_t before = UndoSteps();
    ASSERT_TRUE(ScriptBeginTrackEdit(fepId, 0, false, false, 1, true));
    EXPECT_EQ(ScriptEditLocked, 1) << "the first edit did not take the edit lock";
    EXPECT_EQ(UndoSteps(), before + 1) << "the first edit of the call stored no undo step";
    EXPECT_NE(FepListEntries[0].flags & kFepScriptTouched, 0) << "the edited Fep was not marked touched";
    EXPECT_EQ(ScriptRefreshPending, 1) << "the views were not told to refresh after the call";
    ASSERT_TRUE(ScriptBeginTrackEdit(fepId, 0, false, true, 1, true));
    EXPECT_EQ(UndoSteps(), before + 1) << "a second edit in the same call stored a second step";
    EXPECT_EQ(FepListEntries[0].scriptFlags, 2u) << "the note edits of the call were not counted";

    LeaveScriptContext(&script, 0, false, false, false, false);
    EXPECT_EQ(ScriptEditLocked, 0) << "the edit lock outlived the script call";
    EnterScriptContext(&script, nullptr, false);
    ASSERT_TRUE(ScriptBeginTrackEdit(fepId, -1, false, true, 65536, true));
    EXPECT_EQ(UndoSteps(), before + 2) << "the next script call stored no step of its own";
}

TEST_F(ScriptTrackEdits, ABracketOrTheUndoDisabledListHoldsBackFurtherSteps) {
    script.state = kFepScriptRunning;  // the leaves of earlier tests stopped it: it had nothing to run for
    GiveOpenScriptWindow(&script);        // keeps the script running across its calls
    InstalledFepScripts = &script;
    const int32_t before = UndoSteps();
    ASSERT_EQ(NoteEditsBegin(0, track), 1u) << "the single-note edit bracket did not open";
    NoteMultiEdit.undoStarted = 0;
    ASSERT_TRUE(ScriptBeginTrackEdit(fepId, 0, false, false, 1, true));
    EXPECT_EQ(UndoSteps(), before + 1) << "the bracket's Fep stored no step at its first edit";

    LeaveScriptContext(&script, 0, false, false, false, false);
    EnterScriptContext(&script, nullptr, false);
    ASSERT_TRUE(ScriptBeginTrackEdit(fepId, 0, false, false, 1, true));
    EXPECT_EQ(UndoSteps(), before + 1) << "a bracket that had stored its step stored a second one";

    NoteMultiEdit.fepId = fepId + 1;  // the bracket now belongs to another Fep
    LeaveScriptContext(&script, 0, false, false, false, false);
    EnterScriptContext(&script, nullptr, false);
    NoteMultiEdit.undoStarted = 0;
    ASSERT_TRUE(ScriptBeginTrackEdit(fepId, 0, false, false, 1, true));
    EXPECT_EQ(UndoSteps(), before + 1) << "an edit stored a step while another Fep's bracket was open";
    NoteMultiEdit.fepId = fepId;
    NoteEditsEnd(-1, -1);

    LeaveScriptContext(&script, 0, false, false, false, false);
    EnterScriptContext(&script, nullptr, false);
    script.undoDisabled = {fepId};
    ASSERT_TRUE(ScriptBeginTrackEdit(fepId, -1, false, true, 65536, true));
    EXPECT_EQ(UndoSteps(), before + 1) << "a Fep on the script's undo-disabled list stored a step";
    EXPECT_NE(FepListEntries[0].flags & kFepScriptTouched, 0) << "an edit without an undo step was not marked";

    script.undoDisabled.clear();
    LeaveScriptContext(&script, 0, false, false, false, false);
    EnterScriptContext(&script, nullptr, false);
    ASSERT_TRUE(ScriptBeginTrackEdit(fepId, -1, false, true, 65536, true));
    EXPECT_EQ(UndoSteps(), before + 2) << "with the bracket closed and nothing disabled no step was stored";
    EXPECT_EQ(script.state, kFepScriptRunning) << "the script with a window was stopped between its calls";
    InstalledFepScripts = nullptr;
    script.windows.clear();
}

// An Escape answered "break" while a script's single-note edit is open: the edit closes, and the undo
// step is undone only when the edit stored it itself (not when the Fep's step was already being
// written before the edit began, which would revert an earlier, unrelated change).
TEST_F(ScriptTrackEdits, EscapeUndoesOnlyTheStepAnOpenNoteEditStored) {
    const struct {
        const char* name;
        uint8_t stepStartedBefore;
        bool undone;
    } kRows[] = {{"step stored by the edit", 0, true}, {"step stored before the edit", 1, false}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        LeaveScriptContext(&script, 0, false, false, false, false);
        EnterScriptContext(&script, nullptr, false);
        ASSERT_EQ(NoteEditsBegin(0, track), 1u) << "the single-note edit bracket did not open";
        NoteMultiEdit.undoStarted = row.stepStartedBefore;
        const int32_t steps = UndoSteps();
        ASSERT_TRUE(ScriptBeginTrackEdit(fepId, 0, false, false, 1, true));
        ASSERT_EQ(UndoSteps(), steps + (row.undone ? 1 : 0));
        const int32_t position = FepListEntries[0].undo->position;
        LeaveScriptContext(&script, 0, false, false, false, false);

        UndoOpenScriptNoteEdit();
        if (row.undone) {
            EXPECT_EQ(NoteMultiEdit.body, nullptr) << "the script's note edit stayed open";
            EXPECT_NE(FepListEntries[0].undo->position, position) << "the edit's own undo step was not undone";
        } else {
            EXPECT_NE(NoteMultiEdit.body, nullptr) << "an edit without a step of its own was closed";
            EXPECT_EQ(FepListEntries[0].undo->position, position) << "an earlier, unrelated step was undone";
            NoteEditsEnd(-1, -1);
        }
        EnterScriptContext(&script, nullptr, false);
    }
}
