// The FepScript editor's window as the main window sees it: closing it when the main window closes and
// the FepScript reference document. Main thread.
#pragma once

// Closes the FepScript editor, asking to save changed files.
// Interim: the FepScript editor is not built; there is nothing to close.
void CloseFepScriptEditor();

// Opens the FepScript object tree reference document.
// Interim: the reference document is not shipped yet; nothing opens.
void OpenFepScriptObjectTreePdf();
