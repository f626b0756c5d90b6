// Pointer cursors: colour cursors made from image pairs in the Resources folder (the named PNG and its
// "_x2" companion of twice the size), the system's arrow, pointing-hand and I-beam cursors, and setting
// the cursor shown. Relies on SDL's mouse (the video subsystem must be up) and libpng; reads
// BackingScaleX. A cursor lives until SDL's video subsystem ends, which frees every cursor. Main thread.
#pragma once

#include <SDL.h>

// The cursor of the image pair name ("ptr_zoom_time.png") with its hot spot in points from the image's
// top-left corner. Both images must load, else null. At a backing scale of 1.5 or more the cursor shows
// the "_x2" image with the hot spot doubled; otherwise the named image.
SDL_Cursor* LoadCursorImage(const char16_t* name, float hotSpotX, float hotSpotY);

// Shows the cursor; null leaves the cursor as it is.
void SetCursor(SDL_Cursor* cursor);
// Shows the arrow cursor (SDL's default cursor); nothing without video.
void SetArrowCursor();

// Makes the system's pointing-hand or I-beam cursor; null without video.
SDL_Cursor* PointingHandCursor();
SDL_Cursor* IBeamCursor();
