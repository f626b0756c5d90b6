// Resetting the document state before a project is read over it: all tracks, or one track. The
// application shell stops what plays and what scripts run before the model is emptied.
// Main thread.
#pragma once

#include <cstdint>

// Resets the document state for every track and returns true. keepTempFiles: the tracks' temporary
// audio files survive. The first argument is reserved (0).
// Interim: only the track table is emptied and the current track becomes -1; playback, scripts and the
// editor's view state are not reset.
bool ResetAllDocuments(int32_t reserved, bool keepTempFiles);

// Resets the document state of one track, or of all tracks when track is -1 (then as
// ResetAllDocuments). stopScripts: running FepScripts are stopped first.
// Interim: one track is left as it is (its reader reuses the slot); scripts are not stopped.
void ResetDocument(bool keepTempFiles, bool stopScripts, int32_t reserved, int32_t track);
