// The korvo program's entry point: the shell's hooks and the ranked global locks first, then the
// application's start-up, run loop and shut-down (app/shell/application_startup.h). Files named on the
// command line (a desktop's Exec %F) are handed over as one open-files request before launching ends,
// or to the Korvo already running (app/shell/single_instance.h), and this one exits.
#include <filesystem>
#include <string>
#include <vector>

#include "app/global_locks.h"
#include "app/shell/application_startup.h"
#include "app/shell/single_instance.h"
#include "app/shell_hooks.h"
#include "platform/system_string.h"

int main(int argc, char** argv) {
    InstallShellHooks();
    CreateGlobalLocks();
    std::vector<std::u16string> files;
    for (int index = 1; index < argc; ++index) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(argv[index], error);
        files.push_back(Utf8ToWide(error ? std::string(argv[index]) : absolute.string()));
    }
    if (HandOverToRunningKorvo(files)) return 0;
    return RunApplication(files);
}
