// The editing view's drag action (see drag_action.h): 0 while no drag runs.
// A plain main-thread value; the editor's drag kinds give it its other values.
// Main thread only.
#include "editor/drag/drag_action.h"

uint32_t DragAction = 0;
int32_t DragOriginX = 0;
int32_t DragOriginY = 0;
int32_t DragScrollOrigin = 0;
bool DragCancelled = false;
DragZoomStart DragZoomRecord = {0, 0, 0.0f, 0.0f, 0.0f, 0};
float DragBarLineTime = 0.0f;
