// The FepScript editor's window calls (see script_editor_window.h). Relies on the editor window and
// its documents. Main thread.
#include "scripting/editor/script_editor_window.h"

#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_window.h"

void CloseFepScriptEditor() {
    if (FepScriptEditorController == nullptr) return;
    if (FepScriptDocumentList != nullptr) SaveAllModifiedScriptDocuments();
    windowWillClose();
    HideFepScriptEditorWindow();
}

void OpenFepScriptObjectTreePdf() {}
