// Command and script contexts: the brackets around every native command (BeginAppCommand /
// EndAppCommand), and the held-lock stack that lets the main thread give up every global lock it holds
// (the edit lock, the render-cache lock, DocumentsMutex and FepListMutex) while it waits for another
// thread, and take them back afterwards. Main thread only: the brackets are not thread-safe and need
// not be; the held-lock calls do nothing on other threads.
#pragma once

#include <cstdint>

// Frames of the held-lock stack; a ninth nested release does nothing.
constexpr uint32_t kHeldLockStackDepth = 8;

// Opens a native command (a menu action, a timer tick, a drawing pass...). Every BeginAppCommand is
// followed by one EndAppCommand. refresh: refresh the views after script edits; deferral: the command
// may not show message boxes at once.
// Interim: only the command depth that the held-lock stack reads; the script-context leave, the
// refresh after script edits and the message-box deferral are not built yet.
void BeginAppCommand(bool refresh, bool deferral);
// Closes the native command opened by the matching BeginAppCommand.
// Interim: only the command depth.
void EndAppCommand();

// On the main thread inside a native command or script call, and while fewer than 8 frames are
// stacked: releases EditMutex, RenderCacheMutex, DocumentsMutex and FepListMutex completely (as often
// as this thread holds each), records the counts in a new frame and pushes it. Otherwise nothing.
// Interim: a command or script call is known by the command depth alone; script calls and the idle
// state of the run loop come with the scripting host.
void ReleaseHeldLocks();
// Under the same conditions, with a frame stacked: pops the top frame and takes the locks back, each
// waiting forever, until every lock is held as often as before the matching release. They are taken
// in the lock order: DocumentsMutex, FepListMutex, then EditMutex, RenderCacheMutex. The restore that
// matches a release made while all 8 frames were in use takes nothing back. Otherwise nothing.
void RestoreHeldLocks();

// Frames now on the held-lock stack (for asserts and tests).
uint32_t HeldLockStackDepth();
