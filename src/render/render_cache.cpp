// The render-cache lock (see render_cache.h).
#include "render/render_cache.h"

MutexHandle RenderCacheMutex = nullptr;
