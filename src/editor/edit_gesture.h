// Whether an editing gesture (a drag of notes, a resize, a drawn curve, any drag of the editing view) is
// in progress on the current track; background work that would change the document (the Fepper's idle
// merge) waits until it ends. The editor answers from its own pointer state (editor/editor_busy.h).
// Main thread.
#pragma once

// True while an editing gesture is in progress: EditorIsBusy.
bool DLEditInProgress();
