// The main window's backing scale: backing-store pixels per view point, horizontally and vertically.
// Both are 1.0 until the main view's first drawing pass sets them to its drawable size over its window
// size.
// Main thread writes; any thread may read (mouse tracking converts lengths with them).
#pragma once

extern float BackingScaleX;
extern float BackingScaleY;
