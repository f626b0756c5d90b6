// The tool menu of the Vexmoor FepScript, which shows the editing tool in use: which script is the
// Vexmoor tool, and its menu kept in step when a FepScript gives up its control of the view. Reads the
// menu bar's records (gui/toolkit/menu_bar_records.h) and the installed scripts (fep_script_store.h).
// Main thread.
#pragma once

struct QDFepScript;

// Whether the script is the Vexmoor tool: its name is "vexmoor", ignoring the case of ASCII letters.
bool IsVexmoorScript(const QDFepScript& script);

// Sets the running Vexmoor tool's pending menu choice to its menu's current item (its command less
// 10000, at least 0), so the tool hears the choice again on the view timer's next tick. Nothing while
// the tool has no menu in the bar.
void SyncVexmoorToolMenu();
