// The recently opened files: up to five paths of 1024 units, most recent first, and their count. The
// open-file code keeps the list; the settings sequences load and save it (app/general_settings.h).
// Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kRecentFileLimit = 5;
constexpr int32_t kRecentFilePathUnits = 1024;

struct RecentFilesRecord {
    char16_t paths[kRecentFileLimit][kRecentFilePathUnits];
    int32_t count;  // 0 .. kRecentFileLimit
};

extern RecentFilesRecord RecentFilesList;

// Puts path at the head of the list: an equal path already listed moves up, otherwise the oldest
// path drops off a full list. A null or empty path changes nothing. The list is written with the
// "Global settings" at shut-down (SaveGlobalSettings); no menu lists it.
void RecentFilesAdd(const char16_t* path);

// Units of RecentFileMenuText's text, the terminator included.
constexpr uint32_t kRecentFileMenuTextUnits = 1028;
// The menu text of recent file index into text (kRecentFileMenuTextUnits): "%d %s%s" with index + 1,
// the file name and its extension; empty when index is not below the count.
void RecentFileMenuText(int32_t index, char16_t* text);
