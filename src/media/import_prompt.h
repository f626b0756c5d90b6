// The question the media import asks when a movie file holds no picture: a message box with two button
// titles, shown by the application shell through the hook it installs at start-up. Media cannot reach
// the shell's alert box itself, so it asks through this hook. Main thread.
#pragma once

#include <cstdint>

// Shows text under caption with the buttons of type (0x21: OK and Cancel in the informational style),
// titles naming the two buttons, and answers 1 for the first button, 2 for the second.
using ImportPromptHook = int32_t (*)(const char16_t* text, const char16_t* caption, int32_t type,
                                     const char16_t* const* titles);

// Installs the hook and returns the one it replaces. Main thread.
ImportPromptHook SetImportPromptHook(ImportPromptHook hook);

// Asks through the installed hook; a question while none is installed stops the program. Main thread.
int32_t AskImportPrompt(const char16_t* text, const char16_t* caption, int32_t type, const char16_t* const* titles);
