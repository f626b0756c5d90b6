// The engine's process-wide state made once in the second start-up phase and torn down once at
// shut-down: the global locks, the sine table and note sets, the empty document, the instrument list;
// and the small index helper the settings loaders use to reach the current track. Main thread.
#pragma once

#include <cstdint>

// The engine's start-up, in this order: the global locks with their ranks (CreateGlobalLocks), the
// sine table and the note-set chain, a full document reset, the built-in instruments and the stored
// instrument list (deleted first when ResetStoredDataOnStart is set), the current track's frequency
// range. Called once by the second start-up phase, before a second thread exists.
void EngineStartup();

// The engine's shut-down, in this order: the FepList and the status file are stored, the document is
// reset with its scripts stopped, the sine table freed and the instrument list stored. Called once by
// the shut-down after the settings were saved.
void EngineShutdown();

// The larger of index and DLCurrentTrack. The settings loaders pass 0, which gives the current track,
// or track 0 when no track is current (DLCurrentTrack is -1 then).
int32_t MaxWithCurrentTrack(int32_t index);
