// Deleting, copying and emptying folder trees: a folder whose name holds characters a shell would
// act on is deleted alone, with its siblings untouched; the refusals hold; copying follows the
// recursive copy's rules; and there is no script component.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/shell_operations.h"
#include "platform/system_string.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the file is complete on return. The
// parent folder must already exist, because a stream does not create it.
void TouchFile(const fs::path& path) { std::ofstream(path) << "x"; }

// With the error code passed in, a folder that cannot be opened gives an empty set instead of an
// exception. A caller that expects emptiness therefore has to check separately that the folder is
// there.
std::set<std::string> NamesInFolder(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

int32_t DeleteTree(const fs::path& path) { return DeleteFolderTree(Utf8ToWide(path.string()).c_str()); }

class FolderTrees : public testing::Test {
protected:
    // The space in this name puts a character that splits shell words into each path built from
    // it, whatever the test's own folder is called.
    fs::path root = fs::path(TestHomeFolder()) / "folder trees";

    // Clears first as well as in TearDown, because a run that was cut short leaves its tree
    // behind.
    void SetUp() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
        fs::create_directories(root);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // A folder with a file and a subfolder inside.
    void MakeTree(const fs::path& folder) {
        // Creating the inner folder also creates the outer one, so this has to come before the two
        // files.
        fs::create_directories(folder / "inner");
        TouchFile(folder / "file.txt");
        TouchFile(folder / "inner" / "deep.txt");
    }
};

TEST_F(FolderTrees, NamesAShellWouldActOnAreDeletedAlone) {
    // Each name is deleted while decoys stand beside it: the names a shell would expand, split or
    // run (a glob, a command substitution, a second command after a newline, a cut name).
    const char* names[] = {"with space", "quote\"d", "single'quote", "*", "$(x)", "line\nbreak",
                           "semi;colon", "back\\slash", "-rf", "$HOME"};
    const char* decoys[] = {"with", "space", "x", "line", "break", "keep", "semi", "colon", "slash"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The decoys are built again for each name, so damage done by one deletion is reported
        // under that name only. No decoy shares a name with a folder being deleted, or the check
        // for survivors would fail.
        for (const char* decoy : decoys) {
            MakeTree(root / decoy);
        }
        MakeTree(root / name);
        EXPECT_EQ(DeleteTree(root / name), 0) << "the deletion should answer 0";
        EXPECT_FALSE(fs::exists(root / name)) << "the folder was not deleted";
        for (const char* decoy : decoys) {
            EXPECT_TRUE(fs::exists(root / decoy / "inner" / "deep.txt")) << "a sibling was touched: " << decoy;
        }
    }
    EXPECT_TRUE(fs::exists(TestHomeFolder())) << "the home folder was deleted";
}

TEST_F(FolderTrees, DeletionRefusesShortEmptyAndStarPaths) {
    // Both sides of the 12-unit limit, in the system's temporary folder (paths that short cannot lie
    // in the test's home): 11 units are refused, 12 are deleted.
    char eleven[] = "/tmp/XXXXXX";
    // mkdtemp replaces the six X characters in place, so the arrays must be writable and the
    // lengths stay at 11 and 12 units.
    char twelve[] = "/tmp/kXXXXXX";
    ASSERT_NE(mkdtemp(eleven), nullptr) << "the test could not make its short folder";
    ASSERT_NE(mkdtemp(twelve), nullptr) << "the test could not make its short folder";
    // DeleteFolderTree answers 0 for a refusal as well as for a deletion, so only the check that
    // the folder still exists tells the two apart.
    EXPECT_EQ(DeleteTree(eleven), 0) << "the refusal should answer 0";
    EXPECT_TRUE(fs::exists(eleven)) << "a path under 12 units must not be deleted";
    DeleteTree(twelve);
    EXPECT_FALSE(fs::exists(twelve)) << "a path of 12 units should be deleted";
    std::error_code ignored;
    // These folders lie outside root, so TearDown does not reach them.
    fs::remove_all(eleven, ignored);
    fs::remove_all(twelve, ignored);

    MakeTree(root / "starred");
    // The rest of the string is the full path of a real tree, so a deletion that dropped or
    // expanded the star would have something to remove, and the last check would notice.
    const std::u16string starred = u"*" + Utf8ToWide((root / "starred").string());
    EXPECT_EQ(DeleteFolderTree(starred.c_str()), 0) << "the refusal should answer 0";
    EXPECT_EQ(DeleteFolderTree(nullptr), 0) << "a null path should be refused";
    EXPECT_EQ(DeleteFolderTree(u""), 0) << "an empty path should be refused";
    EXPECT_TRUE(fs::exists(root / "starred" / "file.txt")) << "a refused deletion removed something";
}

TEST_F(FolderTrees, DeletionRemovesLinksNotWhatTheyPointTo) {
    MakeTree(root / "target");
    fs::create_directories(root / "holder");
    // The link leads to a folder outside the one being deleted. Following it would empty target,
    // while removing it as an entry leaves target whole.
    fs::create_directory_symlink(root / "target", root / "holder" / "link");
    DeleteTree(root / "holder");
    EXPECT_FALSE(fs::exists(root / "holder")) << "the folder holding the link was not deleted";
    EXPECT_TRUE(fs::exists(root / "target" / "inner" / "deep.txt")) << "the deletion followed a link";
}

TEST_F(FolderTrees, EmptyingKeepsTheFolderAndRemovesEverythingInside) {
    const fs::path folder = root / "undo folder $(x)";
    MakeTree(folder);
    // A shell's * does not match names that start with a dot, so this file would survive an
    // emptying done by pattern.
    TouchFile(folder / ".hidden");
    MakeTree(root / "sibling");
    EXPECT_EQ(DeleteFolderContents(Utf8ToWide(folder.string()).c_str()), 0) << "emptying should answer 0";
    EXPECT_TRUE(fs::is_directory(folder)) << "the emptied folder itself must stay";
    EXPECT_TRUE(NamesInFolder(folder).empty()) << "something was left inside the emptied folder";
    EXPECT_TRUE(fs::exists(root / "sibling" / "file.txt")) << "emptying touched a sibling";

    MakeTree(root / "a");
    // At 29 units this path passes the 20-unit limit, so being relative is the only reason left to
    // refuse it. The next path is the opposite case: absolute but too short.
    const std::u16string relative = u"folder trees/a/inner and more";
    EXPECT_EQ(DeleteFolderContents(relative.c_str()), 0) << "a relative path should be refused";
    const std::u16string shortPath = u"/tmp/short/path";  // 15 units
    EXPECT_EQ(DeleteFolderContents(shortPath.c_str()), 0) << "a path under 20 units should be refused";
    EXPECT_TRUE(fs::exists(root / "a" / "file.txt")) << "a refused emptying removed something";
}

TEST_F(FolderTrees, CopyFollowsTheRecursiveCopyRules) {
    MakeTree(root / "source pack");
    fs::create_directories(root / "existing");
    const std::u16string source = Utf8ToWide((root / "source pack").string());

    // The destination decides where the copy lands: an existing folder receives "source pack"
    // inside it, while a name that does not exist yet becomes the copy itself.
    EXPECT_EQ(CopyFolderTree(source.c_str(), Utf8ToWide((root / "existing").string()).c_str()), 1)
        << "copying into an existing folder failed";
    EXPECT_TRUE(fs::exists(root / "existing" / "source pack" / "inner" / "deep.txt"))
        << "a copy onto an existing folder should land inside it";

    EXPECT_EQ(CopyFolderTree(source.c_str(), Utf8ToWide((root / "new copy").string()).c_str()), 1)
        << "copying to a new folder failed";
    EXPECT_TRUE(fs::exists(root / "new copy" / "inner" / "deep.txt")) << "a copy to a new name should be that name";

    // The trailing slash changes the meaning of the source: the destination exists here too, yet
    // file.txt lands directly in it and not under "source pack".
    const std::u16string contents = source + u"/";
    fs::create_directories(root / "contents");
    EXPECT_EQ(CopyFolderTree(contents.c_str(), Utf8ToWide((root / "contents").string()).c_str()), 1)
        << "copying a folder's contents failed";
    EXPECT_TRUE(fs::exists(root / "contents" / "file.txt")) << "a source ending in / should copy its contents";

    EXPECT_EQ(CopyFolderTree(Utf8ToWide((root / "missing").string()).c_str(), source.c_str()), 0)
        << "copying a missing source should fail";
    // The destination lies inside the source, where a recursive copy could keep finding its own
    // output, so it has to be refused.
    EXPECT_EQ(CopyFolderTree(source.c_str(), (source + u"/inner").c_str()), 0)
        << "copying a folder into itself should fail";
    EXPECT_EQ(CopyFolderTree(nullptr, source.c_str()), 0) << "a null source should fail";
}

TEST(ScriptComponent, IsAbsent) {
    EXPECT_EQ(RunAppleScript("return 1", 8, nullptr), -50) << "there is no script component to run";
}

}  // namespace
