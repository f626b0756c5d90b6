// The editing view's drag action: which kind of drag the pointer is carrying out (0 none). Mouse
// tracking clears it when the button goes up (platform/mouse_tracking.h); the editor's drag code sets
// and reads it. Main thread.
#pragma once

#include <cstdint>

// Interim: only the value; the editor's drag kinds are not built yet.
extern uint32_t DragAction;

// Where the pointer stood when the drag began, in the coordinates its kind uses (BeginDragByKind);
// DragScrollOrigin is the negated vertical origin the scrolling drags start from.
extern int32_t DragOriginX;
extern int32_t DragOriginY;
extern int32_t DragScrollOrigin;
// Set when the drag's end must not commit what the drag changed; a new drag clears it.
extern bool DragEndSkipsCommit;
