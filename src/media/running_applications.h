// Running applications, found by desktop-entry id (an application's id on this system): an
// application runs when a process's executable is the Exec program of its desktop entry, or has the
// id itself as its file name. Processes are read from /proc. Bringing an application to the front asks
// the window manager (EWMH _NET_ACTIVE_WINDOW through libX11) to activate a window whose _NET_WM_PID
// is one of its processes. No state; the main thread.
#pragma once

#include <sys/types.h>

#include <vector>

// The ids of the running processes of the application with the desktop-entry id; none for a null or
// empty id.
std::vector<pid_t> ApplicationProcessIds(const char16_t* desktopEntryId);

// True when at least one process of the application runs.
bool ApplicationIsRunning(const char16_t* desktopEntryId);

// Asks the window manager to activate the first top-level window that belongs to one of the
// processes. False when there is no display or no such window (nothing happens then).
bool ActivateWindowOfProcesses(const std::vector<pid_t>& processes);
