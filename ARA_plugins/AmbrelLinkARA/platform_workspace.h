// FepLink's requests to the desktop: opening a file with Korvo, and the identity of the application that
// hosts the plug-in (for "feplink.log"). Korvo is the program of the desktop entry "korvo.desktop" in the
// XDG applications folders; it is started with posix_spawn and the path as one argument, never a shell.
// Reads the environment and /proc; no locks; callable on any thread.
#pragma once

#include <string>

// Starts Korvo on the file at path (wide, zero-terminated). Returns false when "korvo.desktop" is missing,
// has no usable Exec line, or the program cannot be started. The started process is reaped by a detached
// thread of its own.
bool OpenInMainApplication(const wchar_t* path);

// The running application that hosts the plug-in: the desktop-entry id (the entry's file name without
// ".desktop") and Name of $GIO_LAUNCHED_DESKTOP_FILE when the host was started from an entry, else the
// executable's file name for both. Values are UTF-8; either may be empty when nothing is known.
struct RunningApplication {
    std::string identifier;
    std::string name;
};
RunningApplication GetRunningApplication();
