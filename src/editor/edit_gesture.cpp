// The editing gesture test (see edit_gesture.h). Main thread.
#include "editor/edit_gesture.h"

#include "editor/editor_busy.h"

bool DLEditInProgress() { return EditorIsBusy(); }
