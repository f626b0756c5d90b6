// The view rectangles (see view_rects.h): empty until the first drawing pass. Main thread only.
#include "gui/toolkit/view_rects.h"

Rect32 MainViewRect = {0, 0, 0, 0};
Rect32 MenuWindowRect = {0, 0, 0, 0};
