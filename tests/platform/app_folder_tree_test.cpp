// The application's folders under the test's temporary home: where each getter points, the tree that
// CreateAppFolders makes, a reset that empties the shared folder but keeps the crash marker of the
// running session, the one failure that is shown, the system folders, and folder enumeration.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/app_folder_tree.h"
#include "platform/folder_enumeration.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "support/shown_messages.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const char16_t* text) { return WideToUtf8(text); }

// The getters take no capacity, so the buffer must be kFolderPathCapacity units long. They must
// also terminate the text, since the conversion is given nothing but a pointer.
template <typename Getter>
std::string PathFrom(Getter getter, const char16_t* name) {
    char16_t path[kFolderPathCapacity];
    getter(path, name);
    return Utf8(path);
}

// Lists one level of a folder as bare names; the set makes the result independent of directory
// order. The iterator takes an error_code, so a missing or unreadable folder gives an empty set
// instead of an exception. An empty result therefore does not prove that the folder exists.
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The parent folder must exist already: a stream that cannot open reports nothing here, and the
// file would simply be absent.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

class AppFolders : public testing::Test {
protected:
    std::string home = TestHomeFolder();
    std::string dataHome = home + "/.local/share";
    std::string shared = dataHome + "/Quendal/Quendal Shared";
    std::string korvo = home + "/Documents/Korvo";

    void SetUp() override {
        InitFolderGlobals();
        std::error_code ignored;
        // Both trees are removed before each test, so whatever a test finds there was made by its
        // own calls. The error_code overload keeps a failed removal from throwing out of SetUp.
        fs::remove_all(dataHome + "/Quendal", ignored);
        fs::remove_all(korvo, ignored);
        // The setting is a global that outlives a test. Empty stands for no choice, which makes
        // GetFepsPath answer with the Feps folder under Documents; a path left by
        // ChosenFepsFolderIsHonoured would break the getter table.
        FepsFolderSetting[0] = u'\0';
    }
    void TearDown() override { FepsFolderSetting[0] = u'\0'; }
};

TEST_F(AppFolders, GettersPointIntoTheSharedAndDocumentFolders) {
    EXPECT_EQ(Utf8(BaseFolderPath), dataHome + "/Quendal") << "the base folder is in the wrong place";
    EXPECT_EQ(Utf8(BaseFolderPath2), dataHome + "/Quendal") << "the second base folder copy differs";
    // Null and empty names are different requests: null asks for the folder itself, while an empty
    // name is joined like any other and so leaves the separator at the end.
    EXPECT_EQ(PathFrom(GetSharedFolderPath, nullptr), shared) << "a null name must add no trailing /";
    EXPECT_EQ(PathFrom(GetSharedFolderPath, u""), shared + "/") << "an empty name should end in /";
    EXPECT_EQ(PathFrom(GetSharedFilePath, u"jobs"), shared + "/jobs") << "the shared file path is wrong";
    char16_t path[kFolderPathCapacity];
    GetBackupFilePath(path);
    EXPECT_EQ(Utf8(path), shared + "/_BackupFile_") << "the backup file path is wrong";
    GetProjectFilePath(path);
    EXPECT_EQ(Utf8(path), shared + "/Project.fep") << "the project file path is wrong";

    struct Row {
        const char* name;
        void (*getter)(char16_t*, const char16_t*);
        std::string folder;
    };
    const Row rows[] = {
        {"FepLists", GetFepListsPath, korvo + "/FepLists"},
        {"Feps", GetFepsPath, korvo + "/Feps"},
        {"Sound Palettes", GetSoundPalettesPath, korvo + "/Sound Palettes"},
        {"Loops", GetLoopsPath, korvo + "/Loops"},
        {"FepScripts", GetFepScriptsPath, korvo + "/FepScripts"},
        {"Devices", GetDevicesPath, shared + "/Devices"},
        {"FepWaves", GetFepWavesPath, shared + "/FepWaves"},
        {"FepCloud", GetFepCloudPath, shared + "/FepCloud"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PathFrom(row.getter, nullptr), row.folder) << "the folder is in the wrong place";
        EXPECT_EQ(PathFrom(row.getter, u"Song 1.fep"), row.folder + "/Song 1.fep") << "the name was not added";
    }
    // SetUp removed this folder and the test does not call CreateAppFolders, so a getter must have
    // made it.
    EXPECT_TRUE(fs::is_directory(korvo)) << "the document folder should be made when a getter needs it";
}

TEST_F(AppFolders, DocumentPathsAreCutAt510Units) {
    const std::u16string longName(700, u'n');
    char16_t path[kFolderPathCapacity];
    // The fill makes stray writes visible. With 510 units of text at indexes 0 to 509 the
    // terminator sits at 510, so index 511 must still hold the fill mark.
    for (char16_t& unit : path) {
        unit = u'#';
    }
    GetLoopsPath(path, longName.c_str());
    EXPECT_EQ(WideLength(path), 510u) << "a document path should be cut to 510 units";
    EXPECT_EQ(path[511], u'#') << "the cut path was written past its terminator";
}

TEST_F(AppFolders, ChosenFepsFolderIsHonoured) {
    WideCopy(FepsFolderSetting, kFepsFolderSettingCapacity, u"/srv/music/My Feps");
    EXPECT_EQ(PathFrom(GetFepsPath, nullptr), "/srv/music/My Feps") << "the chosen Feps folder was ignored";
    EXPECT_EQ(PathFrom(GetFepsPath, u"a.fep"), "/srv/music/My Feps/a.fep") << "the name was not added";
}

TEST_F(AppFolders, CreateAppFoldersMakesTheWholeTree) {
    CreateAppFolders(0);
    EXPECT_EQ(NamesIn(shared), (std::set<std::string>{"Saved", "FepWaves", "FepCloud", "Devices"}))
        << "the shared folder's subfolders are wrong";
    EXPECT_EQ(NamesIn(korvo),
              (std::set<std::string>{"Feps", "Stems", "Sound Palettes", "Loops", "FepLists", "FepScripts"}))
        << "the document folder's subfolders are wrong";
    struct stat info;
    ASSERT_EQ(stat((shared + "/Saved").c_str(), &info), 0) << "Saved was not made";
    // The mask drops the file type bits that stat puts in st_mode. The process umask can clear
    // permission bits at creation, so 022 leaves 0755 intact while 077 could reduce it to 0700.
    EXPECT_EQ(info.st_mode & 0777, 0755u) << "folders should be made with mode 0755";
}

TEST_F(AppFolders, ResetLeavesFourEmptySubfoldersAndTheCrashMarker) {
    CreateAppFolders(0);
    CrashCheckBegin();
    EXPECT_FALSE(CrashCheckFlag) << "a first run found a crash marker that was never made";
    ASSERT_TRUE(fs::exists(shared + "/crash_check.log")) << "the crash marker was not made";
    // The clutter gives the reset different cases: a loose file, a file in a kept subfolder,
    // nested folders that need a recursive delete, and a folder outside the tree whose name has a
    // space.
    Touch(shared + "/Quendal.status");
    Touch(shared + "/Saved/undo.dat");
    fs::create_directories(shared + "/FepWaves/a/b");
    Touch(shared + "/FepWaves/a/b/take.wav");
    fs::create_directories(shared + "/Old stuff");
    Touch(korvo + "/Feps/keep me.fep");

    CreateAppFolders(1);

    EXPECT_EQ(NamesIn(shared),
              (std::set<std::string>{"Saved", "FepWaves", "FepCloud", "Devices", "crash_check.log"}))
        << "a reset should leave the four subfolders and the crash marker of this run";
    // NamesIn also answers empty for a missing folder; the comparison above has already shown that
    // these four exist.
    for (const char* sub : {"Saved", "FepWaves", "FepCloud", "Devices"}) {
        SCOPED_TRACE(sub);
        EXPECT_TRUE(NamesIn(shared + "/" + sub).empty()) << "a subfolder was not emptied by the reset";
    }
    EXPECT_TRUE(fs::exists(korvo + "/Feps/keep me.fep")) << "a reset must not touch the user's documents";

    CrashCheckEnd();
    EXPECT_FALSE(fs::exists(shared + "/crash_check.log")) << "a clean exit should delete the marker";
}

TEST_F(AppFolders, CrashMarkerTellsTheNextRunItDidNotEndCleanly) {
    CreateAppFolders(0);
    CrashCheckBegin();
    EXPECT_FALSE(CrashCheckFlag) << "no marker was there before this run";
    CrashCheckBegin();  // the next start after a run that never reached CrashCheckEnd
    EXPECT_TRUE(CrashCheckFlag) << "the marker of an unclean run was not noticed";
    CrashCheckEnd();
    // No session is open here, as CrashCheckEnd has run. A reset during a session keeps the
    // marker, so this one checks the other case: nothing to keep, and none made.
    CreateAppFolders(1);
    EXPECT_FALSE(fs::exists(shared + "/crash_check.log")) << "a reset after a clean end must not make a marker";
    // The flag is still set from the second start, so this start has to clear it and not merely
    // leave it alone when no marker is found.
    CrashCheckBegin();
    EXPECT_FALSE(CrashCheckFlag) << "a clean exit left its marker behind";
    CrashCheckEnd();
}

TEST_F(AppFolders, FailureToMakeFepScriptsIsShown) {
    // A file where the document folder should be makes every document subfolder fail.
    const char* savedDocuments = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string documents = home + "/blocked-documents";
    fs::create_directories(documents);
    Touch(documents + "/Korvo");
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    ClearShownMessages();

    CreateAppFolders(0);

    setenv("XDG_DOCUMENTS_DIR", savedDocuments, 1);
    // The file named Korvo blocks all six document subfolders, yet one message is expected. ASSERT
    // also stops the test before LastShownMessage is read with nothing shown.
    ASSERT_EQ(ShownMessageCount(), 1u) << "only the FepScripts failure should be shown";
    EXPECT_EQ(LastShownMessage(), u"Cannot create the FepScripts directory (20)")
        << "the message should carry the system error number (ENOTDIR)";
    ClearShownMessages();
    fs::remove_all(documents);
}

class StandardFolders : public testing::Test {
protected:
    // Holds a copy of the value, since the pointer from getenv may not stay valid once setenv
    // changes the variable. TearDown puts it back even when an ASSERT has ended the test early.
    std::string saved;
    void SetUp() override { saved = std::getenv("XDG_DATA_HOME"); }
    void TearDown() override { setenv("XDG_DATA_HOME", saved.c_str(), 1); }
};

TEST_F(StandardFolders, FollowTheXdgVariables) {
    const std::string home = TestHomeFolder();
    char16_t path[kFolderPathCapacity];
    struct Row {
        const char* value;
        std::string expected;
    };
    // An absolute value loses its trailing separator, and a leading ~ becomes the home folder. A
    // relative or empty value counts as unset, so both fall back to .local/share under the home
    // folder.
    const Row rows[] = {
        {"/data/home/", "/data/home"},
        {"~/my data", home + "/my data"},
        {"relative/data", home + "/.local/share"},
        {"", home + "/.local/share"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        // The variable changes within one process, so the getters have to read it on each call; a
        // value cached from the first row would fail the second.
        setenv("XDG_DATA_HOME", row.value, 1);
        ASSERT_EQ(GetAppSupportFolder(path), 1) << "the data home should always be known";
        EXPECT_EQ(Utf8(path), row.expected) << "the data home was read wrongly";
        ASSERT_EQ(GetUserFontsFolder(path), 1) << "the fonts folder should always be known";
        EXPECT_EQ(Utf8(path), row.expected + "/fonts") << "the fonts folder was read wrongly";
    }
    ASSERT_EQ(GetDocumentsFolder(path), 1) << "the documents folder should be known";
    EXPECT_EQ(Utf8(path), home + "/Documents") << "the documents folder is wrong";
    ASSERT_EQ(GetDesktopFolder(path), 1) << "the desktop folder should be known";
    EXPECT_EQ(Utf8(path), home + "/Desktop") << "the desktop folder is wrong";
    ASSERT_EQ(GetLocalAppSupportFolder(path), 1) << "the local data folder should be known";
    EXPECT_EQ(Utf8(path), "/usr/local/share") << "the local data folder is wrong";
    ASSERT_EQ(GetLocalFrameworksFolder(path), 1) << "the local library folder should be known";
    EXPECT_EQ(Utf8(path), "/usr/local/lib") << "the local library folder is wrong";
    ASSERT_EQ(GetTempFolderPath(path), 1) << "the temporary folder should always be known";
    EXPECT_EQ(Utf8(path), home + "/tmp") << "the temporary folder should follow TMPDIR";

    WideCopy(path, kFolderPathCapacity, u"unchanged");
    EXPECT_EQ(GetStandardFolder(path, kDesktopFolder, kLocalFolderDomain), 0) << "there is no local desktop";
    EXPECT_EQ(std::u16string(path), u"unchanged") << "a folder that does not exist must leave dest alone";
}

TEST(ExecutableFolder, HoldsTheRunningProgram) {
    char16_t folder[kFolderPathCapacity];
    GetExecutableFolder(kFolderPathCapacity, folder);
    // Ties the test to a program file named platform_tests; renaming the test binary means
    // changing this name too.
    EXPECT_TRUE(fs::exists(Utf8(folder) + "/platform_tests")) << "the executable's folder is wrong";
    InitFolderGlobals();
    EXPECT_EQ(Utf8(AppFolderPath), Utf8(folder) + "/") << "AppFolderPath should end in /";
    EXPECT_EQ(std::string(AppFolderPath8), Utf8(folder) + "/") << "AppFolderPath8 differs from AppFolderPath";
    // The array has one unit more than the capacity passed below. With capacity 3, two units of
    // text and the terminator fill indexes 0 to 2, and index 3 must keep its mark.
    char16_t short4[4] = {u'#', u'#', u'#', u'#'};
    GetExecutableFolder(3, short4);
    EXPECT_EQ(WideLength(short4), 2u) << "the folder should be cut to capacity - 1";
    EXPECT_EQ(short4[3], u'#') << "the cut folder was written past its capacity";
}

TEST(FolderEnumeration, ReportsEachEntryOnceAndFoldersExactly) {
    const std::string folder = TestHomeFolder() + "/enumerated";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder + "/sub folder");
    Touch(folder + "/file \xC3\xA9.txt");
    fs::create_directory_symlink(folder + "/sub folder", folder + "/link");

    const std::u16string path = Utf8ToWide(folder);
    // The caller holds the enumeration state. A null handle starts an enumeration, the calls in
    // the loop carry it on, and the last one sets it back to null, which the later calls with the
    // same variable depend on.
    FolderReader* handle = nullptr;
    char16_t name[kFolderEntryNameCapacity];
    // Neither 0 nor 1, so a first call that leaves the flag unwritten cannot pass for a folder.
    uint8_t isFolder = 9;
    std::set<std::string> folders;
    std::set<std::string> others;
    int entries = 0;
    // The limit of 10 keeps a read that does not come to an end from hanging the test; three
    // entries are expected.
    while (ReadFolderEntry(path.c_str(), &handle, name, &isFolder) == 1 && entries < 10) {
        (isFolder == 1 ? folders : others).insert(Utf8(name));
        ++entries;
    }
    // Counted apart from the sets, which would swallow a repeated name.
    EXPECT_EQ(entries, 3) << "each entry should be reported once, without . and ..";
    EXPECT_EQ(folders, (std::set<std::string>{"sub folder"})) << "folders were reported wrongly";
    EXPECT_EQ(others, (std::set<std::string>{"file \xC3\xA9.txt", "link"}))
        << "a link to a folder must not count as a folder";
    EXPECT_EQ(handle, nullptr) << "the enumeration should be closed at its end";

    fs::remove_all(folder + "/sub folder");
    const std::u16string empty = Utf8ToWide(folder + "/sub folder");
    fs::create_directory(folder + "/sub folder");
    EXPECT_EQ(ReadFolderEntry(empty.c_str(), &handle, name, &isFolder), 0) << "an empty folder has no entries";
    EXPECT_EQ(ReadFolderEntry(u"/no/such/folder", &handle, name, &isFolder), 0) << "a missing folder gives 0";
    EXPECT_EQ(handle, nullptr) << "a folder that does not open must store no handle";
    fs::remove_all(folder);
}

}  // namespace
