// The application's start-up and shut-down: the decisions of the start-up phases (free space, cores,
// the offline-update reminder), and the real korvo program on the test display with a fresh home:
// it starts (the crash marker appears), and when it is told to quit it shuts down in order (marker
// gone, settings and instrument list written, exit code 0); with a broken scripting library it reports
// the failure and keeps running without scripting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/application_startup.h"
#include "platform/settings_store.h"
#include "support/shown_messages.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a search in it fails as an ordinary
// expectation.
std::string ReadText(const fs::path& path) {
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Polls every 50 ms against the steady clock, so changes of the system time do not affect the
// limit. The condition is called many times and must allow that.
bool WaitFor(const std::function<bool()>& condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last look after the deadline catches a condition that came true during the final sleep.
    return condition();
}

// One korvo process with its own home folder; its error stream goes to a file in that folder.
class KorvoProcess {
public:
    // With freshHome true, name is a label for a new test folder; with false it is the path of an
    // existing home, whose settings are left alone so that two processes can share it.
    explicit KorvoProcess(const std::string& name, const std::string& resources = "",
                          const std::vector<std::string>& arguments = {}, bool freshHome = true)
        : home(freshHome ? FreshTestFolder(name) : name) {
        // The once-only note about few cores would wait for a click in a modal box; it is answered.
        fs::create_directories(Settings().parent_path());
        if (freshHome) std::ofstream(Settings()) << "{\"Show DLLowCoresWarning dialog.\": \"False\"}\n";
        // A second process gets its own file, because opening with O_TRUNC would wipe the first
        // one's output. Errors() reads only stderr.txt.
        const std::string errors = (fs::path(home) / (freshHome ? "stderr.txt" : "stderr2.txt")).string();
        child = fork();
        // The environment is changed in the child alone, so the test process and later tests keep
        // theirs.
        if (child == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
            // Without these variables the program falls back to folders under HOME, which is where
            // Shared() and Settings() look.
            unsetenv("XDG_DATA_HOME");
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("XDG_DOCUMENTS_DIR");
            if (resources.empty()) {
                unsetenv("KORVO_RESOURCES");
            } else {
                setenv("KORVO_RESOURCES", resources.c_str(), 1);
            }
            const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (file >= 0) {
                // Both output streams end up in the one file, so Errors() also shows what was
                // printed to standard output.
                dup2(file, 2);
                dup2(file, 1);
            }
            std::vector<char*> argv = {const_cast<char*>("korvo")};
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execv(KORVO_PROGRAM_PATH, argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stream buffers
            // inherited from the test process, and 127 then shows up as a wrong exit code.
            _exit(127);
        }
    }
    // Keeps a failed assertion from leaving a program running. A process already collected is
    // skipped, since its id may have been given to another one; waitpid keeps the killed one from
    // staying a zombie.
    ~KorvoProcess() {
        if (child > 0 && !exited) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    fs::path Shared() const { return fs::path(home) / ".local/share/Quendal/Quendal Shared"; }
    fs::path Settings() const { return fs::path(home) / ".config/Quendal/Korvo.json"; }
    std::string Errors() const { return ReadText(fs::path(home) / "stderr.txt"); }
    bool IsRunning() {
        if (exited) return false;
        int status = 0;
        // WNOHANG returns 0 while the child runs. An ended child can be collected only once, so
        // the status is saved here and later calls answer from exited.
        if (waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            exitStatus = status;
        }
        return !exited;
    }
    // Asks the program to quit, as closing its window does, and waits for it to end.
    bool Quit(int seconds) {
        kill(child, SIGTERM);
        // A true result means that the child has been collected, so exitStatus is valid from then
        // on.
        return WaitFor([this] { return !IsRunning(); }, seconds);
    }

    std::string home;
    pid_t child = -1;
    bool exited = false;
    int exitStatus = 0;
};

}  // namespace

TEST(StartupDecisions, FreeSpaceEndsWarnsOrPasses) {
    struct Row {
        int64_t bytes;
        FreeSpaceVerdict verdict;
    };
    // Each limit is tested on both sides: 1048575 bytes still quits and 1048576 (1024 * 1024) only
    // warns; 4194303 still warns and 4194304 (four times as much) passes.
    const Row kRows[] = {{0, FreeSpaceVerdict::Quit},
                         {1048575, FreeSpaceVerdict::Quit},
                         {1048576, FreeSpaceVerdict::Warn},
                         {4194303, FreeSpaceVerdict::Warn},
                         {4194304, FreeSpaceVerdict::Enough}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(FreeSpaceVerdictFor(row.bytes), row.verdict) << "the free-space check chose wrongly";
    }
}

TEST(StartupDecisions, CoresChooseTheirNote) {
    EXPECT_NE(LowCoreNote(1).find(u"less than 2 cores"), std::u16string::npos) << "one core got the wrong note";
    EXPECT_NE(LowCoreNote(1).find(u"\n\n4 or more"), std::u16string::npos)
        << "the one-core note lost the blank line before its second sentence";
    EXPECT_NE(LowCoreNote(3).find(u"less than 4 cores"), std::u16string::npos) << "three cores got the wrong note";
    EXPECT_TRUE(LowCoreNote(4).empty()) << "four cores were warned";
}

TEST(StartupDecisions, TheReminderComesAfterNinetyDays) {
    const int64_t now = 2000000000;
    // 90 days of 86400 seconds make 7776000.
    const int64_t period = 7776000;
    EXPECT_FALSE(OfflineReminderDue(now, now)) << "the first run showed the reminder";
    EXPECT_FALSE(OfflineReminderDue(now - period + 1, now)) << "the reminder came a second early";
    // The comparison is strict: a last time of 1992224000 is exactly one period before now and
    // gives no reminder, while 1992223999 does.
    EXPECT_FALSE(OfflineReminderDue(now - period, now)) << "the reminder came at exactly 90 days";
    EXPECT_TRUE(OfflineReminderDue(now - period - 1, now)) << "the reminder did not come after 90 days";
}

TEST(StartupDecisions, TheReminderRecordsTheFirstRunAndShowsOnceLater) {
    ClearShownMessages();
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // Ten seconds beyond the period, so the reminder is due by the real clock that
    // OfflineUpdateReminder is tested against.
    const int64_t longAgo = now - 7776000 - 10;
    uint8_t bytes[8];
    // The setting holds the time as eight bytes, lowest first: index 0 takes bits 0 to 7 and index
    // 7 takes bits 56 to 63.
    for (int index = 0; index < 8; ++index) bytes[index] = static_cast<uint8_t>(longAgo >> (8 * index));
    WriteSettingBytes(nullptr, u"OfflineUpdateReminder", bytes, 8, kSettingCurrentUser);
    OfflineUpdateReminder();
    EXPECT_EQ(ShownMessageCount(), 1u) << "the reminder was not shown after 90 days";
    // The first call must have stored a new time, so this one finds a fresh date and the count
    // stays at 1.
    OfflineUpdateReminder();
    EXPECT_EQ(ShownMessageCount(), 1u) << "the reminder was shown again right after it was reset";
}

TEST(KorvoProgram, StartsUnderADisplayAndShutsDownInOrder) {
    // The program needs a display, so without one the test is skipped instead of failed.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for the program";
    KorvoProcess korvo("korvo_program_home");
    // The marker file is the sign that start-up has begun; up to 30 seconds are allowed for it.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(korvo.Shared() / "crash_check.log"); }, 30))
        << "the program did not reach its first start-up phase: " << korvo.Errors();
    // The marker appears early in the start, so half a second more gives a crash in the later
    // phases time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(korvo.IsRunning()) << "the program ended by itself: " << korvo.Errors();
    ASSERT_TRUE(korvo.Quit(30)) << "the program did not end when asked to quit";
    // WIFEXITED comes first because WEXITSTATUS means something only for a process that ended by
    // itself and not by a signal.
    EXPECT_TRUE(WIFEXITED(korvo.exitStatus) && WEXITSTATUS(korvo.exitStatus) == 0)
        << "the program did not end with exit code 0: " << korvo.Errors();
    EXPECT_FALSE(fs::exists(korvo.Shared() / "crash_check.log")) << "a clean exit left the crash marker";
    EXPECT_TRUE(fs::exists(korvo.Shared() / "Instruments.dat")) << "the instrument list was not stored";
    // The settings file written before the start holds only the low-cores answer, so finding this
    // name proves that the program wrote to it.
    EXPECT_NE(ReadText(korvo.Settings()).find("OfflineUpdateReminder."), std::string::npos)
        << "the settings were not written at shut-down";
}

TEST(KorvoProgram, ABrokenScriptingLibraryIsReportedAndTheProgramRunsOn) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for the program";
    const fs::path resources = FreshTestFolder("korvo_broken_resources");
    // The library is broken in a copy of the resources, which leaves the source tree as it was.
    fs::copy(fs::path(KORVO_SOURCE_DIR) / "resources/Resources", resources, fs::copy_options::recursive);
    // An output stream does not create folders, so the path must exist before the file is opened.
    fs::create_directories(resources / "Python/FepScriptLib");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(resources / "Python/FepScriptLib/quendal_additions.py") << "raise ZeroDivisionError('broken library')\n";
    KorvoProcess korvo("korvo_broken_home", resources.string());
    ASSERT_TRUE(WaitFor([&] { return fs::exists(korvo.Shared() / "crash_check.log"); }, 30))
        << "the program did not start without scripting: " << korvo.Errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(korvo.IsRunning()) << "a failed Python start ended the program";
    // The text of the raised error must reach the captured error stream, which shows that this
    // failure, and not some other, was reported.
    EXPECT_NE(korvo.Errors().find("broken library"), std::string::npos)
        << "the failure of the scripting library was not reported";
    ASSERT_TRUE(korvo.Quit(30)) << "the program without scripting did not end when asked to quit";
    EXPECT_FALSE(fs::exists(korvo.Shared() / "crash_check.log")) << "a clean exit left the crash marker";
}

TEST(KorvoProgram, ASecondKorvoHandsItsFilesToTheFirstAndEnds) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for the program";
    KorvoProcess first("korvo_single_home");
    // The second process may start only once the socket exists; earlier it might find no first
    // Korvo to hand its file to.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(fs::path(first.home) / "korvo.sock"); }, 30))
        << "the first Korvo did not listen for a second one: " << first.Errors();
    // A picture of a kind the program does not open is handed over quietly: a sound file would start a
    // Fepper process that other tests' Fepper counts would see, and a PNG or JPEG picture asks for a Fep
    // to put it behind.
    const fs::path image = fs::path(first.home) / "cover.tif";
    fs::copy_file(fs::path(KORVO_SOURCE_DIR) / "resources/Resources/Copy.png", image);
    // Sharing the home also shares XDG_RUNTIME_DIR, which is how the second process finds the
    // first one's socket.
    KorvoProcess second(first.home, "", {image.string()}, false);
    // IsRunning collects the ended process, which makes its exit status available to the next
    // check.
    ASSERT_TRUE(WaitFor([&] { return !second.IsRunning(); }, 10)) << "the second Korvo did not end after handing over";
    EXPECT_TRUE(WIFEXITED(second.exitStatus) && WEXITSTATUS(second.exitStatus) == 0)
        << "the second Korvo did not end with exit code 0";
    EXPECT_TRUE(first.IsRunning()) << "the first Korvo ended when the second handed its file over";
    const auto mode = fs::status(fs::path(first.home) / "korvo.sock").permissions();
    // The mask keeps the read, write and execute bits of group and others; all six must be clear,
    // as in mode 0600 or 0700.
    EXPECT_EQ(mode & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
        << "other users could connect to the socket";
    ASSERT_TRUE(first.Quit(30)) << "the first Korvo did not end when asked to quit";
    // A normal quit has to remove the socket file, so that the next start does not come upon a
    // leftover.
    EXPECT_FALSE(fs::exists(fs::path(first.home) / "korvo.sock")) << "the socket was left behind";
}
