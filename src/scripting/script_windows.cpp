// The Tk windows of running FepScripts, hidden while another application is in front and restored
// afterwards. The scripting host that makes those windows does not exist yet, so nothing is kept here.
// Main thread. See scripting/script_windows.h.
#include "scripting/script_windows.h"

// Interim: there are no script windows to hide or restore yet.
bool SetScriptWindowsVisible(bool show, bool native) {
    (void)show;
    (void)native;
    return false;
}

void ShowNewScriptWindows() {}

void RepositionScriptWindows() {}

void ShowNamedFepScriptWindows(const char* /*name*/, bool /*show*/) {}
