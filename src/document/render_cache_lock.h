// The render-cache lock: it guards the mixer, the render bodies hung on note bodies
// (DLNoteData::renderCache, render/render_bodies.h) and the table of render bodies. It is the second
// lock of the edit lock (after EditMutex), so an edit makes playback skip blocks instead of waiting.
#pragma once

#include "platform/mutex.h"

// Null until a program's start-up creates it with its rank (`CreateGlobalLocks`, app/global_locks.h: korvo,
// the Fepper, the benchmarks and the test programs); the edit lock takes it second once it exists, and the
// render-body frees create it on their first wait when it does not.
extern MutexHandle RenderCacheMutex;
