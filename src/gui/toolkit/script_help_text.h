// The hover-help text a script set through the "quendal" module's _set_interactive_help: the hover help
// (gui/hover_help.cpp) shows it while it is not empty, and the script host empties it before each pointer
// motion it delivers. Main thread.
#pragma once

#include <cstdint>

// UTF-16, zero-terminated, at most 1,023 units; empty when none.
constexpr uint32_t kScriptHelpTextUnits = 1024;
extern char16_t ScriptInteractiveHelpText[kScriptHelpTextUnits];
