// The services of the application shell that the save commands of storage/save_commands.h call: the
// save panel, stopping playback and the audio export format last chosen. Storage declares them here and
// calls them through FileCommand*; the shell installs the real ones at start-up (SetFileCommandHooks);
// a missing one has the harmless default its member names. Main thread.
#pragma once

#include <cstdint>

// The installed services; a null member falls back to the default written beside it.
struct FileCommandHooks {
    // Shows the save panel in mode (9 save as, 10 save a copy) for the entry (forCut: its current
    // FepCut), proposing proposedName. Default: nothing.
    void (*showSaveAsPanel)(int32_t mode, int32_t index, bool forCut, const char16_t* proposedName);
    // Stops playback. Default: nothing.
    void (*stopPlayback)();
    // The audio export format last chosen: 2 MP3, 3 FLAC, 4 Ogg, 5 AIFF, other values WAV.
    // Default: 0 (WAV).
    int32_t (*exportFormat)();
};

// Installs the services (null members take their defaults) and returns the ones they replace.
// Start-up, main thread.
FileCommandHooks SetFileCommandHooks(FileCommandHooks hooks);

// Calls of the installed services, each with its default when none is installed.
void FileCommandShowSaveAsPanel(int32_t mode, int32_t index, bool forCut, const char16_t* proposedName);
void FileCommandStopPlayback();
int32_t FileCommandExportFormat();
