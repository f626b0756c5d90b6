// Starting and stopping FepScripts: a start imports (or re-imports) the script's module "<name>.run"
// and calls its fepscript() inside a script context; a stop tears down what kept the script running
// (view control, windows, bindings, tool panel) and stops the scripts that required it. Scripts are
// also run by name, by key shortcut and by command id. Main thread, interpreter lock taken here.
#pragma once

#include <cstdint>

#include "scripting/host/fep_script_store.h"

// Raised once the closed notice of Vexmoor or Sound Palette has been shown.
extern uint8_t FepScriptClosedNoticeShown;
// What FepScriptForShortcut answers, without starting, for a shortcut the application keeps.
extern QDFepScript FepScriptShortcutTaken;

// Runs the script's entry: the Tk root is made (a failure is reported), the state becomes running, and
// RunFepScriptModule runs between EnterScriptContext and LeaveScriptContext, whose auto-stop check
// stops the script at once when the call failed or left nothing to run for. Nothing while a stop is in
// progress.
void StartFepScript(QDFepScript* instance);
// Imports the module "<name>.run" (re-imports it, wiped first, when it was imported before), gives it
// the attributes quendal, ambrel and korvo (the scripting object) and calls its fepscript(). Failures
// are reported (ReportScriptError) and leave ScriptCallFailed raised. Interpreter lock held.
void RunFepScriptModule(const char16_t* name);

// Stops instance (null: the current script) when its state is not idle: its toolbar, view control,
// windows and bindings go, the state becomes idle, and it becomes LastContextScriptId; with notify
// Vexmoor and Sound Palette show their closed notice. Then, whatever the state was, the scripts that
// required it are stopped. Nothing while a stop is in progress. Returns the script looked at.
QDFepScript* StopFepScript(QDFepScript* instance, bool notify);
// Stops every installed script that is running (state 2), in list order, without notice. Returns
// whether one was running.
bool StopAllFepScripts();

bool IsFepScriptRunning(const char16_t* name);
void StopFepScriptByName(const char16_t* name, bool notify);
// Runs the installed script of that name: false when there is none. A running script with toggle is
// stopped; an idle one forgets its dependants, records the requiring script (requiringId 0 or more, at
// most 32) and is started (deferred: only marked, the next outermost leave starts it).
bool RunFepScriptByName(const char16_t* name, bool deferred, int32_t requiringId, bool toggle);
// Starts Change Tempo afresh.
void OpenChangeTempoScript();
// Starts Vexmoor when scripts are installed and it is not running; "Vexmoor not found - please
// reinstall Korvo" when it is missing.
void OpenVexmoorScript();

// The application's own shortcuts, which no script may take.
bool IsReservedShortcut(int32_t key, int32_t modifiers);
// The script of list (null: InstalledFepScripts) with that shortcut, null when none. A reserved
// shortcut gives null with start and &FepScriptShortcutTaken without. With start the script found is
// started when idle and stopped otherwise.
QDFepScript* FepScriptForShortcut(int32_t key, int32_t modifiers, bool start, QDFepScript* list);

// Opens the user's FepScripts folder with the system.
void OpenFepScriptsFolder();
// Whether the script of that command id (1100 + id) is running; whether any script is.
bool FepScriptCommandRunning(int32_t commandId);
bool AnyFepScriptRunning();
// Carries out a FepScripts menu command: 1000 opens the FepScripts folder, 1001 makes a new FepScript
// from a template, 1004 opens the FepScript editor without a document; 1100 + id a script: click kind 1 opens it in the editor (true); an idle script
// is started with click kind 0 (true when its call did not fail), any other is stopped (false);
// "FepScript could not be found..." when there is none. The caller passes the chosen entry's command
// id and leaves a disabled entry alone: no menu keeps FepScripts entries with flags of their own.
bool FepScriptCommand(int32_t commandId, int32_t kind);
// The script's shortcut as symbols ("⇧⌘F5") into text (room for 32 units); empty without one.
void FepScriptShortcutText(const QDFepScript* instance, char16_t* text);
