// Drawing the open popup menu in its menu window: the skin background, separators, the highlight and the
// check-column icons, then the marks, texts, shortcuts and edit button of every row, all faded in over the
// first 0.2 s. Also the stretched-texture helper the frame, panels and menu bar share. Main thread, inside
// a menu window's frame with its context current.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

struct FrameState;

// Draws a texture stretched over rect (points) with a white tint and the opacity alpha.
void GLDrawTexturedRect(uint32_t texture, const Rect32& rect, uint8_t alpha);

// The check-column icon texture of a command: "Randomize.png" for 600, else 0.
uint32_t PopupItemIcon(uint32_t command);

// The popup menu's background pass and its items' pass for window kind; nothing while no popup is open.
// The items are drawn under PopupMenuMutex.
void DrawPopupMenuBackground(int32_t windowKind);
void DrawPopupMenuItems(int32_t windowKind);

// The two frame steps of a menu window that run the passes above for the frame's window.
void PopupBackgroundStep(FrameState& frame);
void PopupItemsStep(FrameState& frame);
