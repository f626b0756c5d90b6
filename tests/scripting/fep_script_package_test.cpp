// FepScript packages on disk: the writer's exact bytes (empty files, settings.json and subfolders
// left out), a byte-for-byte round trip, the built-in packages as the writer makes them from the
// tree's python/ folder; the import's checks in their order, answered by fixtures; crafted names,
// truncated packages and an import over an existing script that fails, none of which change the disk.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scripting/host/yes_no_question.h"
#include "scripting/host/alert_box.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/fep_script_package.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/script_test_helpers.h"
#include "support/shown_messages.h"
#include "support/test_files.h"

namespace {

// Each character becomes one 16-bit unit, low byte first with a zero high byte, and a zero unit
// ends the string, so "v1.5" takes 10 bytes. There is no length prefix. This holds for ASCII text
// alone: a UTF-8 sequence would be split into several wrong units.
std::vector<uint8_t> WideBytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (const char c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Low byte first, whatever the byte order of the machine: 0x01020304 gives 04 03 02 01.
std::vector<uint8_t> U32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

void Append(std::vector<uint8_t>* bytes, const std::vector<uint8_t>& more) { bytes->insert(bytes->end(), more.begin(), more.end()); }

// One file of a package. Its size is not a field because Package() takes it from the content.
struct Entry {
    std::string name;
    std::string content;
};

// A package as bytes: magic, format, API version, version, name, entries, end.
std::vector<uint8_t> Package(const std::string& magic, uint16_t format, float api, const std::string& version,
                             const std::string& name, const std::vector<Entry>& entries, bool ended = true) {
    // The magic is a terminated wide string like the version and the name, so a reader has to look
    // for its end rather than count bytes.
    std::vector<uint8_t> bytes = WideBytes(magic);
    bytes.push_back(static_cast<uint8_t>(format));
    bytes.push_back(static_cast<uint8_t>(format >> 8));
    // The float's bit pattern is copied as the machine stores it, unlike the integers here, which
    // are split by shifts. On a little-endian machine 2.0f becomes 00 00 00 40.
    uint8_t apiBytes[4];
    std::memcpy(apiBytes, &api, 4);
    bytes.insert(bytes.end(), apiBytes, apiBytes + 4);
    Append(&bytes, WideBytes(version));
    Append(&bytes, WideBytes(name));
    for (const Entry& entry : entries) {
        // The size stands before the name. An entry with empty content would therefore start with
        // the same four zero bytes as the end mark below, which is why the format cannot hold an
        // empty file.
        Append(&bytes, U32(static_cast<uint32_t>(entry.content.size())));
        Append(&bytes, WideBytes(entry.name));
        bytes.insert(bytes.end(), entry.content.begin(), entry.content.end());
    }
    // A zero size where the next entry would start ends the package. Passing false for ended
    // leaves it out, so the bytes stop right after the last entry.
    if (ended) Append(&bytes, U32(0));
    return bytes;
}

// The version sits in the docstring header, where the store reads it. It also makes the texts of
// two versions differ, so comparing run.py tells which one is on disk.
std::string RunWithVersion(const std::string& version) {
    return "\"\"\"\nVersion: " + version + "\n\"\"\"\ndef fepscript():\n    pass\n";
}

// Shared with PackageAnswer through globals because the provider is a plain function that receives
// nothing but the question. SetUp resets both, and the table of import checks sets them again for
// each case.
int32_t answer = kAnswerYes;
int32_t questions = 0;
int32_t PackageAnswer(const char16_t*) {
    ++questions;
    return answer;
}

// Gives each test an empty FepScripts folder, an empty installed list and a work folder for
// packages, and answers both kinds of box so that no test waits for a user.
class FepScriptPackage : public testing::Test {
protected:
    void SetUp() override {
        previousBox_ = SetAlertAnswerProvider(AnswerOk);
        InitFolderGlobals();
        std::filesystem::remove_all(ScriptsFolder());
        std::filesystem::create_directories(ScriptsFolder());
        // The installed list is global and outlives a test, so clearing the folder is not enough.
        // Merging an empty list removes the scripts an earlier test left in it.
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        // Comes after the folder and list are reset, so the message counts in the tests start from
        // zero.
        ClearShownMessages();
        previous_ = SetYesNoAnswerProvider(PackageAnswer);
        questions = 0;
        answer = kAnswerYes;
        work_ = FreshTestFolder("packages");
    }
    // The providers are global too. Leaving PackageAnswer in place would let it answer, and count,
    // questions raised by other tests in the same process.
    void TearDown() override {
        SetYesNoAnswerProvider(previous_);
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        SetAlertAnswerProvider(previousBox_);
    }
    AlertAnswerProvider previousBox_ = nullptr;

    // Binary mode keeps "\n" as one byte, which the byte comparisons need. The temporary stream
    // closes at the end of its statement, so the content is on disk before the next call reads it.
    static void WriteFile(const std::filesystem::path& path, const std::string& content) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    std::u16string PackagePath(const std::string& name) const { return Utf8ToWide(work_ + "/" + name); }
    // A file that does not exist reads as an empty string. The import checks use this: with
    // nothing installed, the expected text is empty as well.
    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    YesNoAnswerProvider previous_ = nullptr;
    std::string work_;
};

}  // namespace

TEST_F(FepScriptPackage, WritesTheExactBytesAndReadsThemBack) {
    const std::string run = RunWithVersion("v1.5");
    WriteFile(ScriptsFolder() / "Chords" / "run.py", run);
    // These three must not reach the package: the settings file, an empty file and a file in a
    // subfolder. The expected bytes below hold run.py alone.
    WriteFile(ScriptsFolder() / "Chords" / "settings.json", "{}");
    WriteFile(ScriptsFolder() / "Chords" / "empty.txt", "");
    WriteFile(ScriptsFolder() / "Chords" / "__pycache__" / "run.cpython-311.pyc", "compiled");
    // The export takes a script id, and the script gets one when the rescan puts its folder in the
    // installed list.
    RescanFepScripts(true, nullptr, nullptr);
    const std::u16string path = PackagePath("Chords.fepscript");
    ASSERT_TRUE(ExportFepScriptPackage(path.c_str(), FindFepScriptIdByName(u"Chords")));
    // The version field is expected to be "v1.5", the text from the header of run.py, and the name
    // is the folder's name.
    EXPECT_EQ(FileBytes(WideToUtf8(path.c_str())), Package("Quendal FepScript", 1, 2.0f, "v1.5", "Chords", {{"run.py", run}}))
        << "the package's bytes differ from the format";

    // Both the folder and the list entry go, so the import meets no installed script and no
    // version comparison can affect the result.
    std::filesystem::remove_all(ScriptsFolder() / "Chords");
    MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
    ASSERT_TRUE(ImportFepScriptPackage(path.c_str(), false));
    EXPECT_EQ(ReadText(ScriptsFolder() / "Chords" / "run.py"), run) << "run.py did not survive the round trip";
    // Looked up without another rescan, so the import itself has to have added the script to the
    // list.
    EXPECT_NE(FindFepScriptByName(u"Chords"), nullptr) << "an interactive import did not install the script";
    EXPECT_EQ(ShownMessageCount(), 0u) << WideToUtf8(LastShownMessage().c_str());
}

TEST_F(FepScriptPackage, TheBuiltInPackagesAreTheWritersOutput) {
    for (const char* name : {"Vexmoor", "Import VST Instrument"}) {
        SCOPED_TRACE(name);
        // Without the recursive option, copy takes the files directly in the folder and skips its
        // subfolders. The package is unaffected, since the writer leaves subfolders out anyway.
        std::filesystem::copy(std::filesystem::path(KORVO_SOURCE_DIR) / "python" / "FepScripts" / name,
                              ScriptsFolder() / name);
        RescanFepScripts(true, nullptr, nullptr);
        const std::u16string path = PackagePath(std::string(name) + ".fepscript");
        ASSERT_TRUE(ExportFepScriptPackage(path.c_str(), FindFepScriptIdByName(Utf8ToWide(name).c_str())));
        const std::string shipped =
            std::string(KORVO_SOURCE_DIR) + "/resources/Resources/FepScripts/" + name + ".fepscript";
        // After a change to a script under python/FepScripts its package under resources has to be
        // exported again, because a single differing byte fails here.
        EXPECT_EQ(FileBytes(WideToUtf8(path.c_str())), FileBytes(shipped))
            << "the shipped package is not what the writer makes from python/FepScripts/" << name;
    }
}

TEST_F(FepScriptPackage, ImportChecksInTheirOrder) {
    struct Case {
        const char* what;
        std::vector<uint8_t> package;
        const char* installedVersion;  // null: nothing installed
        // Takes effect only together with installedVersion, since the flag is set on the script
        // that the rescan has just installed.
        bool locked;
        bool silent;
        // Set even where no question is expected. In "1.2 over 1.0 without asking" it is No, so an
        // unexpected question would refuse the import as well as raise the count.
        int32_t answer;
        bool installed;
        int32_t questionsAsked;
        const char* message;  // the start of the message shown, or null for none
    };
    // The version in each run.py header agrees with the version field of the package that carries
    // it, so it does not matter to these cases which of the two the import compares.
    const std::vector<Entry> files = {{"run.py", RunWithVersion("v1.0")}};
    const std::vector<Entry> newer = {{"run.py", RunWithVersion("v1.2")}};
    // An interactive import may warn or ask and still go on, while a silent one refuses without a
    // message: API 2.5 is installed with a warning in the first mode and turned down in the
    // second. Silently, an equal version is refused too (1.0 over 1.0), and 1.2 over 1.0 is
    // accepted. A locked newer script ends the import before any question, so its Yes is never
    // used.
    const Case cases[] = {
        {"magic in other letter case", Package("QUENDAL fepscript", 1, 2.0f, "v1.0", "Tool", files), nullptr, false,
         false, kAnswerYes, true, 0, nullptr},
        {"a wrong magic", Package("Other", 1, 2.0f, "v1.0", "Tool", files), nullptr, false, false, kAnswerYes, false, 0,
         "'Tool.fepscript' is not recognized"},
        {"format 2", Package("Quendal FepScript", 2, 2.0f, "v1.0", "Tool", files), nullptr, false, false, kAnswerYes,
         false, 0, "This FepScript package was made by a newer version"},
        {"API 2.5 warns, then imports", Package("Quendal FepScript", 1, 2.5f, "v1.0", "Tool", files), nullptr, false,
         false, kAnswerYes, true, 0, "This FepScript was written for version 2.5"},
        {"API 2.5 silently", Package("Quendal FepScript", 1, 2.5f, "v1.0", "Tool", files), nullptr, false, true,
         kAnswerYes, false, 0, nullptr},
        {"1.0 over 1.2 answered No", Package("Quendal FepScript", 1, 2.0f, "v1.0", "Tool", files), "v1.2", false,
         false, kAnswerNo, false, 1, nullptr},
        {"1.0 over 1.2 answered Yes", Package("Quendal FepScript", 1, 2.0f, "v1.0", "Tool", files), "v1.2", false,
         false, kAnswerYes, true, 1, nullptr},
        {"1.2 over 1.0 without asking", Package("Quendal FepScript", 1, 2.0f, "v1.2", "Tool", newer), "v1.0", false,
         false, kAnswerNo, true, 0, nullptr},
        {"silently only newer", Package("Quendal FepScript", 1, 2.0f, "v1.0", "Tool", files), "v1.0", false, true,
         kAnswerYes, false, 0, nullptr},
        {"silently a newer one", Package("Quendal FepScript", 1, 2.0f, "v1.2", "Tool", newer), "v1.0", false, true,
         kAnswerYes, true, 0, nullptr},
        {"an older one over a locked script", Package("Quendal FepScript", 1, 2.0f, "v1.0", "Tool", files), "v1.2",
         true, false, kAnswerYes, false, 0, "A newer, locked version of 'Tool.fepscript'"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        // Each case installs under the same name, so the folder and the list entry of the case
        // before have to go first. Otherwise its version would decide the outcome of this one.
        std::filesystem::remove_all(ScriptsFolder() / "Tool");
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        // Stays empty when nothing is installed, which equals what ReadText gives for an absent
        // run.py. The comparisons at the end of the loop then work for both situations.
        const std::string installedRun = entry.installedVersion != nullptr ? RunWithVersion(entry.installedVersion) : "";
        if (entry.installedVersion != nullptr) {
            WriteFile(ScriptsFolder() / "Tool" / "run.py", installedRun);
            RescanFepScripts(true, nullptr, nullptr);
            // The lock is set on the entry in memory, so it has to follow the rescan that creates
            // the entry.
            if (entry.locked) FindFepScriptByName(u"Tool")->flags |= kFepScriptLocked;
        }
        ClearShownMessages();
        questions = 0;
        answer = entry.answer;
        WriteRawFile(work_ + "/Tool.fepscript", entry.package);
        const std::u16string path = PackagePath("Tool.fepscript");
        EXPECT_EQ(ImportFepScriptPackage(path.c_str(), entry.silent), entry.installed);
        EXPECT_EQ(questions, entry.questionsAsked) << "the user was asked a different number of times";
        if (entry.message == nullptr) {
            EXPECT_EQ(ShownMessageCount(), 0u) << WideToUtf8(LastShownMessage().c_str());
        } else {
            // Searching backwards from position 0 can match at the start alone, so this is a
            // prefix test. The rest of the message is left open.
            EXPECT_EQ(WideToUtf8(LastShownMessage().c_str()).rfind(entry.message, 0), 0u)
                << WideToUtf8(LastShownMessage().c_str());
        }
        const std::string now = ReadText(ScriptsFolder() / "Tool" / "run.py");
        if (!entry.installed) {
            EXPECT_EQ(now, installedRun) << "a refused import changed the installed script";
        } else {
            // Where nothing was installed before, this means that run.py now exists and is not
            // empty.
            EXPECT_NE(now, installedRun) << "an accepted import left the old script";
        }
    }
}

TEST_F(FepScriptPackage, CraftedAndDamagedPackagesChangeNothing) {
    // Older than the v2.0 the packages below carry, so their version gives no reason to refuse
    // them or to ask. What is left to stop them is the bad name or the damage.
    const std::string installedRun = RunWithVersion("v1.0");
    WriteFile(ScriptsFolder() / "Tool" / "run.py", installedRun);
    const std::vector<Entry> files = {{"run.py", RunWithVersion("v2.0")}};
    // The first entry is whole, and the second announces 6 bytes but keeps 3 ("x =") after the
    // cut. An import that wrote each file as it read it would have replaced run.py before noticing
    // the end.
    std::vector<uint8_t> truncated = Package("Quendal FepScript", 1, 2.0f, "v2.0", "Tool",
                                             {{"run.py", RunWithVersion("v2.0")}, {"more.py", "x = 1\n"}}, false);
    truncated.resize(truncated.size() - 3);
    struct Case {
        const char* what;
        std::vector<uint8_t> package;
    };
    // Slash and backslash are both tried because a backslash is an ordinary file name character on
    // POSIX systems and a separator on Windows. The contents are not empty, since a zero size
    // would read as the end mark. In the subfolder case a valid run.py comes first, so the bad
    // second entry has to undo or prevent the whole import.
    const Case cases[] = {
        {"a name leading out of the folder", Package("Quendal FepScript", 1, 2.0f, "v2.0", "..", files)},
        {"a name with a slash", Package("Quendal FepScript", 1, 2.0f, "v2.0", "../Outside", files)},
        {"an empty name", Package("Quendal FepScript", 1, 2.0f, "v2.0", "", files)},
        {"an entry leading out", Package("Quendal FepScript", 1, 2.0f, "v2.0", "Tool", {{"../../escaped.py", "x"}})},
        {"an entry named dot-dot", Package("Quendal FepScript", 1, 2.0f, "v2.0", "Tool", {{"..", "x"}})},
        {"an entry leading out with a backslash",
         Package("Quendal FepScript", 1, 2.0f, "v2.0", "Tool", {{"..\\escaped.py", "x"}})},
        {"an entry in a subfolder named with a backslash",
         Package("Quendal FepScript", 1, 2.0f, "v2.0", "Tool", {{"run.py", "x = 1\n"}, {"lib\\run.py", "x"}})},
        {"a name with a backslash", Package("Quendal FepScript", 1, 2.0f, "v2.0", "..\\Outside", files)},
        {"a truncated package", truncated},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        ClearShownMessages();
        WriteRawFile(work_ + "/Tool.fepscript", entry.package);
        const std::u16string path = PackagePath("Tool.fepscript");
        EXPECT_FALSE(ImportFepScriptPackage(path.c_str(), false));
        EXPECT_EQ(ShownMessageCount(), 1u) << "the refusal was not reported once";
        EXPECT_EQ(ReadText(ScriptsFolder() / "Tool" / "run.py"), installedRun) << "the installed script changed";
        // Listing the whole folder also catches a temporary folder left behind by a refused
        // import. With one expected name, the unspecified order of the iterator does not matter.
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(ScriptsFolder())) names.push_back(item.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"Tool"}) << "the import left something in the FepScripts folder";
        // From FepScripts/Tool, "../../escaped.py" leads to the parent of the FepScripts folder,
        // and from FepScripts itself "../Outside" leads to the same place.
        EXPECT_FALSE(std::filesystem::exists(ScriptsFolder().parent_path() / "escaped.py"));
        EXPECT_FALSE(std::filesystem::exists(ScriptsFolder().parent_path() / "Outside"));
    }
}
