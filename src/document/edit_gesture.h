// Whether an editing gesture (a drag of notes, a resize, a drawn curve) is in progress on the current
// track; background work that would change the document waits until it ends. Main thread.
#pragma once

// True while an editing gesture is in progress on the current track.
// Interim: the editor's gestures are not built, so none is ever in progress.
bool DLEditInProgress();
