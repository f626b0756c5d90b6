// The application's start-up routine for its global locks: every global lock of the program with its
// rank in the lock order (platform/mutex.h), and the transport's wait refusal on the edit lock. It
// lives in the top layer because it names the locks of every subsystem. Main thread, once, before any
// other thread starts: the korvo program and every test program call it first thing.
#pragma once

// CreateEngineLocks (engine/engine_locks.h), then creates DocumentsMutex, FepListMutex,
// PlaybackRestartMutex, PlaybackStateMutex,
// PlaybackMixMutex, RenderCacheMutex, RenderFileMutex, NoteImageCacheMutex, RenderTaskMutex and
// ScratchMutex where they do not exist yet and gives each its rank; installs EditMutexWaitRefused
// (audio_io/playback/transport_state.h) as the mutex wait refusal. Calling it again changes nothing.
// Main thread, before other threads start.
void CreateGlobalLocks();
