// The lock of the render file "TEMP.fw" and of the tracks' temporary waves in the shared folder: the
// renderer and playback rewrite them (render/render_file.h), the exporters and the section export read
// them. Taken without time-out by every reader and writer of those files (rank kLockRankRenderFile).
#pragma once

#include "platform/mutex.h"

// Guards the render file and the tracks' temporary waves. Recursive; made on its first wait.
extern MutexHandle RenderFileMutex;
