// The background image of a Fep: PNG bytes kept in the current track's record (they travel with the
// document and its undo steps), set from a file or removed. The one GL texture made from them for the
// current track and its mutex are gui/toolkit/background_texture.h's. Main thread.
#pragma once

#include <cstdint>

#include "gui/toolkit/background_texture.h"

// Reads the PNG file at path (UTF-16) as the current Fep's background image. With no current track or
// Fep shows "First open the Fep to add the background image to."; while a FepCut or Fepple is shown
// shows "Background images can only be added to the main Fep, not Fepples or FepCuts."; both answer
// false. A file that is missing, empty or cannot be read answers false and leaves the image as it was.
// Otherwise stores an undo step, replaces the track's image bytes, makes the texture again, marks the
// Fep changed and answers true.
bool SetBackgroundImage(const char16_t* path);

// For a valid track (-1 = current): stores an undo step, deletes the texture when it is the current
// track, frees the image bytes and marks the track's rendering out of date.
void RemoveBackgroundImage(int32_t trackIndex);
