// The current document's path and title: the project file last saved or opened as the whole
// document, and the title the shell shows for it, which with the eleven title texts of the settings
// makes the twelve default file titles the save and export panels offer. A change of either is
// announced (document/document_changes.h): the shell shows the main window's title again and the
// settings' title texts follow a title taken from a file. Main thread.
#pragma once

#include <cstdint>

// Units of the path and title, terminator included.
constexpr uint32_t kDocumentPathUnits = 1024;

// The path of the current document's project file; empty when it has none.
extern char16_t CurrentDocumentPath[kDocumentPathUnits];
// The current document's title: its file name without the extension.
extern char16_t CurrentDocumentTitle[kDocumentPathUnits];

// Makes path the current document path and its file title (GetFileTitleNoExt) the title, then
// announces MainWindowTitle, so the main window's title is shown again. A null path empties both.
void SetCurrentDocumentPath(const char16_t* path);

// Gives the document title the file title of path (GetFileTitleNoExt), as an open of a whole document
// or a MIDI file import does, and announces DocumentTitleTaken, on which the eleven title texts of the
// settings take it too; the path itself is not kept. Nothing for a null path.
void SetDocumentTitles(const char16_t* path);
