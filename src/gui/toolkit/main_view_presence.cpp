// Whether the editor's main view exists, the pointer in it, and its redraw request (see
// main_view_presence.h).
#include "gui/toolkit/main_view_presence.h"

#include "document/document_changes.h"

bool MainViewExists = false;
uint8_t PointerInView = 0;
EditorPointerPosition EditorPointer = {0, 0};
int32_t PointerStatusRefreshTime = -1;

void RequestMainViewRedraw() {
    AnnounceDocumentChange({DocumentChange::MainViewRedraw});
}
