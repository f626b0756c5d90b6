// The services timbre teaching reaches through its hooks (recognition/training_hooks.h): the plain
// rendered copy of a note body from the renderer, the current document's title from the shell, the
// editor's test of a note wholly in view, the note clipboard's notes and the bracket of a recognition
// re-run (progress overlay, voice setting, layer render state); and the
// default layers a Fep loaded from the FepList gets while training is on (storage's service).
// Installed at start-up by InstallShellHooks; the timbre data generator installs them itself.
// Main thread.
#pragma once

void InstallTrainingServices();
