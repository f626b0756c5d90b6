// The editing view's drag action: which kind of drag the pointer is carrying out (0 none). Mouse
// tracking clears it when the button goes up (platform/mouse_tracking.h); the editor's drag code sets
// and reads it. Main thread.
#pragma once

#include <cstdint>

// Interim: only the value; the editor's drag kinds are not built yet.
extern uint32_t DragAction;
