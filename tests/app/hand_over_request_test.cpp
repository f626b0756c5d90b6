// One Korvo per user, seen from the running one: this test program listens on the hand-over socket as
// the first Korvo does, starts the real korvo program with two files (one named relative to its working
// folder), and takes what arrives as the first Korvo's view tick does. Both files must reach the
// open-file queue as absolute paths, in their command-line order, and the second korvo must end with 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/shell/application_startup.h"
#include "app/shell/single_instance.h"
#include "storage/open_file_queue.h"
#include "platform/system_string.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Points XDG_RUNTIME_DIR at a fresh folder for the test's length, so the socket is the test's own.
class RuntimeFolder {
public:
    explicit RuntimeFolder(const std::string& name) : folder(FreshTestFolder(name)) {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadOld = old != nullptr;
        if (hadOld) oldValue = old;
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~RuntimeFolder() {
        if (hadOld) {
            setenv("XDG_RUNTIME_DIR", oldValue.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }
    std::string folder;

private:
    bool hadOld = false;
    std::string oldValue;
};

}  // namespace

TEST(HandOver, ASecondKorvosFilesArriveAsOneRequestInTheFirst) {
    RuntimeFolder runtime("hand_over_runtime");
    const fs::path work = fs::path(runtime.folder) / "songs";
    fs::create_directories(work / "more");
    OpenFileQueue.count = 0;
    ASSERT_TRUE(ListenForHandOver()) << "the first Korvo could not listen for a second one";

    const pid_t second = fork();
    if (second == 0) {
        if (chdir(work.c_str()) != 0) _exit(126);
        setenv("HOME", runtime.folder.c_str(), 1);
        char* argv[] = {const_cast<char*>("korvo"), const_cast<char*>("first.wav"),
                        const_cast<char*>("more/second.wav"), nullptr};
        execv(KORVO_PROGRAM_PATH, argv);
        _exit(127);
    }
    ASSERT_GT(second, 0);

    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && (!ended || OpenFileQueue.count < 2)) {
        TakeHandedOverFiles();
        if (!ended && waitpid(second, &status, WNOHANG) == second) ended = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    TakeHandedOverFiles();
    if (!ended) {
        kill(second, SIGKILL);
        waitpid(second, nullptr, 0);
    }
    StopListeningForHandOver();

    ASSERT_TRUE(ended) << "the second Korvo did not end after handing its files over";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second Korvo did not end with exit code 0";
    ASSERT_EQ(OpenFileQueue.count, 2u) << "the first Korvo did not get both files";
    EXPECT_EQ(WideToUtf8(OpenFileQueue.entries[0].path), (work / "first.wav").string())
        << "the first file arrived wrongly or out of order";
    EXPECT_EQ(WideToUtf8(OpenFileQueue.entries[1].path), (work / "more" / "second.wav").string())
        << "a file named relative to the second Korvo's folder did not arrive as an absolute path";
    OpenFileQueue.count = 0;
}
