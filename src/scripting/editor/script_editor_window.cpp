// The FepScript editor's window calls (see script_editor_window.h). Relies on the editor window and
// its documents and the opener of resource files. Main thread.
#include "scripting/editor/script_editor_window.h"

#include "platform/path_routines.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_window.h"

void CloseFepScriptEditor() {
    if (FepScriptEditorController == nullptr) return;
    if (FepScriptDocumentList != nullptr) {
        SaveAllModifiedScriptDocuments();
        ReleaseScriptDocuments();
    }
    SendScintilla(SCI_RELEASEALLEXTENDEDSTYLES, 0, 0);
    windowWillClose();
    HideFepScriptEditorWindow();
}

void OpenFepScriptObjectTreePdf() { ShellOpenResourceFile(u"FepScript Object Tree.pdf"); }
