// The editor's current edit mode (see edit_mode.h). Main thread.
#include "document/selection/edit_mode.h"

uint32_t EditMode = kEditModeMoveResize;

bool EditModeIsMoveResize() {
    return EditMode == kEditModeMoveResize;
}
