// The edit lock (see edit_lock.h).
#include "document/selection/edit_lock.h"

#include "document/render_cache_lock.h"

MutexHandle EditMutex = nullptr;

void EditLock() {
    WaitForMutex(&EditMutex, kWaitForever);
    // The render-cache lock exists only once the engine has started; until then edits take one lock.
    if (RenderCacheMutex != nullptr) WaitForMutex(&RenderCacheMutex, kWaitForever);
}

void EditUnlock() {
    if (RenderCacheMutex != nullptr) ReleaseMutex(&RenderCacheMutex);
    ReleaseMutex(&EditMutex);
}
