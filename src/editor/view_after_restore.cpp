// Refreshes of the editing view after an in-place document change (see view_after_restore.h).
// Main thread.
#include "editor/view_after_restore.h"

#include "editor/view_edit_hooks.h"

void ReloadNoteWaveformEditor() {}

void ReloadBackgroundTexture() {}

void RefreshPointerStatus() {}

void RunEditsDoneHook() { EditsDoneHookStub(); }
