// Handing files to other programs: open and reveal go to xdg-open, and "open with" to a desktop
// entry's program, each with the path as one whole argument. A stand-in xdg-open (a small script put
// first on PATH) records the arguments it receives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop_entry.h"
#include "platform/shell_operations.h"
#include "platform/system_string.h"
#include "platform/task.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Writes an executable script that records its arguments, each ended by a zero byte, into the file
// named by $KORVO_OPEN_RECORD (written aside and renamed, so a reader never sees half a record).
void WriteRecorder(const fs::path& program) {
    std::ofstream script(program);
    // The first command creates an empty part file, so a call without arguments still leaves a
    // record. A zero byte is the separator because a program argument cannot contain one, while a
    // newline or a space can. The variable is quoted throughout since the record's own path has a
    // space in it.
    script << "#!/bin/sh\n"
              ": > \"$KORVO_OPEN_RECORD.part\"\n"
              "for argument in \"$@\"; do printf '%s\\0' \"$argument\" >> \"$KORVO_OPEN_RECORD.part\"; done\n"
              "mv \"$KORVO_OPEN_RECORD.part\" \"$KORVO_OPEN_RECORD\"\n";
    // Closed before it can be run: the text must be flushed, and Linux refuses to execute a file
    // that is still open for writing.
    script.close();
    chmod(program.c_str(), 0755);
}

// Swaps the process environment around each test, because the programs started by the code under
// test inherit PATH and the record's location from it.
class StandInOpener : public testing::Test {
protected:
    fs::path folder = fs::path(TestHomeFolder()) / "stand-in bin";
    fs::path record = fs::path(TestHomeFolder()) / "open record";
    std::string savedPath;

    void SetUp() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        WriteRecorder(folder / "xdg-open");
        // The same recorder under a second name, which the "open with" test puts on its Exec line.
        // It is found through PATH too.
        WriteRecorder(folder / "korvo-recorder");
        // RecordedArguments waits just for the file to exist, so a record left from an earlier run
        // would be taken for the answer.
        fs::remove(record, ignored);
        // The old value is copied into a string before setenv replaces it; constructing a
        // std::string from a null pointer is undefined, hence the test for an unset PATH.
        savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        setenv("PATH", (folder.string() + ":" + savedPath).c_str(), 1);
        setenv("KORVO_OPEN_RECORD", record.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        unsetenv("KORVO_OPEN_RECORD");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::remove(record, ignored);
    }

    // The recorded arguments, once the stand-in has written them (waits up to 20 s).
    std::vector<std::string> RecordedArguments() {
        // Existence is enough to wait for, as the script renames a finished file into place. After
        // 2000 waits of 10 ms the loop gives up, and the missing file then reads as an empty list,
        // so the caller's comparison fails instead of hanging.
        for (int waited = 0; waited < 2000 && !fs::exists(record); ++waited) {
            SleepMs(10);
        }
        std::ifstream file(record, std::ios::binary);
        std::stringstream contents;
        contents << file.rdbuf();
        std::vector<std::string> arguments;
        std::string argument;
        // An argument is stored when its zero byte is reached: "a b\0c\0" gives {"a b", "c"}, and
        // an empty argument is kept as an empty string.
        for (char c : contents.str()) {
            if (c == '\0') {
                arguments.push_back(argument);
                argument.clear();
            } else {
                argument += c;
            }
        }
        std::error_code ignored;
        // The record is used up by reading it, so the next call in the same test waits for a new
        // one.
        fs::remove(record, ignored);
        return arguments;
    }
};

const char* const kAwkwardNames[] = {"plain.wav", "with space.wav", "quote\"d 'and' $(x) `y`.wav",
                                     "line\nbreak; rm -rf ~.wav", "-n.wav", "caf\xC3\xA9 \xE6\xBC\xA2.wav"};

TEST_F(StandInOpener, OpenPassesThePathAsOneArgument) {
    // The named files are not created here; just the path text matters. Each record is read before
    // the next open, since all of them go to the same file.
    for (const char* name : kAwkwardNames) {
        SCOPED_TRACE(name);
        const std::string path = TestHomeFolder() + "/" + name;
        ShellOpenFile(Utf8ToWide(path).c_str());
        EXPECT_EQ(RecordedArguments(), std::vector<std::string>{path})
            << "xdg-open should receive the path whole, as its only argument";
    }
}

TEST_F(StandInOpener, RevealOpensTheFolderHoldingTheItem) {
    const std::string folderPath = TestHomeFolder() + "/a folder $(x)";
    RevealInFinder(Utf8ToWide(folderPath + "/take 1.wav").c_str());
    EXPECT_EQ(RecordedArguments(), std::vector<std::string>{folderPath}) << "the holding folder should be opened";
    // The closing slash must not count as an empty last name: ".../a folder $(x)/sub/" has to give
    // ".../a folder $(x)", not ".../sub".
    RevealInFinder(Utf8ToWide(folderPath + "/sub/").c_str());
    EXPECT_EQ(RecordedArguments(), std::vector<std::string>{folderPath})
        << "revealing a folder should open the folder holding it";
}

TEST_F(StandInOpener, OpenWithRunsTheDesktopEntryProgram) {
    const fs::path applications = fs::path(TestHomeFolder()) / ".local/share/applications";
    fs::create_directories(applications);
    // The temporary stream is closed at the end of the statement, so the entry is complete before
    // it is looked up. The second group holds another Exec line, which must not replace the one
    // under [Desktop Entry].
    std::ofstream(applications / "org.example.Recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\n"
           "Exec=korvo-recorder --title \"two words\" %i %f --end\n"
           "[Desktop Action other]\nExec=wrong-program %f\n";
    std::ofstream(applications / "org.example.NoExec.desktop") << "[Desktop Entry]\nName=None\n";

    const std::string file = TestHomeFolder() + "/quote\"d $(x).fep";
    EXPECT_EQ(OpenFileWithBundleId(Utf8ToWide(file).c_str(), u"org.example.Recorder"), 1)
        << "the entry's program should be started";
    // The quoted "two words" arrives as one argument without its quotes, and %i leaves nothing
    // behind, as the entry has no Icon line.
    EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{"--title", "two words", file, "--end"}))
        << "the program should get its own arguments with the file in place of %f";

    EXPECT_EQ(IsApplicationInstalled(u"org.example.Recorder"), 1) << "the entry should count as installed";
    EXPECT_EQ(IsApplicationInstalled(u"org.example.NoExec"), 0) << "an entry without Exec is no application";
    EXPECT_EQ(IsApplicationInstalled(u"org.example.Missing"), 0) << "a missing entry is no application";
    // With ".desktop" added, this path would lead back to the Recorder entry that does exist, so a
    // 0 shows the id itself was turned down.
    EXPECT_EQ(IsApplicationInstalled(u"../applications/org.example.Recorder"), 0) << "an id must not be a path";
    EXPECT_EQ(OpenFileWithBundleId(Utf8ToWide(file).c_str(), u"org.example.NoExec"), 0)
        << "an entry without Exec cannot open anything";
    EXPECT_EQ(OpenFileWithBundleId(nullptr, u"org.example.Recorder"), 0) << "a null path should give 0";
    EXPECT_EQ(OpenFileWithBundleId(u"/x", nullptr), 0) << "a null id should give 0";
    fs::remove_all(applications);
}

TEST(DesktopExec, SplitsArgumentsAndPlacesTheFile) {
    struct Row {
        const char* exec;
        std::vector<std::string> arguments;
    };
    const std::string file = "/m/a b.wav";
    // A line without a file code gets the file added at the end. A code inside a word is replaced
    // in place, so --file=%f stays one argument despite the space in the path. %c and %k vanish,
    // %% becomes one percent sign, and an unclosed quote or an empty line gives an empty list.
    const Row rows[] = {
        {"player %U", {"player", file}},
        {"player", {"player", file}},
        {"player --new-window %u", {"player", "--new-window", file}},
        {"\"/opt/My Player/bin/player\" %f", {"/opt/My Player/bin/player", file}},
        {"player \"say \\\"hi\\\" \\$HOME\" %F", {"player", "say \"hi\" $HOME", file}},
        {"player --file=%f", {"player", "--file=" + file}},
        {"player 100%% %c %k %f", {"player", "100%", file}},
        {"player \"unclosed %f", {}},
        {"", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exec);
        EXPECT_EQ(DesktopExecArguments(row.exec, file), row.arguments) << "the Exec line was split wrongly";
    }
}

}  // namespace
