// The current document's path and title: the project file last saved or opened as the whole
// document, and the title the shell shows for it. Main thread.
#pragma once

#include <cstdint>

// Units of the path and title, terminator included.
constexpr uint32_t kDocumentPathUnits = 1024;

// The path of the current document's project file; empty when it has none.
extern char16_t CurrentDocumentPath[kDocumentPathUnits];
// The current document's title: its file name without the extension.
extern char16_t CurrentDocumentTitle[kDocumentPathUnits];

// Makes path the current document path and its file title (GetFileTitleNoExt) the title. A null path
// empties both.
// Interim: the main window's title is not refreshed.
void SetCurrentDocumentPath(const char16_t* path);
