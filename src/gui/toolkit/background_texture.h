// The one GL texture made from the current track's background image, and the mutex that guards it (the
// frame takes it while it draws the background). The image itself, its loading and removal are the view
// level's (gui/background_image.h); the texture is made again by ReloadBackgroundTexture
// (editor/view/view_after_restore.h). Main thread; the texture only under TextureMutex.
#pragma once

#include <cstdint>

#include "platform/mutex.h"

// Guards BackgroundTexture; created with its rank by the start-up routine (app/global_locks.h) and
// always waited for without time-out.
extern MutexHandle TextureMutex;

// The current track's background texture; 0 when none.
extern uint32_t BackgroundTexture;

// Deletes the background texture under TextureMutex (when a Fep is unloaded).
void DeleteBackgroundTexture();
