// Opening a URL or a file with the desktop's default application (the help menu, links in dialogs,
// the toolbox's ShellOpenURL). The desktop's opener, xdg-open, is started with an argument vector
// (platform/detached_process.h), never through a shell. Main thread.
#pragma once

#include <string>

// Text starting with "https:", "http:" or "file:" is opened as a URL, each blank in it replaced by
// "%20"; any other text as a file path with its blanks kept, made absolute against the working folder
// so that the opener can take it for nothing but a file (a path such as "-x" or "mailto:x" stays a
// file name). Null or empty text does nothing. Nothing is reported.
void OpenURL(const char16_t* text);

// The argument the opener is given for the text (as OpenURL describes); empty for null or empty text.
std::string OpenerArgumentFor(const char16_t* text);
