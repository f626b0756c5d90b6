// The plug-in's platform layer: per-thread text conversions, the timed mutex, standard folders from the
// XDG variables, little-endian integers, Korvo started from its desktop entry, and the guarded folder
// clean-up and path escapes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "feplink_test_home.h"
#include "platform_files.h"
#include "platform_folders.h"
#include "platform_mutex.h"
#include "platform_text.h"
#include "platform_workspace.h"

namespace {

// Sets an environment variable for the life of the object and restores it afterwards.
class ScopedEnv {
public:
    // A null value unsets the variable for the object's life. The old value is copied before the
    // change, because the pointer getenv returned may no longer be valid after setenv or unsetenv.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Kept apart from the text, since a variable that was set but empty must come back as
        // empty and not as unset.
        hadOld_ = old != nullptr;
        old_ = hadOld_ ? old : "";
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    }
    ~ScopedEnv() {
        if (hadOld_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::string old_;
    bool hadOld_;
};

}  // namespace

TEST(PluginTextConversion, EachThreadKeepsItsOwnResults) {
    // More threads than the old shared table had records: each result must survive the others' work.
    constexpr int kThreads = 20;
    std::atomic<int> ready{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because it changes while the threads start. The two
        // counters are captured by reference, so every thread must be joined before this test
        // returns.
        threads.emplace_back([t, &ready, &wrong] {
            const std::wstring mine = L"/Quendal/thread " + std::to_wstring(t) + L" \u00e9\u4e2d";
            // Only the pointer is kept, not a copy, so the loop below notices if anything
            // overwrites this thread's slot 0. The loop itself converts into slot 1 and must leave
            // slot 0 alone.
            const char* kept = WideToSystemText(mine.c_str(), 0);
            // The two last characters cover longer encodings: U+00E9 becomes the two bytes C3 A9
            // and U+4E2D the three bytes E4 B8 AD.
            const std::string expected = "/Quendal/thread " + std::to_string(t) + " \xc3\xa9\xe4\xb8\xad";
            // This is a start barrier: no thread goes on until all 20 hold a converted text.
            // Without it an early thread could finish before the others begin, and the results
            // would never have to coexist.
            ++ready;
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            for (int round = 0; round < 200; ++round) {
                const std::wstring other = L"slot one " + std::to_wstring(round);
                if (std::string(WideToSystemText(other.c_str(), 1)) != "slot one " + std::to_string(round)) {
                    // Threads only count mismatches, and the main thread reports them once after
                    // joining, so a fault gives one message instead of thousands.
                    ++wrong;
                }
                if (std::string(kept) != expected) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0) << "a thread's converted text changed under it while other threads converted";
}

TEST(PluginTextConversion, RoundTripsAndReplacesWhatUtf8CannotCarry) {
    EXPECT_STREQ(WideToSystemText(nullptr, 0), "") << "an absent text did not give an empty text";
    // The text is spelled out as an array because a string literal may not name a surrogate. On
    // Linux wchar_t has 32 bits, so 0xD800 stands alone as one code point, which UTF-8 cannot
    // encode.
    const wchar_t withSurrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    EXPECT_STREQ(WideToSystemText(withSurrogate, 0), "a?b") << "a code point UTF-8 lacks was not replaced";
    // The bytes F0 9F 8E B5 carry 1F, 0E and 35 in their last three places, which gives 0x1F000 +
    // 0x380 + 0x35 = U+1F3B5. With a 32-bit wchar_t that is a single element, not a surrogate
    // pair.
    EXPECT_EQ(std::wstring(SystemTextToWide("Vocals \xf0\x9f\x8e\xb5", 0)), std::wstring(L"Vocals \U0001F3B5"))
        << "UTF-8 text did not come back as the same wide text";
    EXPECT_EQ(std::wstring(SystemTextToWide("bad\xff", 1)), std::wstring(L"bad\uFFFD"))
        << "a malformed byte was not replaced";
    // Four bytes hold three characters and the terminator. The cut is signalled only by the false
    // result, and the buffer still ends in a terminator.
    char small[4];
    EXPECT_FALSE(WideToSystemTextCopy(L"longer", small, sizeof small)) << "a cut copy was reported whole";
    EXPECT_STREQ(small, "lon") << "the cut copy is not the text's start";
}

TEST(PluginMutex, TimesOutAfterItsTimeWhileAnotherThreadHoldsIt) {
    // The handle starts empty and no separate creation call is made, so the first lock has to work
    // on a null handle.
    MutexHandle handle{nullptr};
    ASSERT_EQ(LockMutexHandle(&handle, kLockWaitForever), 0) << "a free mutex could not be locked";
    // The mutex is recursive, and the holds are counted through this test: two locks make 2, the
    // unlock below leaves 1, so the other thread must still time out. Only the second unlock,
    // after that thread has ended, frees it.
    EXPECT_EQ(LockMutexHandle(&handle, 0), 0) << "the holding thread could not lock it again";
    EXPECT_TRUE(UnlockMutexHandle(&handle));
    int answer = -1;
    long long waitedMs = 0;
    std::thread other([&] {
        const auto start = std::chrono::steady_clock::now();
        answer = LockMutexHandle(&handle, 30);
        waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                       .count();
    });
    other.join();
    EXPECT_EQ(answer, kLockTimedOut) << "a lock held elsewhere did not time out";
    // The lower bound is strict because the lock must wait its full 30 ms. The upper bound is
    // generous so that a busy machine does not fail the test.
    EXPECT_GE(waitedMs, 30) << "the time-out came early";
    EXPECT_LT(waitedMs, 2000) << "the time-out came far too late";
    EXPECT_TRUE(UnlockMutexHandle(&handle)) << "the owner could not unlock";
    // This thread unlocks what it locked, since a mutex has to be free before it is destroyed at
    // the end of the test.
    std::thread free([&] {
        answer = LockMutexHandle(&handle, 30);
        UnlockMutexHandle(&handle);
    });
    free.join();
    EXPECT_EQ(answer, 0) << "a released mutex could not be locked by another thread";
    MutexHandle empty{nullptr};
    EXPECT_FALSE(UnlockMutexHandle(&empty)) << "unlocking an empty handle was reported as done";
    DestroyMutexHandle(&handle);
    EXPECT_EQ(handle.load(), nullptr) << "the destroyed handle is not empty";
}

TEST(PluginFolders, ComeFromTheXdgVariables) {
    const std::string home = FeplinkTestHome();
    struct Row {
        const char* name;
        const char* dataHome;
        std::string expected;
    };
    // The XDG specification asks for absolute paths and has relative ones ignored, so the third
    // row expects the same default as an unset variable.
    const Row rows[] = {
        {"set", "/srv/data home", "/srv/data home"},
        {"unset", nullptr, home + "/.local/share"},
        {"relative", "relative/data", home + "/.local/share"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared inside the loop, so the variable is restored before the next row sets its own
        // value.
        ScopedEnv env("XDG_DATA_HOME", row.dataHome);
        wchar_t buffer[kWidePathChars] = L"unchanged";
        ASSERT_TRUE(GetAppSupportFolder(buffer)) << "no Application Support folder was found";
        EXPECT_EQ(WideToUtf8(buffer), row.expected) << "the Application Support folder is wrong";
    }
    wchar_t buffer[kWidePathChars];
    ASSERT_TRUE(GetDocumentsFolder(buffer));
    EXPECT_EQ(WideToUtf8(buffer), home + "/Documents") << "the Documents folder is not XDG_DOCUMENTS_DIR";
    ASSERT_TRUE(GetLocalAppSupportFolder(buffer));
    EXPECT_EQ(WideToUtf8(buffer), "/usr/local/share");

    // With the leading slash this path has 1101 characters, past the 1024 limit. The buffer must
    // then keep its earlier text, so a caller never sees half a path.
    const std::string tooLong = "/" + std::string(1100, 'x');
    ScopedEnv env("XDG_DATA_HOME", tooLong.c_str());
    wchar_t kept[kWidePathChars] = L"unchanged";
    EXPECT_FALSE(GetAppSupportFolder(kept)) << "a path over 1024 characters was accepted";
    EXPECT_EQ(std::wstring(kept), L"unchanged") << "a failed search changed the buffer";
}

TEST(PluginFiles, LittleEndianIntegersRoundTrip) {
    const std::string path = FeplinkTestHome() + "/tmp/le.bin";
    FILE* file = OpenFileWide(Utf8ToWide(path).c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    WriteLE32(0x12345678u, file);
    WriteLE16(0xBEEF, file);
    // 0xFFFFFFFE is written as FE FF FF FF and read back as -2, which shows that the 32-bit reader
    // returns a signed value.
    WriteLE32(0xFFFFFFFEu, file);
    // Closing flushes the buffered bytes, so the read that follows sees all ten: 4 + 2 + 4.
    std::fclose(file);
    EXPECT_EQ(ReadFileBytes(path), std::string("\x78\x56\x34\x12\xEF\xBE\xFE\xFF\xFF\xFF", 10))
        << "integers were not written lowest byte first";
    file = OpenFileWide(Utf8ToWide(path).c_str(), L"rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadLE32(file), 0x12345678);
    // The 16-bit value comes back as 48879 and is not sign-extended, which would give -16657.
    EXPECT_EQ(ReadLE16(file), 0xBEEF);
    EXPECT_EQ(ReadLE32(file), -2);
    std::fclose(file);
    EXPECT_EQ(OpenFileWide(L"/no/such/folder/file", L"rb"), nullptr) << "a missing file opened";
}

TEST(PluginWorkspace, StartsKorvoFromItsDesktopEntryWithThePathAsOneArgument) {
    // An entry left by an earlier test would make the refusal below pass or fail by accident, so
    // it is removed first.
    RemoveFakeKorvo();
    EXPECT_FALSE(OpenInMainApplication(L"/tmp/a.wav")) << "opening succeeded without Korvo's desktop entry";
    InstallFakeKorvo();
    // Every awkward character here would change the path if a shell read it: spaces would split
    // it, $HOME would expand, the semicolon would end the command and the quotes would vanish.
    const std::wstring path = L"/tmp/[From FepLink] it's \"odd\" $HOME; #00000001.wav";
    ASSERT_TRUE(OpenInMainApplication(path.c_str())) << "Korvo was not started from its desktop entry";
    const std::vector<std::string> opened = PathsOpenedInKorvo(1);
    ASSERT_EQ(opened.size(), 1u) << "Korvo did not record the file it was started on";
    EXPECT_EQ(opened[0], WideToUtf8(path)) << "the path did not reach Korvo whole as one argument";
    RemoveFakeKorvo();
}

TEST(PluginWorkspace, NamesTheHostFromItsDesktopEntryElseItsExecutable) {
    const RunningApplication plain = GetRunningApplication();
    EXPECT_EQ(plain.identifier, "feplink_tests") << "without an entry the executable's name is not used";
    EXPECT_EQ(plain.name, "feplink_tests");
    const std::string entry = FeplinkTestHome() + "/tmp/org.example.Station.desktop";
    {
        // The inner braces close the file, so its text is on disk before the application looks it
        // up.
        std::ofstream file(entry);
        file << "[Desktop Entry]\nName=Example Station\nExec=station %F\n";
    }
    ScopedEnv env("GIO_LAUNCHED_DESKTOP_FILE", entry.c_str());
    const RunningApplication launched = GetRunningApplication();
    // The identifier is the entry's file name without its .desktop ending, whereas the name comes
    // from the Name key inside.
    EXPECT_EQ(launched.identifier, "org.example.Station") << "the desktop-entry id is wrong";
    EXPECT_EQ(launched.name, "Example Station") << "the entry's Name is not used";
}

TEST(PluginFiles, DeleteFolderContentsKeepsItsGuards) {
    const std::string folder = FeplinkTestHome() + "/tmp/folder to clear";
    std::filesystem::create_directories(folder + "/sub");
    std::ofstream(folder + "/a.wav") << "x";
    std::ofstream(folder + "/sub/b.wav") << "y";
    struct Row {
        const char* name;
        const char* path;
    };
    // The relative path is long, so its length cannot be the reason for refusing it, and the short
    // one is absolute, so only its length can be.
    const Row refused[] = {{"empty", ""}, {"star", "*/tmp/some/longer/path"}, {"relative", "tmp/some/longer/path/x"},
                           {"short", "/tmp/short"}};
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(DeleteFolderContents(row.path)) << "a guarded path was accepted";
    }
    EXPECT_TRUE(DeleteFolderContents(folder.c_str())) << "the folder's contents were not removed";
    EXPECT_TRUE(std::filesystem::exists(folder)) << "the folder itself was removed";
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "something inside the folder was left";
}

TEST(PluginText, EscapesPathsForScriptsAndShells) {
    char out[256];
    ASSERT_TRUE(EscapePathForShell("/a b/c$d", out, sizeof out));
    EXPECT_STREQ(out, "/a\\ b/c\\$d") << "shell-special characters were not escaped";
    EXPECT_FALSE(EscapePathForShell("relative", out, sizeof out)) << "a relative path was escaped";
    ASSERT_TRUE(EscapePathForScript("Disk/a\"b c", out, sizeof out));
    // Two escapes are stacked. The shell step puts a backslash before the quote and the space,
    // then the script step escapes every backslash and quote again. In the result the quote has
    // three backslashes before it and the space has two.
    EXPECT_STREQ(out, "/volumes/Disk/a\\\\\\\"b\\\\ c") << "the script escape is wrong";
    // The path needs five bytes with its terminator, so a size of 3 must be refused.
    EXPECT_FALSE(EscapePathForShell("/abc", out, 3)) << "a too small buffer was filled";
}
