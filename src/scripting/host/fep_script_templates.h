// The FepScript templates the new-FepScript dialog offers: records read from the Resources folder's
// "FepScript Templates" (one subfolder with a run.py per template), kept between loading and freeing,
// and the unique name a new script is proposed under. Relies on scripting/host/fep_script_store.h for
// the records and their headers and platform/ for the folders. Main thread only.
#pragma once

#include <string>

struct QDFepScript;

// The templates as last loaded, in the order their folders were first found (null: none).
extern QDFepScript* FepScriptTemplates;

// Rescans the templates folder into FepScriptTemplates (records of folders that are gone leave, new
// ones are appended, every header is read again). True when the user has no FepScripts of his own:
// every installed script is locked (a built-in package of its name exists), or none is installed.
bool LoadFepScriptTemplates();
// Frees every template record.
void FreeFepScriptTemplates();

// name itself when no folder of that name lies in the user's FepScripts folder, else "name (n)" with
// the first n from 2 up that is free; the search stops at 255 even when that one exists too.
std::u16string UniqueFepScriptName(const std::u16string& name);
