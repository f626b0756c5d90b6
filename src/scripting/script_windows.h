// The Tk windows of running FepScripts as the application sees them: hiding them before the
// application hands a file to another application or loses the front, and restoring them afterwards.
// Main thread.
#pragma once

// show false hides the windows of all running FepScripts (remembering which were visible), true
// restores them; native says the hiding is done natively rather than only marked. Returns whether a
// window that is or was visible was affected.
// Interim: no FepScript windows exist yet; changes nothing and returns false.
bool SetScriptWindowsVisible(bool show, bool native);

// Places and shows every script window announced since the last call; the script leaves call it.
// Interim: no FepScript windows exist yet; nothing is shown.
void ShowNewScriptWindows();

// Places the docked script windows beside the main window again after it moved or changed size.
// Interim: no FepScript windows exist yet; nothing moves.
void RepositionScriptWindows();

// Shows (show true) or hides the Tk windows of the running FepScript named name.
// Interim: installed scripts carry no names or windows yet; nothing changes.
void ShowNamedFepScriptWindows(const char* name, bool show);
