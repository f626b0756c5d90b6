// The services that the open-file queue reaches through storage/open_file_queue.h: the shell hands it
// the busy test of audio input, the Fepper's intake of queued audio files and the commands that open
// each kind of file (decoded audio, AIFF, wave files, the vocal-synthesiser import). Main thread.
#pragma once

// Installs every open-file queue service (SetOpenFileQueueHooks). Start-up, main thread;
// InstallShellHooks calls it.
void InstallOpenFileQueueServices();
