// The content rectangles of the main view and of the visible menu window, in points: always
// {0, 0, height, width}, written by each drawing pass and read by the viewport set-up and the layout.
// Main thread only.
#pragma once

#include "platform/rectangles.h"

extern Rect32 MainViewRect;
extern Rect32 MenuWindowRect;
