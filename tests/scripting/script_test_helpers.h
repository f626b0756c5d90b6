// Small helpers the scripting tests share: an alert answer that presses OK, the user's FepScripts
// folder and the removal of the installed scripts before stand-ins go in, with Python's __main__
// helpers (support/python_main_namespace.h). Each test file of the folder used to keep its own copy;
// the test programs compile their sources in unity batches, where file-local copies of one name collide.
#pragma once

#include <cstdint>
#include <filesystem>

#include "scripting/host/alert_box.h"
#include "scripting/host/tk_dialogs.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/fep_script_store.h"
#include "support/python_main_namespace.h"

// Answers every alert with OK, in place of a real box, so nothing waits for a user.
inline int32_t AnswerOk(const char16_t*, const char16_t*, int32_t) { return kAlertOk; }

// The user's FepScripts folder inside the test home.
inline std::filesystem::path ScriptsFolder() {
    char16_t folder[1024];
    GetFepScriptsPath(folder, nullptr);
    return std::filesystem::path(WideToUtf8(folder));
}

// Takes every installed script out the way a rescan does (stopped, out of the editor's tree, freed), for
// fixtures that put stand-in records of their own into the list: records an earlier test installed would
// otherwise be cut off the list while their tree rows stay, and a rescan would free the stand-ins.
// Once Tk is up, the events an earlier test left in the display's queue are handled first, while the
// real records are still in: the editor window rescans the folder when it becomes the key window, and
// the focus it was given before it closed would otherwise arrive in the middle of the next test and
// free that test's stand-ins. Call it outside a script call, where the run loop would handle them.
inline void RemoveInstalledFepScripts() {
    TkEvaluate({"update"}, nullptr);
    MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
}
