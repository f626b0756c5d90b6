// FepLink's standard folders: the user's Application Support, Documents and Desktop folders and the local
// Application Support folder, as wide (UTF-32) paths of at most 1024 characters. On Linux these are
// $XDG_DATA_HOME (default ~/.local/share), $XDG_DOCUMENTS_DIR (~/Documents), $XDG_DESKTOP_DIR (~/Desktop)
// and /usr/local/share. Reads the environment only; callable on any thread.
#pragma once

constexpr int kWidePathChars = 1024;  // capacity of every wide path buffer, terminator included

enum class StandardFolderKind { ApplicationSupport, Documents, Desktop };
enum class StandardFolderDomain { User, Local };

// Copies the folder of kind in domain into buffer (kWidePathChars characters) and terminates it.
// Returns false, leaving buffer unchanged, when there is no such folder or its path is too long.
bool GetStandardFolder(wchar_t* buffer, StandardFolderKind kind, StandardFolderDomain domain);

bool GetAppSupportFolder(wchar_t* buffer);       // the user's Application Support folder
bool GetDocumentsFolder(wchar_t* buffer);        // the user's Documents folder
bool GetDesktopFolder(wchar_t* buffer);          // the user's Desktop folder
bool GetLocalAppSupportFolder(wchar_t* buffer);  // Application Support in the local domain
