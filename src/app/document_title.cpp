// The current document's path and title (see document_title.h).
// Main thread.
#include "app/document_title.h"

#include "app/general_settings.h"
#include "editor/main_window_title.h"
#include "platform/path_strings.h"
#include "platform/wide_string.h"

// Both buffers hold kDocumentPathUnits units and start empty.
char16_t CurrentDocumentPath[kDocumentPathUnits] = {};
char16_t CurrentDocumentTitle[kDocumentPathUnits] = {};

void SetCurrentDocumentPath(const char16_t* path) {
    if (path == nullptr) {
        CurrentDocumentPath[0] = 0;
        CurrentDocumentTitle[0] = 0;
    } else {
        WideCopy(CurrentDocumentPath, kDocumentPathUnits, path);
        // The title is built in a local buffer first because GetFileTitleNoExt takes no capacity;
        // WideCopy then passes the destination's own.
        char16_t title[kPathStringCapacity];
        GetFileTitleNoExt(title, path);
        WideCopy(CurrentDocumentTitle, kDocumentPathUnits, title);
    }
    // Both branches end here, so clearing the path refreshes the window too.
    SetMainWindowTitle();
}

void SetDocumentTitles(const char16_t* path) {
    if (path == nullptr) return;
    char16_t title[kPathStringCapacity];
    GetFileTitleNoExt(title, path);
    WideCopy(CurrentDocumentTitle, kDocumentPathUnits, title);
    // Unlike SetCurrentDocumentPath, this does not call SetMainWindowTitle.
    for (char16_t* field : TitleFields) WideCopy(field, kDocumentPathUnits, title);
}
