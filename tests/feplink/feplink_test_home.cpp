// The plug-in tests' temporary home, shared folder and fake Korvo; see feplink_test_home.h. The home is
// made on first use and removed when the process ends; XDG_DATA_DIRS points at an empty folder so no
// desktop entry of the machine is found.
#include "feplink_test_home.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

struct TempHome {
    std::string path;

    TempHome() {
        char pattern[] = "/tmp/feplink-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            std::perror("feplink tests: cannot make a temporary home");
            std::abort();
        }
        path = made;
        for (const char* sub : {"/.local/share/applications", "/.config", "/Documents", "/Desktop", "/tmp",
                                "/nodata"}) {
            std::filesystem::create_directories(path + sub);
        }
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_DATA_HOME", (path + "/.local/share").c_str(), 1);
        setenv("XDG_DATA_DIRS", (path + "/nodata").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (path + "/Documents").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (path + "/Desktop").c_str(), 1);
        setenv("TMPDIR", (path + "/tmp").c_str(), 1);
        unsetenv("GIO_LAUNCHED_DESKTOP_FILE");
    }

    ~TempHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Each install of the fake Korvo gets a program and a record of its own: a Korvo that an earlier test
// started may still be writing its line after that test ended, and must not write into this test's record.
int fakeKorvoInstall = 0;

std::string KorvoRecord() { return FeplinkTestHome() + "/korvo_opened." + std::to_string(fakeKorvoInstall) + ".txt"; }

}  // namespace

const std::string& FeplinkTestHome() {
    static TempHome home;
    return home.path;
}

std::string SharedFolderPath() { return FeplinkTestHome() + "/.local/share/Quendal/Quendal Shared"; }

void InstallFakeKorvo() {
    ++fakeKorvoInstall;
    const std::string program = FeplinkTestHome() + "/fake korvo " + std::to_string(fakeKorvoInstall);
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << KorvoRecord() << "\"\n";
    }
    chmod(program.c_str(), 0755);
    std::ofstream entry(FeplinkTestHome() + "/.local/share/applications/korvo.desktop");
    entry << "[Desktop Entry]\nType=Application\nName=Korvo\nExec=\"" << program << "\" %F\n";
    std::remove(KorvoRecord().c_str());
}

void RemoveFakeKorvo() {
    std::remove((FeplinkTestHome() + "/.local/share/applications/korvo.desktop").c_str());
    std::remove(KorvoRecord().c_str());
}

std::vector<std::string> PathsOpenedInKorvo(size_t minimum, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::string> paths;
    for (;;) {
        paths.clear();
        std::ifstream record(KorvoRecord());
        std::string line;
        while (std::getline(record, line)) {
            paths.push_back(line);
        }
        if (paths.size() >= minimum || std::chrono::steady_clock::now() >= until) {
            return paths;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ClearSharedFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(SharedFolderPath(), ignored);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}
