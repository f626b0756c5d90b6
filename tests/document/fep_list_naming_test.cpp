// Starting and renaming the FepList: the 63-character limit of its name, a name that would leave the
// FepLists folder, the list emptied and its new file written, an existing file refused, and a rename of
// the file that fails changing nothing.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_document_info.h"
#include "fep_owned_track_fixture.h"
#include "platform/file_operations.h"
#include "document/feps/fep_naming.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"
#include "support/test_files.h"
#include "support/watched_changes.h"

namespace {

// Prompt answers, taken from the front. A non-empty reply is popped as it is used; an empty one
// stays at the front, so it keeps cancelling until the test assigns a new queue. A queue that has
// run out cancels too.
std::deque<std::u16string> replies;  // "" answers Cancel
std::vector<std::u16string> savedTo;

FepCutHooks ListHooks() {
    FepCutHooks hooks = InstalledHook(SetFepCutHooks);
    hooks.promptForText = [](const char16_t*, char16_t* text, uint32_t capacity) {
        if (replies.empty() || replies.front().empty()) return false;
        const std::u16string reply = replies.front();
        replies.pop_front();
        // copy returns how many characters it wrote, so the terminator lands right behind them,
        // and a reply longer than capacity - 1 is cut. The 64-character reply therefore reaches
        // the length check whole only if the caller's buffer holds at least 65.
        text[reply.copy(text, capacity - 1)] = 0;
        return true;
    };
    hooks.saveFepListAs = [](const char16_t* path) { savedTo.push_back(path); };
    hooks.saveFepList = [] { savedTo.push_back(u"(the list in use)"); };
    // Ignores the index and takes out entry 0 by shifting the rest down, which suits the one-entry
    // list of SetUp: the loop does not run and the count goes from 1 to 0. The list must not be
    // empty, as the unsigned count would wrap.
    hooks.removeFep = [](int32_t, bool) {
        for (uint32_t i = 0; i + 1 < FepListCount; ++i) FepListEntries[i] = FepListEntries[i + 1];
        --FepListCount;
    };
    return hooks;
}

class FepListNaming : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        replies.clear();
        savedTo.clear();
        statusSaves_.Clear();
        InstallShownMessageRecorder();
        ClearShownMessages();
        ASSERT_TRUE(MakeFepList(-1));
    }
    static std::u16string FileOf(const std::u16string& path) { return path.substr(path.rfind(u'/') + 1); }

    ScopedHook<FepCutHooks> hooks_{SetFepCutHooks, ListHooks()};
    WatchedChanges statusSaves_{DocumentChange::SessionStatusChanged};
};

TEST_F(FepListNaming, ANewListTakesANameOfAtMost63Characters) {
    // 64 characters is one too many, the second reply climbs out of the folder, and 63 is the
    // longest name allowed, so two messages come before the list is made.
    replies = {std::u16string(64, u'x'), u"a/../../b", std::u16string(63, u'y')};
    ASSERT_TRUE(FepListCreateNamed(nullptr)) << "a 63-character name was refused";
    const std::u16string message = u"Please enter a name between 1 and 63 characters long";
    EXPECT_EQ(ShownMessages(), (std::vector<std::u16string>(2, message)))
        << "the refused names did not each show the message";
    EXPECT_EQ(FepListCount, 0u) << "the old FepList was not emptied";
    ASSERT_EQ(savedTo.size(), 2u) << "the old list was not saved and the new one written";
    EXPECT_EQ(savedTo.front(), u"(the list in use)") << "the old list was not saved first";
    EXPECT_EQ(FileOf(savedTo.back()), std::u16string(63, u'y') + u".feplist") << "the new file is not the name";
    EXPECT_EQ(std::u16string(FepListPath), savedTo.back()) << "the new file is not the list in use";
    EXPECT_EQ(statusSaves_.Count(), 1u) << "the status file was not written";

    replies = {u""};
    EXPECT_FALSE(FepListCreateNamed(nullptr)) << "a cancelled prompt started a list";
}

TEST_F(FepListNaming, AnExistingFileIsRefusedAndAFailedRenameChangesNothing) {
    const std::string folder = FreshTestFolder("feplists");
    WriteRawFile(folder + "/Old.feplist", {1});
    // Widens byte by byte, which keeps the path right as long as the folder is plain ASCII.
    const std::u16string old = std::u16string(folder.begin(), folder.end()) + u"/Old.feplist";
    char16_t path[1024] = {};
    old.copy(path, old.size());
    EXPECT_FALSE(FepListCreateNamed(path)) << "an existing FepList file was started over";
    EXPECT_EQ(path[0], 0) << "the refused path was not emptied";

    old.copy(FepListPath, old.size());
    // copy writes no terminator. The zeroed local array above supplied one, but FepListPath may
    // still hold a longer path.
    FepListPath[old.size()] = 0;
    replies = {u"New"};
    ASSERT_TRUE(FepListRenameInteractive()) << "the FepList was not renamed";
    EXPECT_EQ(FileOf(FepListPath), u"New.feplist") << "the list does not use the new name";
    EXPECT_NE(FileExists(FepListPath), 0) << "the file was not renamed";

    const std::u16string before = FepListPath;
    // With its file gone the rename has nothing to move, so the failure comes from the file system
    // after the new name was accepted.
    DeleteFileChecked(FepListPath);
    replies = {u"Other"};
    EXPECT_FALSE(FepListRenameInteractive()) << "a failed rename reported success";
    EXPECT_EQ(std::u16string(FepListPath), before) << "a failed rename changed the list's file";
}

}  // namespace
