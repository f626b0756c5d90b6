// The pointer cursors of the editing view: one table for normal displays and one for backing scales of
// 1.5 or more, made once at GUI start-up from the generated "ptr_*.png" pairs of the Resources folder
// (platform/pointer_cursors.h) and the system's pointing-hand and I-beam cursors. A cursor whose images
// are missing stays null. Main thread; the cursors live as long as SDL's video subsystem.
#pragma once

#include <SDL.h>

#include <cstdint>

// The rows of the cursor table, in order.
constexpr int32_t kGuiCursorCount = 30;

struct GuiCursorRow {
    const char16_t* image;  // the image pair's name; null for a system cursor
    float hotSpotX;         // points from the image's top-left corner
    float hotSpotY;
    bool both;              // kept in the high-resolution table too
};

// The table's rows: image, hot spot and tables.
extern const GuiCursorRow GuiCursorRows[kGuiCursorCount];

struct GuiCursorTables {
    SDL_Cursor* normal[kGuiCursorCount];
    SDL_Cursor* highResolution[kGuiCursorCount];
};
extern GuiCursorTables GuiCursors;

// Fills the platform's cursor table (LoadPlatformCursors), then makes every cursor of this table
// (LoadCursorImage per image row; the two system cursors) and stores each in its table or tables, and
// names the resize, text and hand cursors the system's cursors stand in for (SetCursorStandIn). Always
// true; a missing image leaves its slot null.
bool LoadCursors();
