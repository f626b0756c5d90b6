// The FepScript editor's window as the main window sees it: closing it when the main window closes and
// the FepScript reference document. Main thread.
#pragma once

// Closes the FepScript editor: saves the modified documents and hides the window (the controller stays).
// Interim: the document list is kept; it is emptied once every document can be closed.
void CloseFepScriptEditor();

// Opens the FepScript object tree reference document.
// Interim: the reference document is not shipped yet; nothing opens.
void OpenFepScriptObjectTreePdf();
