// The services the status file reaches through its hooks (storage/session_status_hooks.h): the View
// menu's flags and the output folders taken from and handed back to their owners, the running
// FepScripts block of the script store, the Sound Palette block and set-up, and the two metronome
// layers. Installed by the application's start-up just before the status file is read, so test
// programs keep the file on its own. Main thread.
#pragma once

void InstallSessionStatusServices();
