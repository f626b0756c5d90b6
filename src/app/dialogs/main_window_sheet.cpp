// The sheet attached to the main window (see main_window_sheet.h). Main thread only.
#include "app/dialogs/main_window_sheet.h"

namespace {

void (*attachedEnd)() = nullptr;

}  // namespace

void EndAttachedSheet() {
    void (*end)() = attachedEnd;
    attachedEnd = nullptr;
    if (end != nullptr) end();
}

void AttachSheet(void (*end)()) { attachedEnd = end; }

void DetachSheet(void (*end)()) {
    if (attachedEnd == end) attachedEnd = nullptr;
}
