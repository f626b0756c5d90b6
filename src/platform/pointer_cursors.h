// Pointer cursors: colour cursors made from image pairs in the Resources folder (the named PNG and its
// "_x2" companion of twice the size), the platform's own cursor table (the system's hand, I-beam and
// resize cursors and the tool cursors made from images), the system cursors that stand in for some of
// the program's own cursors, and setting, hiding and showing the cursor shown. Relies on SDL's mouse
// (the video subsystem must be up) and libpng; reads BackingScaleX. A cursor lives until SDL's video
// subsystem ends, which frees every cursor. Main thread.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// A decoded cursor image: width x height pixels of 8-bit RGBA, rows top-down.
struct CursorImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The cursor of an image and its twin of twice the resolution, with the hot spot in points from the
// top-left corner: at a backing scale of 1.5 or more the twin's pixels are shown and the hot spot scaled
// by the twin's width over the image's; otherwise the image. Null when the images are empty or SDL
// cannot make the cursor.
SDL_Cursor* MakeCursorFromImages(const CursorImage& image, const CursorImage& twin, float hotSpotX,
                                 float hotSpotY);

// The cursor of the image pair name ("ptr_zoom_time.png") with its hot spot in points from the image's
// top-left corner. Both images must load, else null.
SDL_Cursor* LoadCursorImage(const char16_t* name, float hotSpotX, float hotSpotY);

// The slots of the platform's cursor table, in the order they are filled.
enum PlatformCursorSlot : int32_t {
    kCursorHand,              // the system's pointing hand
    kCursorText,              // the system's I-beam
    kCursorAdjust1,           // "ptr_adjust1_osx.png" .. "ptr_adjust4_osx.png", hot spot (1, 1)
    kCursorAdjust2,
    kCursorAdjust3,
    kCursorAdjust4,
    kCursorCross,             // "ptr_cross.png", (6, 6)
    kCursorDot,               // "ptr_qdpdot.png", (2, 2)
    kCursorErase,             // "ptr_qdperase.png", (2, 2)
    kCursorResizeLeftRight,   // the system's left-right resize
    kCursorResizeUpDown,      // the system's up-down resize
    kCursorResizeDiagonal,    // the system's north-east/south-west resize
    kPlatformCursorCount
};

// The table; a slot whose cursor could not be made holds null.
extern SDL_Cursor* PlatformCursors[kPlatformCursorCount];

// Fills the platform's cursor table in slot order and forgets every stand-in named before. Always 1; a
// missing image or twin leaves its slot null. Called by the GUI's cursor loading at GL start-up.
int32_t LoadPlatformCursors();

// What one of the program's own cursors stands for when it is set (SetCursor).
enum class CursorStandIn : uint8_t {
    kNone,
    kResizeLeftRight,  // shows the system's left-right resize cursor
    kResizeRight,      // a resize to the right: the system has none, so the program's own image shows
    kResizeUpDown,     // shows the system's up-down resize cursor
    kText,             // shows the table's I-beam
    kHand,             // shows the table's pointing hand
};

// Records that cursor stands for standIn (kNone forgets it). At most 16 cursors are remembered; further
// ones are ignored. The GUI's cursor loading names its resize, text and hand cursors.
void SetCursorStandIn(SDL_Cursor* cursor, CursorStandIn standIn);

// Shows the cursor, or the system cursor it stands for (SetCursorStandIn) when the table holds one; null
// leaves the cursor as it is.
void SetCursor(SDL_Cursor* cursor);
// Shows the cursor as it is, without stand-ins; null leaves the cursor as it is.
void SetCursorObject(SDL_Cursor* cursor);
// Shows the arrow cursor (SDL's default cursor); nothing without video.
void SetArrowCursor();
// Hides and shows the pointer; nothing without video.
void HideCursor();
void ShowCursor();

// The table's system cursors (null before LoadPlatformCursors or when the system has none).
SDL_Cursor* GetHandCursor();
SDL_Cursor* GetIBeamCursor();
SDL_Cursor* GetResizeLeftRightCursor();
SDL_Cursor* GetResizeUpDownCursor();
SDL_Cursor* GetResizeDiagonalCursor();

// Makes the system's pointing-hand or I-beam cursor; null without video.
SDL_Cursor* PointingHandCursor();
SDL_Cursor* IBeamCursor();
