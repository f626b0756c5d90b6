// The render-cache lock (see render_cache_lock.h).
#include "document/render_cache_lock.h"

MutexHandle RenderCacheMutex = nullptr;
