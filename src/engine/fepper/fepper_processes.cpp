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

#include "document/feps/fep_list_table.h"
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

// The value of the variable in a /proc/<pid>/environ text (entries "NAME=value" ended by NUL); empty
// when absent.
std::string EnvironmentValue(const std::string& environment, const char* variable) {
    const std::string prefix = std::string(variable) + "=";
    for (size_t at = 0; at < environment.size();) {
        size_t end = environment.find('\0', at);
        if (end == std::string::npos) end = environment.size();
        if (environment.compare(at, prefix.size(), prefix) == 0) {
            return environment.substr(at + prefix.size(), end - at - prefix.size());
        }
        at = end + 1;
    }
    return std::string();
}

// Whether the process whose environment /proc shows at path finds the same data folder as this one,
// so it serves this user's Fepper queue: the same HOME and XDG_DATA_HOME. A process whose environment
// cannot be read (it is ending) is not.
bool ServesOurQueue(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::string environment;
    char chunk[4096];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0) environment.append(chunk, read);
    std::fclose(file);
    for (const char* variable : {"HOME", "XDG_DATA_HOME"}) {
        const char* ours = std::getenv(variable);
        if (EnvironmentValue(environment, variable) != (ours != nullptr ? ours : "")) return false;
    }
    return true;
}

// Whether the process of /proc/<name> is a live Fepper of this user serving this data folder.
bool IsLiveFepper(const char* name) {
    const std::string folder = std::string("/proc/") + name;
    struct stat status = {};
    if (stat(folder.c_str(), &status) != 0 || status.st_uid != getuid()) return false;
    if (FirstLine(folder + "/comm") != kFepperCommandName) return false;
    // The state letter follows the parenthesised command name; a zombie has ended already.
    const std::string stat = FirstLine(folder + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') return false;
    return ServesOurQueue(folder + "/environ");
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

bool FepperIsBusy() {
    for (uint32_t i = 0; FepListEntries != nullptr && i < FepListCount; ++i) {
        const uint8_t state = FepListEntries[i].fepperState;
        if (state != kFepperStateFinished && state != kFepperStateFinishedToo) return true;
    }
    return FepperHelperCount() > 0;
}
