// The background texture and its mutex (see background_texture.h). Main thread.
#include "gui/toolkit/background_texture.h"

#include "gui/toolkit/png_textures.h"

MutexHandle TextureMutex = nullptr;
uint32_t BackgroundTexture = 0;

void DeleteBackgroundTexture() {
    MutexGuard lock(&TextureMutex);
    DeleteTexture(&BackgroundTexture);
}
