// The current document's path and title: the project file last saved or opened as the whole
// document, and the title the shell shows for it, which with the eleven title texts of the settings
// (TitleFields, app/general_settings.h) makes the twelve default file titles the save and export
// panels offer. Main thread.
#pragma once

#include <cstdint>

// Units of the path and title, terminator included.
constexpr uint32_t kDocumentPathUnits = 1024;

// The path of the current document's project file; empty when it has none.
extern char16_t CurrentDocumentPath[kDocumentPathUnits];
// The current document's title: its file name without the extension.
extern char16_t CurrentDocumentTitle[kDocumentPathUnits];

// Makes path the current document path and its file title (GetFileTitleNoExt) the title, then
// refreshes the main window's title (SetMainWindowTitle; nothing while no main window exists). A null
// path empties both.
void SetCurrentDocumentPath(const char16_t* path);

// Gives the document title and the eleven title texts the file title of path (GetFileTitleNoExt), as
// an open of a whole document or a MIDI file import does; the path itself is not kept. Nothing for a
// null path.
void SetDocumentTitles(const char16_t* path);
