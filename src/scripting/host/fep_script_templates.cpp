// The FepScript templates (see fep_script_templates.h). Main thread only.
#include "scripting/host/fep_script_templates.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/app_location.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/fep_script_store.h"

// Fills a second list of script records by running the installed scripts' scan on a resources
// folder, and finds free folder names for new scripts. As the list is not InstalledFepScripts,
// freeing its records stops no script.
QDFepScript* FepScriptTemplates = nullptr;

namespace {

constexpr uint32_t kPathUnits = 1024;
// The highest number a proposed name takes.
constexpr int kLastNameNumber = 255;

bool ScriptFolderExists(const std::u16string& name) {
    char16_t folder[kPathUnits];
    GetFepScriptsPath(folder, name.c_str());
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(WideToUtf8(folder)), error);
}

}  // namespace

bool LoadFepScriptTemplates() {
    const std::u16string folder = Utf8ToWide(ResourcesFolderUtf8() + "/FepScript Templates");
    RescanFepScripts(false, folder.c_str(), &FepScriptTemplates);
    for (const QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        // The installed scripts are examined here, not the templates just loaded; one without the
        // locked flag settles the answer.
        if ((script->flags & kFepScriptLocked) == 0) return false;
    }
    return true;
}

void FreeFepScriptTemplates() {
    while (FepScriptTemplates != nullptr) RemoveFepScriptRecord(FepScriptTemplates, &FepScriptTemplates);
}

std::u16string UniqueFepScriptName(const std::u16string& name) {
    if (!ScriptFolderExists(name)) return name;
    std::u16string candidate;
    // With "Solo" and "Solo (2)" on disk, number 2 is taken and "Solo (3)" is returned. Numbering
    // starts at 2 because the plain name counts as the first.
    for (int number = 2; number <= kLastNameNumber; ++number) {
        candidate = name + u" (" + Utf8ToWide(std::to_string(number)) + u")";
        if (!ScriptFolderExists(candidate)) break;
    }
    return candidate;
}
