// The command and script brackets: which context the main thread is in after a sequence of brackets
// (idle in the Tk loop, a native command, a script call), which leave is the outermost one, the
// message-box deferral, the script edit lock given back at every leave, the key queues and the files
// scripts queued, and the per-document reset when a script call starts a new section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/selection/edit_lock.h"
#include "platform/mutex.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"

namespace {

// The ids matter to the rows below: inside a script call ScriptContextState holds the id of the
// entered script, so an expected state of 5 or 6 means one of these two.
QDFepScript scriptFive{5, kFepScriptRunning};
QDFepScript scriptSix{6, kFepScriptRunning};

// One bracket call of a sequence.
enum class Step { Begin, BeginDeferred, End, EnterFive, EnterSix, EnterNone, LeaveFive, LeaveSix, LeaveNone };

// Turns a step into the real call with fixed arguments, so a sequence differs from another only in
// the order of its steps. Begin and BeginDeferred differ in the second argument alone, which
// decides whether information boxes are held back.
void Bracket(Step step) {
    switch (step) {
        case Step::Begin: BeginAppCommand(true, false); break;
        case Step::BeginDeferred: BeginAppCommand(true, true); break;
        case Step::End: EndAppCommand(); break;
        case Step::EnterFive: EnterScriptContext(&scriptFive, nullptr, false); break;
        case Step::EnterSix: EnterScriptContext(&scriptSix, nullptr, false); break;
        case Step::EnterNone: EnterScriptContext(nullptr, nullptr, false); break;
        case Step::LeaveFive: LeaveScriptContext(&scriptFive, 0, true, false, false, false); break;
        case Step::LeaveSix: LeaveScriptContext(&scriptSix, 0, true, false, false, false); break;
        case Step::LeaveNone: LeaveScriptContext(nullptr, 0, true, false, false, false); break;
    }
}

// Puts the context back to how the program starts: a native command at depth 0.
class CommandContexts : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        // A test that stops between taking the script edit lock and leaving the script call would
        // still hold the edit lock here, and Reset does not give it back. The body clears the flag
        // itself, so it runs at most once.
        while (ScriptEditLocked != 0) {
            EditUnlock();
            ScriptEditLocked = 0;
        }
        Reset();
    }
    // Writes the globals directly instead of closing open brackets, so it works from whatever
    // depth a sequence stopped at. Each row of the sequence test depends on this as well as each
    // test.
    static void Reset() {
        ScriptContextDepth = 0;
        ScriptContextState = kContextNativeCommand;
        LastContextScriptId = kContextNativeCommand;
        TkLoopActive = 0;
        NestedAppCommandDepth = 0;
        MessageBoxesImmediate = 1;
        ScriptRefreshPending = 0;
        FepperFilesPending = 0;
        PendingScriptKeys.count = 0;
        PendingScriptKeyReleases.count = 0;
    }
};

// The expected values describe the context after the last step of the row; nothing is checked
// between the steps.
struct SequenceRow {
    const char* name;
    std::vector<Step> steps;
    uint32_t depth;
    int32_t state;
    uint8_t tkLoopActive;
    uint8_t boxesImmediate;
};

}  // namespace

// The two kinds of bracket count in opposite directions. Ending a command enters the Tk loop and
// raises the depth from 0 to 1, and beginning one lowers it to 0 again, while entering a script
// raises it and leaving lowers it. So End then EnterFive gives depth 2, still with the idle state.
// After EnterFive, EnterSix, LeaveSix the depth is 1 but the state stays 6, since an inner leave
// does not bring back the outer script's id. A call without a script has the idle state with
// TkLoopActive at 0, so the state alone does not tell whether the Tk loop runs.
TEST_F(CommandContexts, SequencesOfBracketsEndInTheRightContext) {
    const SequenceRow kRows[] = {
        {"the Tk loop is entered", {Step::End}, 1, kContextIdleInTkLoop, 1, 1},
        {"a command from the Tk loop", {Step::End, Step::Begin}, 0, kContextNativeCommand, 0, 1},
        {"a drawing pass defers boxes", {Step::End, Step::BeginDeferred}, 0, kContextNativeCommand, 0, 0},
        {"the next plain command shows them again",
         {Step::End, Step::BeginDeferred, Step::End, Step::Begin}, 0, kContextNativeCommand, 0, 1},
        {"a script callback while idle stays idle", {Step::End, Step::EnterFive}, 2, kContextIdleInTkLoop, 1, 1},
        {"its leave is not the outermost", {Step::End, Step::EnterFive, Step::LeaveFive}, 1,
         kContextIdleInTkLoop, 1, 1},
        {"an unforced leave at idle is not the outermost", {Step::End, Step::LeaveNone}, 0,
         kContextIdleInTkLoop, 1, 1},
        {"a script call inside a command", {Step::EnterFive}, 1, 5, 0, 1},
        {"the script call ends", {Step::EnterFive, Step::LeaveFive}, 0, kContextNativeCommand, 0, 1},
        {"a nested call's leave keeps the inner script", {Step::EnterFive, Step::EnterSix, Step::LeaveSix}, 1, 6, 0,
         1},
        {"both nested calls end", {Step::EnterFive, Step::EnterSix, Step::LeaveSix, Step::LeaveFive}, 0,
         kContextNativeCommand, 0, 1},
        {"a call without a script", {Step::EnterNone}, 1, kContextIdleInTkLoop, 0, 1},
        {"a dialog's bracket inside a command keeps the command",
         {Step::End, Step::Begin, Step::BeginDeferred, Step::End}, 0, kContextNativeCommand, 0, 1},
        {"the command then closes as usual",
         {Step::End, Step::Begin, Step::Begin, Step::End, Step::End}, 1, kContextIdleInTkLoop, 1, 1},
    };
    for (const SequenceRow& row : kRows) {
        SCOPED_TRACE(row.name);
        // Without this a row would start at the depth the previous row ended with.
        Reset();
        for (Step step : row.steps) Bracket(step);
        EXPECT_EQ(ScriptContextDepth, row.depth) << "the brackets did not nest to the expected depth";
        EXPECT_EQ(ScriptContextState, row.state) << "the main thread is in the wrong context";
        EXPECT_EQ(TkLoopActive, row.tkLoopActive) << "the idle flag of the Tk loop is wrong";
        EXPECT_EQ(MessageBoxesImmediate, row.boxesImmediate) << "information boxes are deferred wrongly";
    }
}

TEST_F(CommandContexts, EveryLeaveGivesTheScriptEditLockBack) {
    Bracket(Step::EnterFive);
    Bracket(Step::EnterSix);
    ScriptTakeEditLocks();
    ScriptTakeEditLocks();  // a second edit of the call takes nothing more
    EXPECT_TRUE(MutexHeldByThisThread(&EditMutex)) << "a script's track edit did not take the edit lock";
    // This leave goes from depth 2 to 1 with script five still open, and the lock must already be
    // free then. An outer script that edits again has to take it anew.
    Bracket(Step::LeaveSix);
    EXPECT_EQ(ScriptEditLocked, 0) << "an inner leave kept the script edit lock";
    EXPECT_FALSE(MutexHeldByThisThread(&EditMutex)) << "the edit lock stayed held after the script call";
    Bracket(Step::LeaveFive);
}

TEST_F(CommandContexts, KeysWaitForTheOutermostLeaveAndANinthIsLost) {
    Bracket(Step::EnterFive);
    // The codes are 100 plus the index, so the last slot must hold 107. The check after the
    // refused key 200 shows that the full queue was left as it was.
    for (uint32_t key = 0; key < kPendingScriptKeyCapacity; ++key) {
        EXPECT_TRUE(AppendPendingScriptKey(&PendingScriptKeys, key + 100)) << "a key was refused with room left";
    }
    EXPECT_FALSE(AppendPendingScriptKey(&PendingScriptKeys, 200)) << "a ninth waiting key was queued";
    EXPECT_EQ(PendingScriptKeys.codes[kPendingScriptKeyCapacity - 1], 107u) << "the ninth key overwrote the eighth";
    AppendPendingScriptKey(&PendingScriptKeyReleases, kScriptKeyControl);
    // A nested call goes to depth 2 and back to 1, which must leave the queue alone; the next
    // leave reaches depth 0 and empties both queues.
    Bracket(Step::EnterSix);
    Bracket(Step::LeaveSix);
    EXPECT_EQ(PendingScriptKeys.count, kPendingScriptKeyCapacity) << "an inner leave handed the keys on early";
    Bracket(Step::LeaveFive);
    EXPECT_EQ(PendingScriptKeys.count, 0u) << "the outermost leave did not hand the keys to the editor";
    EXPECT_EQ(PendingScriptKeyReleases.count, 0u) << "the outermost leave kept the key releases";
}

TEST_F(CommandContexts, QueuedFilesWaitForACommandWithoutDeferral) {
    Bracket(Step::End);
    FepperFilesPending = 1;
    Bracket(Step::BeginDeferred);
    EXPECT_EQ(FepperFilesPending, 1) << "a drawing pass fepped the files a script queued";
    // Returns to the Tk loop first, because a second begin without it would count as a bracket
    // nested in the drawing pass.
    Bracket(Step::End);
    Bracket(Step::Begin);
    EXPECT_EQ(FepperFilesPending, 0) << "the next ordinary command did not fep the queued files";
}

TEST_F(CommandContexts, AScriptCallStartsANewSectionButACallbackWhileIdleDoesNot) {
    const uint32_t savedCount = FepListCount;
    FepListEntry* savedEntries = FepListEntries;
    // Puts a list of one entry in place of the program's list. The pointer is cleared before the
    // resize so that the saved array is not the one being resized.
    FepListEntries = nullptr;
    FepListCount = 1;
    ASSERT_TRUE(FepListResize());
    ASSERT_TRUE(FepListEntryInit(0));
    // The reference points into the array just made, so the list must not be resized while the
    // test uses it.
    FepListEntry& entry = FepListEntries[0];
    // Sets values that differ from the reset ones (-1 for the mark, 0 for the count), so a reset
    // can be seen.
    auto markTouched = [&entry] {
        entry.flags |= kFepScriptTouched;
        entry.scriptMark = 12;
        entry.scriptFlags = 700;
    };

    Bracket(Step::End);
    markTouched();
    // Entered from the Tk loop at depth 1, this call keeps the idle state and starts no section.
    Bracket(Step::EnterFive);
    EXPECT_NE(entry.flags & kFepScriptTouched, 0) << "a callback from the Tk loop cleared the touched mark";
    EXPECT_EQ(entry.scriptMark, 12) << "a callback from the Tk loop forgot the first added note";
    Bracket(Step::LeaveFive);
    Bracket(Step::Begin);

    // Marks the entry again after the command began, so the cleared values below can come from
    // nothing but the script call entered at depth 0.
    markTouched();
    Bracket(Step::EnterFive);
    EXPECT_EQ(entry.flags & kFepScriptTouched, 0) << "a new script call kept the last call's touched mark";
    EXPECT_EQ(entry.scriptMark, -1) << "a new script call kept the last call's first added note";
    EXPECT_EQ(entry.scriptFlags, 0u) << "a new script call kept the last call's count of changed notes";
    Bracket(Step::LeaveFive);

    // Has to run before the saved pointer and count return, or it would reset the program's list
    // instead of the test's.
    FepListReset();
    FepListEntries = savedEntries;
    FepListCount = savedCount;
}

TEST_F(CommandContexts, TheRefreshAfterAScriptsEditsRunsWithoutTheScriptEditLock) {
    Bracket(Step::EnterFive);
    ScriptTakeEditLocks();
    // Set by hand in place of a real track edit, so the leave below has a refresh to run while the
    // script edit lock is taken.
    ScriptRefreshPending = 1;
    Bracket(Step::LeaveFive);  // the refresh takes the FepList lock, which ranks before the edit lock
    EXPECT_EQ(ScriptEditLocked, 0) << "the script edit lock outlived the call";
    EXPECT_FALSE(MutexHeldByThisThread(&EditMutex)) << "the edit lock stayed held after the refresh";
    EXPECT_FALSE(MutexHeldByThisThread(&FepListMutex)) << "the refresh kept the FepList lock";
}
