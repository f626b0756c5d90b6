// Starting programs without waiting: posix_spawnp with an argument vector and the process's
// environment, then a reaper task (platform/task.h) that waits for the child and ends, so no zombie is
// left behind and the caller never blocks on the program. Any thread.
#include "platform/detached_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/task.h"

extern char** environ;

namespace {

// Reaper task: waits for the child whose id the parameter holds, then frees the parameter.
void ReapChild(void* parameter) {
    pid_t* child = static_cast<pid_t*>(parameter);
    while (waitpid(*child, nullptr, 0) < 0 && errno == EINTR) {
    }
    delete child;
}

}  // namespace

bool SpawnDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty()) {
        return false;
    }
    std::vector<char*> vector;
    vector.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        vector.push_back(const_cast<char*>(argument.c_str()));
    }
    vector.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, vector[0], nullptr, nullptr, vector.data(), environ) != 0) {
        return false;
    }
    pid_t* parameter = new pid_t(child);
    TaskHandle reaper;
    CreateTask(&reaper, &ReapChild, parameter, nullptr, false, 0);
    if (reaper.taskId == 0) {
        // No task could be started to wait in: never block the caller on the program; the child is
        // collected when this process ends.
        delete parameter;
    }
    return true;
}
