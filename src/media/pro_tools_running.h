// Whether the external DAW that may hold the output device is running; the playback start names it in
// its device message. No state; any thread.
#pragma once

// Interim: answers false; the running-applications check is not built yet.
bool ProToolsIsRunning();
