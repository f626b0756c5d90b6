// The FepScript editor's window calls (see script_editor_window.h). Main thread.
#include "scripting/editor/script_editor_window.h"

void CloseFepScriptEditor() {}

void OpenFepScriptObjectTreePdf() {}
