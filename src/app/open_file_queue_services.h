// The services that the open-file queue reaches through storage/open_file_queue.h: the shell hands it
// the busy test of audio input, the Fepper's intake of queued audio files and the commands that open
// each kind of file (decoded audio, AIFF, wave files, the vocal-synthesiser import); and the answer to a
// command that ended with files waiting for the Fepper (DocumentChange::FepperFilesWaiting). Main thread.
#pragma once

// Installs every open-file queue service (SetOpenFileQueueHooks) and the listener of waiting files
// (a second call replaces it). Start-up, main thread;
// InstallShellHooks calls it.
void InstallOpenFileQueueServices();
