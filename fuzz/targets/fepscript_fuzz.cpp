// Fuzz target: a FepScript package (".fepscript") imported quietly into the user's FepScripts folder:
// the header, the version and name, and every entry's name and bytes. The folder and the list of
// installed scripts are emptied before each input.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include <filesystem>

#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/fep_script_package.h"
#include "scripting/host/fep_script_store.h"

namespace {

void EmptyScriptsFolder() {
    char16_t folder[kFolderPathCapacity];
    GetFepScriptsPath(folder, nullptr);
    const std::string path = WideToUtf8(folder);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path, ignored);
    MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
}

}  // namespace

KORVO_FUZZ_TARGET(fepscript) {
    FuzzProcessSetUp();
    EmptyScriptsFolder();
    const std::u16string path = WriteFuzzInput("input.fepscript", data, size);
    ImportFepScriptPackage(path.c_str(), true);
    EmptyScriptsFolder();
    return 0;
}
