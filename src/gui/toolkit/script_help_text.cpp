// The hover-help text a script set (see script_help_text.h).
#include "gui/toolkit/script_help_text.h"

char16_t ScriptInteractiveHelpText[kScriptHelpTextUnits] = {};
