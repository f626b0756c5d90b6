// A fresh temporary home for one test program: HOME and the XDG folders point into it, so no test reads or
// writes the user's real settings, shared folder or documents. Made before the first test, removed at exit.
#pragma once

#include <string>

// Creates the folder (once per process), points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_DOCUMENTS_DIR,
// XDG_DESKTOP_DIR and TMPDIR into it, and returns its path. Main thread, before any test runs.
const std::string& TestHomeFolder();
