// What the leave of a script call does with the installed scripts: the auto-stop check (a script keeps
// running only for a toolbar menu with items, bindings while it controls the view, bindings beyond plain button
// and key events, or a live window; a failed call always stops it), the delivery of ended control, and
// the start of scripts waiting to start, one per leave, in list order.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include "scripting/script_test_helpers.h"

#include <vector>

#include "editor/view/view_settings.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/script_toolbar_menus.h"
#include "support/open_script_window.h"

namespace {

// Installs the given scripts in list order and puts the context back to a native command at depth 0.
class ScriptLeaves : public testing::Test {
protected:
    void SetUp() override {
        RemoveInstalledFepScripts();
        ResetContext();
    }
    void TearDown() override {
        // The records are locals of the test body and are gone by now, so the head is simply
        // dropped without walking the list.
        InstalledFepScripts = nullptr;
        ScriptControlId = -1;
        ResetContext();
    }
    // Puts back the globals that entering and leaving a script call work with. The table test also
    // calls it before each row, so a failed call or a script id from one row does not reach the
    // next.
    static void ResetContext() {
        ScriptContextDepth = 0;
        ScriptContextState = kContextNativeCommand;
        LastContextScriptId = kContextNativeCommand;
        TkLoopActive = 0;
        NestedAppCommandDepth = 0;
        ScriptRefreshPending = 0;
        ScriptCallFailed = 0;
        ScriptStopInProgress = 0;
        PendingScriptKeys.count = 0;
        PendingScriptKeyReleases.count = 0;
    }
    static void Install(std::vector<QDFepScript*> scripts) {
        InstalledFepScripts = nullptr;
        // Walks backwards because each record is pushed in front of the head: for {a, b}, b goes
        // in first with no successor, then a, which points to b. The records stay the caller's.
        for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
            (*it)->next = InstalledFepScripts;
            InstalledFepScripts = *it;
        }
    }
    // One call of script as the runner makes it; during makes the call's changes.
    template <typename During>
    static void Call(QDFepScript* script, During during) {
        const int32_t gil = EnterScriptContext(script, nullptr, true);
        during();
        // Gets back the value the enter returned. The changes made by during are in place by now,
        // so this leave is the first to judge them.
        LeaveScriptContext(script, gil, true, false, false, true);
    }
};

// One case of the table. Control of the view is given before the call, the bindings, windows,
// toolbar and failure during it, and stateAfter is what the leave must make of them.
struct AutoStopRow {
    const char* name;
    std::vector<QDFepScript_BindEvent> bindings;
    uint32_t windows;
    uint16_t toolbarItems;
    bool toolbarObject;
    bool controlsView;
    bool callFailed;
    uint8_t stateAfter;
};

}  // namespace

TEST_F(ScriptLeaves, AScriptRunsOnOnlyForWhatCanStillCallIt) {
    const AutoStopRow kRows[] = {
        {"nothing bound, no window", {}, 0, 0, false, false, false, kFepScriptIdle},
        {"only button and key bindings",
         {{kBindButtonPress, 1}, {kBindButtonRelease, 1}, {kBindKeyPress, 0}, {kBindKeyRelease, 65}},
         0, 0, false, false, false, kFepScriptIdle},
        {"a motion binding", {{kBindKeyPress, 0}, {kBindMotion, 0}}, 0, 0, false, false, false, kFepScriptRunning},
        {"a timer binding", {{kBindTimer, 100}}, 0, 0, false, false, false, kFepScriptRunning},
        {"key bindings while in control of the view", {{kBindKeyPress, 0}}, 0, 0, false, true, false,
         kFepScriptRunning},
        {"in control of the view without bindings", {}, 0, 0, false, true, false, kFepScriptIdle},
        {"a live window", {}, 1, 0, false, false, false, kFepScriptRunning},
        {"toolbar items with their object", {}, 0, 3, true, false, false, kFepScriptRunning},
        {"toolbar items without an object", {}, 0, 3, false, false, false, kFepScriptIdle},
        {"a toolbar object without items", {}, 0, 0, true, false, false, kFepScriptIdle},
        {"a failed call, even with a window", {{kBindTimer, 100}}, 1, 3, true, true, true, kFepScriptIdle},
    };
    for (const AutoStopRow& row : kRows) {
        SCOPED_TRACE(row.name);
        ResetContext();
        QDFepScript script{4, kFepScriptRunning};
        Install({&script});
        // The script has id 4 in every row, so control left over from one row would put the next
        // row's script in control as well; -1 clears it.
        ScriptControlId = row.controlsView ? script.id : -1;
        Call(&script, [&] {
            script.bindings = row.bindings;
            for (uint32_t window = 0; window < row.windows; ++window) GiveOpenScriptWindow(&script);
            script.toolbarItemCount = row.toolbarItems;
            if (row.toolbarObject) {
                // The record holds a reference of its own, so one is taken before the pointer is
                // stored.
                Py_INCREF(Py_None);  // stands for the menu's handler
                script.toolbarHandler = Py_None;
            }
            // The last row has bindings, a window, a toolbar menu and control of the view, and the
            // failure must outweigh them all.
            ScriptCallFailed = row.callFailed ? 1 : 0;
        });
        EXPECT_EQ(script.state, row.stateAfter) << "the script was kept running or stopped wrongly after its call";
        if (row.stateAfter == kFepScriptIdle) {
            EXPECT_TRUE(script.bindings.empty()) << "a stopped script kept its bindings";
            EXPECT_NE(ScriptControlId, script.id) << "a stopped script kept control of the view";
            // ResetContext set this to kContextNativeCommand, so the script's id can only come
            // from this row's call.
            EXPECT_EQ(LastContextScriptId, script.id) << "the stop did not name the stopped script";
            EXPECT_EQ(script.toolbarHandler, nullptr) << "a stopped script kept its toolbar menu";
        }
        // A script that runs on still has its toolbar menu, which must go before the record leaves
        // its scope at the end of the row.
        ClearScriptToolbarMenu(&script, 0);
    }
}

TEST_F(ScriptLeaves, AnInnerLeaveChecksItsOwnScriptOnly) {
    QDFepScript outer{1, kFepScriptRunning};
    QDFepScript inner{2, kFepScriptRunning};
    Install({&outer, &inner});
    // Opened by hand, since Call would close it before the inner call starts. The matching leave
    // below passes 0, not the value returned here, and false as its last argument.
    EnterScriptContext(&outer, nullptr, false);
    Call(&inner, [] {});
    EXPECT_EQ(inner.state, kFepScriptIdle) << "an inner call that left nothing to run kept its script running";
    // The outer script has no window and no binding, so a check of it at this point would have
    // made it idle.
    EXPECT_EQ(outer.state, kFepScriptRunning) << "an inner leave stopped the script whose call is still running";
    LeaveScriptContext(&outer, 0, true, false, false, false);
    EXPECT_EQ(outer.state, kFepScriptIdle) << "the outer call's leave did not check its script";
}

TEST_F(ScriptLeaves, WaitingScriptsStartOnePerLeaveInListOrder) {
    QDFepScript caller{1, kFepScriptRunning};
    // The caller makes four calls and needs a reason to run on after each of them.
    GiveOpenScriptWindow(&caller);
    QDFepScript first{2, kFepScriptStartPending};
    GiveOpenScriptWindow(&first);  // the window its entry opened
    QDFepScript second{3, kFepScriptStartPending};
    GiveOpenScriptWindow(&second);
    QDFepScript empty{4, kFepScriptStartPending};  // its entry leaves nothing to run for
    Install({&caller, &first, &second, &empty});

    // The refresh flag is still 0 here, so this leave must start nothing. The three later calls
    // set it and start first, second and empty in turn.
    Call(&caller, [] {});
    EXPECT_EQ(first.state, kFepScriptStartPending) << "a script started after a call that changed nothing visible";

    // No interpreter runs in this test, so a start ends at once: a started script is no longer waiting.
    Call(&caller, [] { ScriptRefreshPending = 1; });
    EXPECT_NE(first.state, kFepScriptStartPending) << "the first waiting script did not start";
    EXPECT_EQ(second.state, kFepScriptStartPending) << "two waiting scripts started in one leave";
    // The start makes a script call of its own from within the leave, so both the state and the
    // depth must be back where they were.
    EXPECT_EQ(ScriptContextState, kContextNativeCommand) << "the start left the main thread inside a script call";
    EXPECT_EQ(ScriptContextDepth, 0u) << "the start's own call did not close";

    Call(&caller, [] { ScriptRefreshPending = 1; });
    EXPECT_NE(second.state, kFepScriptStartPending) << "the second waiting script did not start at the next leave";
    EXPECT_EQ(empty.state, kFepScriptStartPending) << "a third script started early";

    Call(&caller, [] { ScriptRefreshPending = 1; });
    // This script has no window, unlike the two before it, so the check after its start finds no
    // reason to keep it.
    EXPECT_EQ(empty.state, kFepScriptIdle) << "a script whose entry left nothing to run for kept running";
}

TEST_F(ScriptLeaves, EndedControlIsDeliveredAtTheOutermostLeave) {
    QDFepScript previous{1, kFepScriptControlEnded};
    // Lets the script go on as running after the delivery; without a window it could be stopped
    // and would not show the expected state.
    GiveOpenScriptWindow(&previous);
    QDFepScript taker{2, kFepScriptRunning};
    GiveOpenScriptWindow(&taker);
    Install({&previous, &taker});
    ScriptControlId = taker.id;

    EnterScriptContext(&taker, nullptr, false);
    // The refresh flag is set in the inner call too, so only the depth can hold the delivery back.
    Call(&taker, [] { ScriptRefreshPending = 1; });
    EXPECT_EQ(previous.state, kFepScriptControlEnded) << "ControlEnded was delivered inside the running call";
    // Set again for the outer leave, whatever the inner one did with the flag.
    ScriptRefreshPending = 1;
    LeaveScriptContext(&taker, 0, true, false, false, false);
    EXPECT_EQ(previous.state, kFepScriptRunning) << "the script that lost control never got its ControlEnded";
    EXPECT_EQ(ScriptControlId, taker.id) << "delivering ControlEnded took control from the new controller";
}

TEST_F(ScriptLeaves, TheCurrentScriptIsTheOneWhoseCallRuns) {
    QDFepScript five{5, kFepScriptRunning};
    GiveOpenScriptWindow(&five);
    Install({&five});
    EXPECT_EQ(CurrentFepScript(), nullptr) << "a native command has a current script";
    EnterScriptContext(&five, nullptr, false);
    EXPECT_EQ(CurrentFepScript(), &five) << "the script whose call runs is not the current one";
    LeaveScriptContext(&five, 0, true, false, false, false);
    // Takes the program from the command into the idle Tk loop, where no script counts as current
    // even though one is still installed and running.
    EndAppCommand();
    EXPECT_EQ(CurrentFepScript(), nullptr) << "idle in the Tk loop a script was current without running code";
    // Pairs with the EndAppCommand above, so the test ends inside a command, as it began.
    BeginAppCommand(true, false);
}
