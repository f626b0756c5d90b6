// Small path and shell routines on 16-bit strings for the file panels and the help menu: cutting the
// last path component, replacing an extension, removing menu mnemonics, handing a URL or path to the
// desktop's opener (a resource file only when it is there), and whether the application is in front.
// No shared state: any thread, except ShellOpenURL and ShellOpenResourceFile (main thread, like the
// opener and the message boxes they call).
#pragma once

#include <cstddef>
#include <cstdint>

// Copies source into destination (capacity units) and removes from its end every character up to and
// including the last "/"; a "/" that is all that would remain stays ("/a/b" gives "/a", "/a" gives "/"),
// and a path without "/" becomes empty. A source longer than capacity - 1 units is cut to fit first.
// Nothing is written when capacity is 0.
void StripLastPathComponent(const char16_t* source, char16_t* destination, size_t capacity);

// Cuts the path (capacity units, changed in place) at the last "." that follows its last "/" (or at its
// last "." when it has no "/"), then appends "." and the extension. Returns 1, or 0 when the result
// would not fit in capacity units, in which case the path is left as it was.
int32_t ReplacePathExtension(char16_t* path, size_t capacity, const char16_t* extension);

// Removes every "&" from the string, in place.
void StripMnemonicAmpersands(char16_t* text);

// Hands the text (a URL or a file path) to the desktop's opener (OpenURL); returns 1.
int32_t ShellOpenURL(const char16_t* text);

// Hands the file name of the Resources folder (a manual, a reference page) to the desktop's opener and
// returns 1. When the file is not there the opener would fail without a word, so the user is told
// instead ("MGS_QDresourcemissing" with the file's path) and 0 is returned.
int32_t ShellOpenResourceFile(const char16_t* name);

// True when the application is the front process: one of its windows has the keyboard focus. False
// when that cannot be asked (no display).
bool IsFrontProcess();
