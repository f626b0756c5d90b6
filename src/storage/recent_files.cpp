// The recently opened files (see recent_files.h): empty at start.
// Filled by the Global settings loader and saved by its saver.
// Main thread only.
#include "storage/recent_files.h"

RecentFilesRecord RecentFiles = {};
