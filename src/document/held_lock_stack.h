// The held-lock stack: lets the main thread give up every global lock it holds (the edit lock, the
// render-cache lock, DocumentsMutex and FepListMutex) while it waits for another thread, and take them
// back afterwards. Only a script call, or a callback while the main thread idles in the Tk loop, gives
// its locks up (document/script_context_state.h); a native command keeps them. Main thread only: the
// calls do nothing on other threads.
#pragma once

#include <cstdint>

// Frames of the held-lock stack; a ninth nested release does nothing.
constexpr uint32_t kHeldLockStackDepth = 8;

// While a script call runs or the main thread idles in the Tk loop (the state is not -1, or
// TkLoopActive is set), on the main thread, and while fewer than 8 frames are stacked: releases
// EditMutex, RenderCacheMutex, DocumentsMutex and FepListMutex completely (as often as this thread
// holds each), records the counts in a new frame and pushes it. Otherwise nothing: a native command
// keeps its locks.
void ReleaseHeldLocks();
// Under the same conditions, with a frame stacked: pops the top frame and takes the locks back, each
// waiting forever, until every lock is held as often as before the matching release. They are taken
// in the lock order: DocumentsMutex, FepListMutex, then EditMutex, RenderCacheMutex. The restore that
// matches a release made while all 8 frames were in use takes nothing back. Otherwise nothing.
void RestoreHeldLocks();

// Frames now on the held-lock stack (for asserts and tests).
uint32_t HeldLockStackDepth();
