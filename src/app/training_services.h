// The services timbre teaching reaches through its hooks (recognition/training_hooks.h): the plain
// rendered copy of a note body from the renderer and the current document's title from the shell.
// Installed at start-up by InstallShellHooks; the timbre data generator installs them itself.
// Main thread.
#pragma once

void InstallTrainingServices();
