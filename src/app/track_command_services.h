// The services that the document's track commands reach through document/tracks/track_command_hooks.h: the
// shell hands them the editor's drag and current-track view, the audio input's recording flags, the
// preview transport, the undo store, the note image cache's mutex, the progress overlay and the
// capture counters. Main thread.
#pragma once

// Installs every track-command service (SetTrackCommandHooks) and listens for
// changed tracks (DocumentChange::TrackChanged: the track's Fep or FepCut is marked changed). Start-up,
// main thread; InstallShellHooks calls it.
void InstallTrackCommandServices();
