// Makes the per-process temporary home of the test programs and removes it when the process ends.
#include "support/temp_home.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Gives the process a private home for as long as it runs. The static in TestHomeFolder() runs the
// constructor on the first call and the destructor at normal exit. Code that reads these variables
// before that first call still sees the user's own folders.
struct TempHome {
    std::string path;

    TempHome() {
        char pattern[] = "/tmp/korvo-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        // Stops the program, since going on would leave HOME pointing at the user's real one.
        if (made == nullptr) {
            std::perror("korvo tests: cannot make a temporary home");
            std::abort();
        }
        path = made;
        const std::string tmp = path + "/tmp";
        for (const char* sub : {"/.local/share", "/.config", "/Documents", "/Desktop", "/tmp"}) {
            std::filesystem::create_directories(path + sub);
        }
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_DATA_HOME", (path + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (path + "/Documents").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (path + "/Desktop").c_str(), 1);
        setenv("TMPDIR", tmp.c_str(), 1);
    }

    ~TempHome() {
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& TestHomeFolder() {
    static TempHome home;
    return home.path;
}
