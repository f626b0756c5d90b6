// Shell and workspace operations: deleting, copying and emptying folder trees, opening a file with
// the desktop's default application, revealing a file in the file manager, and opening a file with an
// application named by its desktop-entry id. Trees are handled with std::filesystem, the whole path
// as given, never through a shell; programs are started with posix_spawn and an argument vector
// (platform/detached_process.h), so no character of a path can change what runs.
// Main thread (they hide the script windows, scripting/events/script_windows.h); a tree deletion or copy
// runs to its end before the call returns.
#pragma once

#include <cstdint>

// Status of RunAppleScript: there is no script component on this system.
constexpr int32_t kNoScriptComponentStatus = -50;

// Deletes the file, folder or link at path together with everything inside a folder (links are
// removed, never followed). Refuses, doing nothing, a null or empty path, one starting with "*", and
// one shorter than 12 units; a path that does not start with "/" is taken under "/volumes/".
// Returns 0 whatever happens (callers go on regardless).
int32_t DeleteFolderTree(const char16_t* path);

// Copies source (a file or a folder tree, links copied as links) as the shell's recursive copy does:
// into destination when destination is an existing folder (destination/<name of source>), else to
// destination itself; a source ending in "/" copies the folder's contents. Existing files are
// replaced. Paths that do not start with "/" are taken under "/volumes/". Returns 1 when everything
// was copied, else 0 (what was copied before the failure stays).
int32_t CopyFolderTree(const char16_t* source, const char16_t* destination);

// Deletes everything inside the folder at path (hidden entries too) and keeps the folder. Refuses,
// doing nothing, a null or empty path, one starting with "*", one not starting with "/" and one
// shorter than 20 units. Returns 0 whatever happens.
int32_t DeleteFolderContents(const char16_t* path);

// There is no AppleScript on this system: returns kNoScriptComponentStatus (-50) and leaves
// resultDescription as it is.
int32_t RunAppleScript(const char* text, int32_t length, void* resultDescription);

// Runs on the main thread just before another application is asked to come to the front with a file or
// folder (ShellOpenFile, RevealInFinder); the scripting layer hides the FepScript windows there.
using BeforeHandOffHook = void (*)();
// Installs the before-hand-off hook (a hand-off without one stops the program) and returns the one it
// replaces. Start-up, main thread.
BeforeHandOffHook SetBeforeHandOffHook(BeforeHandOffHook hook);

// Runs the before-hand-off hook (the FepScript windows are hidden), then asks the desktop to open
// the file with its default application: xdg-open with the path as its one argument, started without
// waiting for it. Nothing is reported.
void ShellOpenFile(const char16_t* path);

// Runs the before-hand-off hook, then opens the folder that holds the file (or folder) at path in the
// desktop's file manager through xdg-open. Nothing is reported.
void RevealInFinder(const char16_t* path);

// Opens the file with the application of a desktop-entry id ("<id>.desktop" in the XDG applications
// folders: $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS): the entry's Exec program is
// started with the path in place of its file field code (%f %F %u %U), or as its last argument when
// it has none. Returns 1 when the program was started, 0 otherwise (null arguments, no such entry,
// an id with "/" in it or starting with ".", no Exec line, a failed start).
int32_t OpenFileWithBundleId(const char16_t* path, const char16_t* bundleId);

// 1 when a desktop entry "<id>.desktop" with an Exec line exists in the XDG applications folders,
// else 0 (also for a null id or one OpenFileWithBundleId refuses).
int32_t IsApplicationInstalled(const char16_t* bundleId);
