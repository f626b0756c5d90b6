// The FepScript editor's window calls (see script_editor_window.h). Relies on the editor window and
// its documents, the resource folder and the desktop's opener. Main thread.
#include "scripting/editor/script_editor_window.h"

#include "platform/folders.h"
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

void OpenFepScriptObjectTreePdf() {
    char16_t path[1024]{};
    GetResourcePath(path, u"FepScript Object Tree.pdf");
    ShellOpenURL(path);
}
