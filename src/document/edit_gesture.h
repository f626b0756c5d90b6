// Whether an editing gesture (a drag of notes, a resize, a drawn curve, any drag of the editing view) is
// in progress on the current track; background work that would change the document waits until it
// ends. The editor answers through a hook it installs at start-up (the document cannot see its drags).
// Main thread.
#pragma once

// True while an editing gesture is in progress (a call without the hook stops the program).
bool DLEditInProgress();

using EditInProgressHook = bool (*)();
// Installs the hook DLEditInProgress asks and returns the one it replaces. Start-up.
EditInProgressHook SetEditInProgressHook(EditInProgressHook hook);
