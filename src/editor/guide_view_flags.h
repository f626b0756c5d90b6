// The editing view's guide flags that the View menu toggles and that pitch snapping consults.
// Main thread.
#pragma once

#include <cstdint>

// Non-zero while the editing view shows semitone guides; pitch edits snap to the scale only then.
// Interim: a plain flag, 0 at start, until the View menu toggles it and the grid drawing reads it.
extern uint8_t ShowSemitoneGuides;
