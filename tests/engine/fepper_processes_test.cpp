// Counting and ending Fepper processes: only the ones that serve this data folder's queue are ours. A
// "Fepper" here is a sleeping program under that name, started with our environment or with another
// home; another test program's Feppers (another home) must neither hold our queue up nor be killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/fepper/fepper_processes.h"
#include "platform/clocks.h"
#include "platform/task.h"
#include "support/test_files.h"

extern char** environ;

namespace {

// Starts the sleeping "Fepper" with our environment, HOME replaced by home when it is given.
pid_t StartSleepingFepper(const std::string& program, const char* home) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (home != nullptr && std::string(*entry).rfind("HOME=", 0) == 0) continue;
        variables.emplace_back(*entry);
    }
    if (home != nullptr) variables.push_back(std::string("HOME=") + home);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string seconds = "60";
    char* argv[] = {const_cast<char*>(program.c_str()), seconds.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return 0;
    return child;
}

// Whether the child ended within two seconds (collecting it).
bool Ended(pid_t child) {
    const uint32_t start = GetTickCount();
    while (GetTickCount() - start < 2000u) {
        if (waitpid(child, nullptr, WNOHANG) == child) return true;
        SleepMs(10);
    }
    return false;
}

}  // namespace

TEST(FepperProcesses, OnlyFeppersOfThisDataFolderAreCountedAndEnded) {
    const std::string folder = FreshTestFolder("fake-fepper");
    const std::string program = folder + "/" + kFepperCommandName;
    std::filesystem::copy_file("/bin/sleep", program);
    const int32_t before = FepperHelperCount();

    const pid_t elsewhere = StartSleepingFepper(program, "/nonexistent-home");
    ASSERT_GT(elsewhere, 0);
    const pid_t ours = StartSleepingFepper(program, nullptr);
    ASSERT_GT(ours, 0);
    SleepMs(100);  // the children have replaced their images
    EXPECT_EQ(FepperHelperCount(), before + 1) << "a Fepper of another home was counted, or ours was not";

    FepperTerminateHelpers();
    EXPECT_TRUE(Ended(ours)) << "our Fepper was not ended";
    EXPECT_FALSE(Ended(elsewhere)) << "a Fepper serving another home was killed";
    kill(elsewhere, SIGKILL);
    EXPECT_TRUE(Ended(elsewhere));
}
