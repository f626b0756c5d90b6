// The render-cache lock: it guards the mixer, the render bodies hung on note bodies
// (DLNoteData::renderCache, render/render_bodies.h) and the table of render bodies. It is the second
// lock of the edit lock (after EditMutex), so an edit makes playback skip blocks instead of waiting.
#pragma once

#include "platform/mutex.h"

// Null until the application's start-up routine creates it with its rank (app/global_locks.h; the
// Fepper program does not); the edit lock takes it second once it exists, and the render-body frees
// create it on their first wait when it does not.
extern MutexHandle RenderCacheMutex;
