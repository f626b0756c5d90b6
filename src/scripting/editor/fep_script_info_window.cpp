// The FepScript editor's information window (see fep_script_info_window.h). Main thread only.
#include "scripting/editor/fep_script_info_window.h"

void ShowFepScriptInfo(const char*, bool, const char*) {}

bool GetFepScriptInfoRect(FepScriptInfoRect*) { return false; }
