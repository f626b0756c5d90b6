// The recently opened files: up to five paths of 1024 units, most recent first, and their count. The
// open-file code keeps the list; the settings sequences load and save it (platform/general_settings.h).
// Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kRecentFileLimit = 5;
constexpr int32_t kRecentFilePathUnits = 1024;

struct RecentFilesRecord {
    char16_t paths[kRecentFileLimit][kRecentFilePathUnits];
    int32_t count;  // 0 .. kRecentFileLimit
};

// Interim: only the list; adding an opened file to it is not built yet.
extern RecentFilesRecord RecentFiles;
