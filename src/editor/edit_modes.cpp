// The editor's edit mode (see edit_modes.h).
#include "editor/edit_modes.h"

uint32_t EditMode = kEditModeMoveResize;

bool EditModeIsMoveResize() {
    return EditMode == kEditModeMoveResize;
}
