// The services that the document's unpitched buffer reaches through document/tracks/unpitched_buffer_hooks.h:
// the shell hands it the analysis engine's preparation, sinusoid synthesis and measurement windows and
// the stereo gains of rendering. Main thread.
#pragma once

// Installs every unpitched-buffer service (SetUnpitchedBufferHooks). Start-up, main thread;
// InstallShellHooks calls it.
void InstallUnpitchedBufferServices();
