// The services of the application shell that the save commands of storage/save_commands.h call: the
// save panel, stopping playback and the audio export format last chosen. Storage declares them here and
// calls them through FileCommand*; the program's composition root installs the real ones at start-up
// (SetFileCommandHooks); a call while none is installed stops the program. Main thread.
#pragma once

#include <cstdint>

// The installed services; the composition root installs every one.
struct FileCommandHooks {
    // Shows the save panel in mode (9 save as, 10 save a copy) for the entry (forCut: its current
    // FepCut), proposing proposedName.
    void (*showSaveAsPanel)(int32_t mode, int32_t index, bool forCut, const char16_t* proposedName);
    // Stops playback.
    void (*stopPlayback)();
    // The audio export format last chosen: 2 MP3, 3 FLAC, 4 Ogg, 5 AIFF, other values WAV.
    int32_t (*exportFormat)();
};

// Installs the services and returns the ones they replace.
// Start-up, main thread.
FileCommandHooks SetFileCommandHooks(FileCommandHooks hooks);

// Calls of the installed services; a call while none is installed stops the program.
void FileCommandShowSaveAsPanel(int32_t mode, int32_t index, bool forCut, const char16_t* proposedName);
void FileCommandStopPlayback();
int32_t FileCommandExportFormat();
