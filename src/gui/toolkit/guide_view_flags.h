// The editing view's guide flags that the View menu toggles and that pitch snapping consults.
// Main thread.
#pragma once

#include <cstdint>

// Non-zero while the editing view shows semitone guides; pitch edits snap to the scale only then. 0 at
// start; the View menu toggles it, the status file keeps it and the frame's grid step draws the guides.
extern uint8_t ShowSemitoneGuides;
