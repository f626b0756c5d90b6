// A display of the roads' own: a road drives korvo with real key and pointer events, which go to the
// window that has the display's keyboard, and the other GUI test programs of a parallel run raise and
// focus their windows on the display they share. So the roads program starts an Xvfb server of its own
// before its first test (its number chosen by the server, read back through -displayfd), points DISPLAY
// at it for itself and every korvo it starts, and ends it after the last test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "road_display.h"

extern char** environ;

namespace {

class PrivateDisplay : public testing::Environment {
public:
    void SetUp() override {
        int pipe_ends[2];
        ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
        // The server writes its display number to the pipe's write end, kept open across exec.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 3);
        const std::string null_path = "/dev/null";
        posix_spawn_file_actions_addopen(&actions, 1, null_path.c_str(), O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, null_path.c_str(), O_WRONLY, 0);
        // -noreset: a connection opened while the server resets after its last client left is refused.
        std::vector<std::string> words = {"Xvfb",       "-displayfd", "3",   "-screen",  "0",
                                          "1280x800x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_ends[1]);
        if (spawned != 0) {
            close(pipe_ends[0]);
            server_ = 0;
            FAIL() << "Xvfb could not be started for the roads' own display";
        }
        // The number, then a newline, once the server takes connections (a generous deadline).
        std::string number;
        pollfd ready{pipe_ends[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && poll(&ready, 1, 60000) > 0) {
            char chunk[16];
            const ssize_t got = read(pipe_ends[0], chunk, sizeof chunk);
            if (got <= 0) break;
            number.append(chunk, static_cast<size_t>(got));
        }
        close(pipe_ends[0]);
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not say which display it serves";
        number.erase(number.find('\n'));
        setenv("DISPLAY", (":" + number).c_str(), 1);
        std::string why;
        ASSERT_TRUE(RoadDisplayReady(&why)) << why;
    }

    void TearDown() override {
        if (server_ <= 0) return;
        kill(server_, SIGTERM);
        int status = 0;
        waitpid(server_, &status, 0);
    }

private:
    pid_t server_ = 0;
};

const testing::Environment* const kPrivateDisplay = testing::AddGlobalTestEnvironment(new PrivateDisplay);

}  // namespace
