// The FepScript editor's tree of scripts and files (see fep_script_tree.h). Relies on the editor's
// documents. Main thread only.
#include "scripting/editor/fep_script_tree.h"

#include "scripting/editor/fep_script_documents.h"

bool FepScriptTreeCommandActive = false;

void MarkFepScriptError(QDFepScript*, bool) {}

void OpenFepScriptMainFile(QDFepScript* script) { OpenFepScriptEditor(script, nullptr, -1, -1, nullptr, false); }
