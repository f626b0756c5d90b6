// The FepScript editor's window as the main window sees it: closing it when the main window closes and
// the FepScript reference document. Main thread.
#pragma once

// Closes the FepScript editor: saves the modified documents, empties the document list and hides the
// window (the controller and the backup timer stay).
void CloseFepScriptEditor();

// Opens the resource "FepScript Object Tree.pdf" (drawn by the image generator) with the desktop.
void OpenFepScriptObjectTreePdf();
