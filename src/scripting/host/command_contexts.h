// Command and script contexts: the one record that says whether the main thread idles in the Tk main
// loop, runs a native command or runs a call of one FepScript; the four brackets that move between
// them (BeginAppCommand / EndAppCommand around native commands, EnterScriptContext /
// LeaveScriptContext around script calls) and the work the outermost leave does for what script calls
// deferred. Main thread only: the brackets are not thread-safe and need not be. The state itself is in
// document/script_context_state.h; the held-lock stack that lets a script call give up its locks while
// it waits is document/held_lock_stack.h.
#pragma once

#include <cstdint>

#include "document/script_context_state.h"

struct QDFepScript;

// Keys waiting in each of the two script-window key queues; a ninth is dropped by its producer.
constexpr uint32_t kPendingScriptKeyCapacity = 8;

// Editor key codes the outermost leave treats specially.
constexpr uint32_t kScriptKeyDropped = 18;   // never reaches the editor
constexpr uint32_t kScriptKeyEscape = 53;    // offered to the scripts as key 27 first
constexpr uint32_t kScriptKeyControl = 59;   // offered to the scripts as key 5002 with Command first

// Keys typed into a script's Tk window that are to reach the editor, oldest first.
struct PendingScriptKeyQueue {
    uint32_t codes[kPendingScriptKeyCapacity];  // editor key codes
    uint32_t count;                             // 0..8
};

// Nesting depth of all brackets together: EndAppCommand and EnterScriptContext add 1,
// BeginAppCommand and LeaveScriptContext take 1 away (0 at start).
extern uint32_t ScriptContextDepth;
// The value EnterScriptContext last wrote into ScriptContextState (-1 at start).
extern int32_t LastContextScriptId;
// Command brackets opened while a native command was already running (a modal dialog's nested Tk loop,
// a timer firing inside it): they and their EndAppCommand change nothing (0 at start).
extern uint32_t NestedAppCommandDepth;
// 1 when boxes may be shown at once; 0 after a BeginAppCommand with deferral (a drawing pass, an editor
// notification) until the next one without: information boxes are then queued (1 at start).
extern uint8_t MessageBoxesImmediate;
// A script changed something visible since the last EnterScriptContext (0 at start).
extern uint8_t ScriptRefreshPending;
// The script call failed and the script is to be stopped (0 at start).
extern uint8_t ScriptCallFailed;
// A script queued files to be fepped; the next outermost leave without deferral feps them.
extern uint8_t FepperFilesPending;
// Raised while StopFepScript destroys one of the script's Tk windows.
extern uint8_t ScriptStopInProgress;
// ScriptTakeEditLocks holds the edit lock for the running call; every leave gives it back.
extern uint8_t ScriptEditLocked;
// Key presses and key releases typed into script windows, for the editor.
extern PendingScriptKeyQueue PendingScriptKeys;
extern PendingScriptKeyQueue PendingScriptKeyReleases;

// Opens a native command (a menu action, a timer tick, a drawing pass...). Clears TkLoopActive, sets
// MessageBoxesImmediate to !deferral and leaves the idle context as the outermost leave would
// (LeaveScriptContext(none, 0, refresh, deferral, force, no GIL)). Every BeginAppCommand is followed by
// one EndAppCommand. refresh: refresh the views after script edits; deferral: boxes are queued and
// queued files are not fepped. Opened while a native command already runs (the state is a native
// command and the Tk loop is not idle), it only counts itself in NestedAppCommandDepth: the running
// command keeps its context.
void BeginAppCommand(bool refresh, bool deferral);
// Closes the native command: EnterScriptContext(none, no flag, no GIL), then sets TkLoopActive. The
// time until the next BeginAppCommand is the idle context. Closing a nested bracket only counts it off.
void EndAppCommand();

// The command bracket of a dialog's action: BeginAppCommand(true, false) and EndAppCommand around the
// scope, but only while no command is open (TkLoopActive set). An action that a modal dialog's nested Tk
// loop runs is still inside the command that opened the dialog; a second bracket would close that
// command's context under it.
class DialogActionBracket {
public:
    DialogActionBracket();
    ~DialogActionBracket();
    DialogActionBracket(const DialogActionBracket&) = delete;
    DialogActionBracket& operator=(const DialogActionBracket&) = delete;

private:
    bool opened_;
};

// Opens a call into Python for instance (null: none). Sets *entered to 1 when given; adds 1 to the
// depth and clears ScriptCallFailed (a failure belongs to the call that made it: left set while idle,
// it would stop the next script called from the loop). Idle in the Tk loop (state -2) only that.
// Otherwise saves the current track's selection and range, resets every FepList entry's and FepCut's
// script fields under FepListMutex, sets the state and LastContextScriptId to the instance's id (-2
// without one) and clears ScriptRefreshPending. takeGIL: the interpreter lock is taken and its state returned (0 without).
int32_t EnterScriptContext(QDFepScript* instance, uint8_t* entered, bool takeGIL);
// Closes a call opened by EnterScriptContext: with releaseGIL gives gilState back, takes 1 from the
// depth, then the leave: the outermost one (depth was 1 or less, and the state was not idle or force
// is set) refreshes what scripts changed (refresh), returns to the native-command state, carries out
// one pending script start and the control ends, hands the script-window keys to the editor and, when
// deferral is not set, feps the files scripts queued. Every leave gives back the script edit lock.
void LeaveScriptContext(QDFepScript* instance, int32_t gilState, bool refresh, bool deferral, bool force,
                        bool releaseGIL);

// The id of the script whose code runs: the state during a script call (-1 during a native command);
// idle in the Tk loop, the script the running Python code belongs to (the scripting side names its
// folder), -1 when none.
int32_t CurrentFepScriptId();
// The script whose code runs: none during a native command; during a script call the installed script
// with the state's id; idle in the Tk loop the one CurrentFepScriptId names.
QDFepScript* CurrentFepScript();

// The auto-stop check of a script after its call: the script is stopped when the call failed (with the
// closed notice), or when nothing keeps it running (toolbar items, bindings while it controls the view,
// a binding of an event beyond plain button and key events, a Tk window that still exists). Without an
// instance every running script is checked.
void AutoStopCheck(QDFepScript* instance);

// Takes the edit lock for the running script call once (EditLock) and raises ScriptEditLocked.
void ScriptTakeEditLocks();

// Appends an editor key code to a script-window key queue; a key arriving while 8 wait is dropped.
// Returns whether it was queued.
bool AppendPendingScriptKey(PendingScriptKeyQueue* queue, uint32_t code);

