// The application shell's start-up of the hooks that lower layers declare: the shell's information box
// behind ShowMessage, and the shell's, the editor's and the scripting layer's answers to the platform
// layer's window, mouse and hand-off events. The program's main() calls InstallShellHooks once before
// anything can show a message; test programs call it too, so the layers below run wired as in the
// product. Main thread.
#pragma once

// Installs every hook the shell provides, replacing what was installed before. Start-up, main thread.
void InstallShellHooks();
