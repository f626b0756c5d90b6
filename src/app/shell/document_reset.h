// Resetting the whole document state in one place: all tracks or one track, the undo folders, the
// temporary files, the selection, the editor's view and pointer state and the file names. The new and
// close commands, the project reader, the end of a recording and the shut-down use it. Takes the edit
// lock while the tracks are freed, so the playback callback and the workers see either the old or the
// empty document. Main thread.
#pragma once

#include <cstdint>

// Resets the document state. keepTempFiles: the tracks' temporary files survive; keepView: the scroll,
// the undo folders, the selection, the note clipboard and the document's path and title survive;
// stopScripts: running FepScripts are stopped first; track: -1 resets every track (the track table is
// emptied and no track is current), otherwise only that slot. While a capture records, the scroll is
// left alone.
void ResetDocument(bool keepTempFiles, bool keepView, bool stopScripts, int32_t track);

// Stops playback and resets every track before a project is read over the document (a drag in
// progress is ended). ignored: not read; keepTempFiles as for ResetDocument. Returns 1. The caller
// holds no lock ranked after PlaybackRestartMutex (the edit lock included): the project open calls it
// before it takes the edit lock.
int32_t StopAndResetDocument(int32_t ignored, bool keepTempFiles);

// Clears the playback position and play state of every track (all) or of the current track.
// The track records keep no playback position or play state (the transport keeps its own): nothing.
void ResetTrackPlayState(bool all);

// Deletes the engine's temporary files from the shared folder: each slot's "fw" files 0, 1, 2 and its
// "ssk" file, then "DL.wav" and "TEMP.fw". Missing files are skipped.
void DeleteTempFiles();

// Called after a recording has been finished and when a wave file is opened for fepping; does nothing.
void DocumentResetHook();
