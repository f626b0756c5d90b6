// The hover-help text a script set (see script_help_text.h).
#include "gui/script_help_text.h"

char16_t ScriptInteractiveHelpText[kScriptHelpTextUnits] = {};
