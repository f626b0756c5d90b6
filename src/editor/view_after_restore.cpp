// Refreshes of the editing view after an in-place document change (see view_after_restore.h).
// Main thread.
#include "editor/view_after_restore.h"

void ReloadNoteWaveformEditor() {}

void ReloadBackgroundTexture() {}

void RefreshPointerStatus() {}

void RunEditsDoneHook() {}
