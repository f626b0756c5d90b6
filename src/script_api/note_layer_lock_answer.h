// The answer to the document's question whether a note lies on a locked layer
// (document/notes/note_layer_lock.h): while some layer of the track carries the layer-selected flag, a note
// whose layer exists in the track without that flag is locked; scripts, the editor, selection and
// grouping then leave it alone. Main thread.
#pragma once

// Installs the answer as the document's hook. Start-up, main thread.
void ScriptInstallLayerLockAnswer();
