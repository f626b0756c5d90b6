// The background image of a Fep: PNG bytes kept in the current track's record (they travel with the
// document and its undo steps) and the one GL texture made from them for the current track. Owns
// BackgroundTexture and TextureMutex, which guards it (the frame takes it while it draws the
// background). ReloadBackgroundTexture (editor/view_after_restore.h) makes the texture again.
// Main thread; the texture only under TextureMutex.
#pragma once

#include <cstdint>

#include "platform/mutex.h"

// Guards BackgroundTexture; created with its rank by the start-up routine (app/global_locks.h) and
// always waited for without time-out.
extern MutexHandle TextureMutex;

// The current track's background texture; 0 when none.
extern uint32_t BackgroundTexture;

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

// Deletes the background texture under TextureMutex (when a Fep is unloaded).
void DeleteBackgroundTexture();
