// The Fepper helper processes (see fepper_processes.h). Relies on platform/detached_process.h for the
// start and platform/folders.h for the executable's folder; reads /proc directly. Main thread.
#include "engine/fepper/fepper_processes.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/detached_process.h"
#include "platform/folders.h"
#include "platform/posix_path.h"

namespace {

// The first line of a small /proc file, without its line end; empty when it cannot be read.
std::string FirstLine(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return std::string();
    char line[256] = {};
    const bool read = std::fgets(line, sizeof(line), file) != nullptr;
    std::fclose(file);
    if (!read) return std::string();
    line[std::strcspn(line, "\n")] = 0;
    return line;
}

// Whether the process of /proc/<name> is a live Fepper of this user.
bool IsLiveFepper(const char* name) {
    const std::string folder = std::string("/proc/") + name;
    struct stat status = {};
    if (stat(folder.c_str(), &status) != 0 || status.st_uid != getuid()) return false;
    if (FirstLine(folder + "/comm") != kFepperCommandName) return false;
    // The state letter follows the parenthesised command name; a zombie has ended already.
    const std::string stat = FirstLine(folder + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// The process ids of the live Fepper processes of this user.
std::vector<pid_t> LiveFeppers() {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent* item = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(item->d_name, &end, 10);
        if (end == item->d_name || *end != 0 || pid <= 0) continue;
        if (IsLiveFepper(item->d_name)) found.push_back(static_cast<pid_t>(pid));
    }
    closedir(proc);
    return found;
}

}  // namespace

bool FepperLaunchHelperApp() {
    char16_t program[kFolderPathCapacity];
    GetAppFolderPath(program, u"Fepper");
    std::string path;
    if (!WidePathToPosixString(program, &path)) return false;
    return SpawnDetached({path});
}

int32_t FepperHelperCount() { return static_cast<int32_t>(LiveFeppers().size()); }

void FepperTerminateHelpers() {
    for (pid_t pid : LiveFeppers()) kill(pid, SIGKILL);
}
