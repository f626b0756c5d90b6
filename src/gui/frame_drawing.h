// The frame: everything a view shows, drawn from scratch on each drawing pass. Main thread, with the
// view's GL context current.
#pragma once

#include <cstdint>

// Set when the interface must be laid out again before the next frame (a new backing density).
extern uint8_t RelayoutPending;

// Draws one whole frame of the view of window type menuWindowType (3 the main view, 0-2 menu windows).
// Interim: sets the viewport and clears the frame; the shape and overlay phases are not built.
void DrawViewContents(int32_t forced, int32_t ignored, int32_t menuWindowType, int32_t tryDocumentsLock);
