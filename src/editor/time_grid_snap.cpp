// Grid snapping of times (see time_grid_snap.h). Main thread.
#include "editor/time_grid_snap.h"

void SnapTimeToGrid(float* time, int32_t direction, uint32_t flags) {
    (void)time;
    (void)direction;
    (void)flags;
}
