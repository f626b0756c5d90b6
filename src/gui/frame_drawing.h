// The frame: the whole interface of a view drawn from scratch on each drawing pass. DrawViewContents
// decides whether a frame is drawn at all; DrawFrame composes it, a shape phase appended to the one
// vertex batch and uploaded once, then an overlay phase of textures and text, each piece a step of the
// frame's step table (gui/frame_steps.h). The flags and values it leaves for others live in
// gui/toolkit/frame_state.h. Main thread, with the view's GL context current; the frame takes the
// documents lock (or tries the documents mutex), tries the edit lock, the side-panel and FepList mutexes,
// and snapshots the progress overlay under its mutex.
#pragma once

#include <cstdint>

#include "gui/toolkit/frame_state.h"

// The entry of QDOpenGLView's drawing pass: draws a frame of the view of window type menuWindowType
// (3 the main view, 0-2 the menu windows) unless a gate holds it back. forced: a redraw asked for at once
// (the documents lock is taken); tryDocumentsLock: skip the frame when the documents mutex is busy.
void DrawViewContents(int32_t forced, int32_t ignored, int32_t menuWindowType, int32_t tryDocumentsLock);
