// The recently opened files (see recent_files.h): empty at start.
// Filled by the Global settings loader and saved by its saver.
// Main thread only.
#include "storage/recent_files.h"

#include <cstring>

#include "platform/wide_format.h"
#include "platform/wide_string.h"

// Keeps the list as a packed array with the newest path at index 0, so adding a path is a shift of
// the rows in front of it followed by a copy into the first row.
RecentFilesRecord RecentFilesList = {};

void RecentFilesAdd(const char16_t* path) {
    if (path == nullptr || path[0] == 0) return;
    // The number of rows to shift down: 3 for a new path in a list of 3, 4 for a full list of 5,
    // whose last row is overwritten, or the index of an equal path.
    int32_t found = RecentFilesList.count < kRecentFileLimit ? RecentFilesList.count : kRecentFileLimit - 1;
    for (int32_t i = 0; i < RecentFilesList.count; ++i) {
        if (WideCompare(RecentFilesList.paths[i], path) == 0) {
            found = i;
            break;
        }
    }
    if (found == RecentFilesList.count && RecentFilesList.count < kRecentFileLimit) ++RecentFilesList.count;
    std::memmove(RecentFilesList.paths[1], RecentFilesList.paths[0], sizeof RecentFilesList.paths[0] * found);
    WideCopy(RecentFilesList.paths[0], kRecentFilePathUnits, path);
}

void RecentFileMenuText(int32_t index, char16_t* text) {
    if (text == nullptr) return;
    text[0] = 0;
    if (index < 0 || index >= RecentFilesList.count || index >= kRecentFileLimit) return;
    const char16_t* path = RecentFilesList.paths[index];
    const char16_t* name = path;
    for (const char16_t* c = path; *c != 0; ++c) {
        if (*c == u'/') name = c + 1;
    }
    fb_swprintf(text, kRecentFileMenuTextUnits, u"%d %s", index + 1, name);
}
