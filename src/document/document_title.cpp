// The current document's path and title (see document_title.h).
// Main thread.
#include "document/document_title.h"

#include "document/document_changes.h"
#include "platform/path_strings.h"
#include "platform/wide_string.h"

// Keeps the path and title in two fixed buffers: one setter writes both, the other the title
// alone. Each announces its change last, because listeners on the main thread run at once and must
// find the new text.
char16_t CurrentDocumentPath[kDocumentPathUnits] = {};
char16_t CurrentDocumentTitle[kDocumentPathUnits] = {};

void SetCurrentDocumentPath(const char16_t* path) {
    if (path == nullptr) {
        // A leading terminator is enough to empty each string; the old units behind it stay.
        CurrentDocumentPath[0] = 0;
        CurrentDocumentTitle[0] = 0;
    } else {
        WideCopy(CurrentDocumentPath, kDocumentPathUnits, path);
        char16_t title[kPathStringCapacity];
        GetFileTitleNoExt(title, path);
        WideCopy(CurrentDocumentTitle, kDocumentPathUnits, title);
    }
    AnnounceDocumentChange({DocumentChange::MainWindowTitle});
}

void SetDocumentTitles(const char16_t* path) {
    if (path == nullptr) return;
    char16_t title[kPathStringCapacity];
    GetFileTitleNoExt(title, path);
    WideCopy(CurrentDocumentTitle, kDocumentPathUnits, title);
    AnnounceDocumentChange({DocumentChange::DocumentTitleTaken});
}
