// Renaming Feps and FepCuts through the prompt: the length limits and reserved characters come back
// with their message until a valid name or Cancel; a palette's name is stored between '#' and its
// project file follows; a rename of the file that fails changes nothing.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/activation/fep_activation.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_document_info.h"
#include "document/feps/fep_view_hooks.h"
#include "fep_owned_track_fixture.h"
#include "platform/file_operations.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"
#include "support/test_files.h"

namespace {

// The answers the prompt gives in turn; an empty optional answer is Cancel.
struct Answer {
    // False is Cancel, whatever text holds.
    bool ok;
    std::u16string text;
};
std::deque<Answer> answers;
std::vector<std::u16string> asked;  // the prompt's messages
std::u16string folder;               // where the fixture's project files lie
int32_t saves = 0;

bool Prompt(const char16_t* message, char16_t* text, uint32_t capacity) {
    asked.push_back(message);
    // A used-up queue cancels, so a rename that asks once more than expected ends instead of
    // asking forever.
    if (answers.empty()) return false;
    const Answer answer = answers.front();
    answers.pop_front();
    if (!answer.ok) return false;
    // Cut to what the buffer holds with its terminator. For the 128-character name to be seen as
    // too long, the caller must offer room for at least 129.
    const size_t n = std::min<size_t>(answer.text.size(), capacity - 1);
    answer.text.copy(text, n);
    text[n] = 0;
    return true;
}

FepCutHooks NamingHooks() {
    FepCutHooks hooks = InstalledHook(SetFepCutHooks);
    hooks.promptForText = Prompt;
    hooks.saveFepList = [] { ++saves; };
    return hooks;
}

// Sets nothing but the activation, which goes to the real FepActivate; whether a Fep is a palette
// is left to its name.
FepViewHooks PaletteTest() {
    FepViewHooks hooks = InstalledHook(SetFepViewHooks);
    hooks.activate = FepActivate;
    return hooks;
}

class FepRenaming : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        answers.clear();
        asked.clear();
        saves = 0;
        const std::string where = FreshTestFolder("renaming");
        folder = std::u16string(where.begin(), where.end()) + u"/";
        // MakeFepList below names the tracks by number, so the indexes are checked here: track 0
        // goes to the Fep and track 1 to its one FepCut.
        ASSERT_EQ(AddTrack(FixtureTrack{}), 0);
        ASSERT_EQ(AddTrack(FixtureTrack{}), 1);
        ASSERT_TRUE(MakeFepList(0, {1}));
        InstallShownMessageRecorder();
        ClearShownMessages();
    }
    // Names the Fep; its project file is the name with ".fep" in the test's folder.
    static void Name(const std::u16string& name) {
        // The terminator is written where copy stopped, so a short name given after a longer one,
        // such as Lost after New Song, leaves no tail behind.
        FepListEntries[0].name[name.copy(FepListEntries[0].name, kFepNameCapacity - 1)] = 0;
        const std::u16string path = folder + name + u".fep";
        FepListEntries[0].documentPath[path.copy(FepListEntries[0].documentPath, kFepPathCapacity - 1)] = 0;
    }
    static bool FileThere(const std::u16string& name) {
        const std::u16string path = folder + name;
        return FileExists(path.c_str()) != 0;
    }
    static void MakeFile(const std::u16string& name) {
        const std::u16string path = folder + name;
        WriteRawFile(std::string(path.begin(), path.end()), {1, 2, 3});
    }

    ScopedHook<FepCutHooks> hooks_{SetFepCutHooks, NamingHooks()};
    ScopedHook<FepViewHooks> view_{SetFepViewHooks, PaletteTest()};
};

TEST_F(FepRenaming, AFepCutNameOf127IsTakenAnd128AreRefused) {
    const std::u16string long128(128, u'a');
    const std::u16string long127(127, u'b');
    // 128 characters is one above the limit and '/' is reserved; both bring the prompt back, and
    // the 127-character name ends it. That makes three prompts and two messages.
    answers = {{true, long128}, {true, u"A/B"}, {true, long127}};
    // The cut argument counts from 0 here, so 0 is cuts[0], which owns track 1. FepActivate counts
    // from 1 and uses 0 for the Fep itself.
    ASSERT_TRUE(FepCutRenameInteractive(0, 0)) << "a valid FepCut name was refused";
    EXPECT_EQ(asked, (std::vector<std::u16string>(3, u"Enter Name:"))) << "the prompt did not come back twice";
    EXPECT_EQ(ShownMessageCount(), 2u) << "each refused name did not show its message";
    EXPECT_EQ(std::u16string(FepListEntries[0].cuts[0].name), long127) << "the FepCut did not take the name";
    EXPECT_EQ(std::u16string(DLTracks[1].name), long127) << "the FepCut's track did not take the name";
    EXPECT_EQ(saves, 1) << "the FepList was not saved";

    answers = {{false, u""}};
    EXPECT_FALSE(FepCutRenameInteractive(0, 0)) << "a cancelled rename reported success";
    EXPECT_EQ(std::u16string(FepListEntries[0].cuts[0].name), long127) << "a cancelled rename changed the name";
    // -1 stands for the current cut, and currentCut 0 means the Fep itself is shown, so there is
    // no FepCut to rename.
    FepListEntries[0].currentCut = 0;
    EXPECT_FALSE(FepCutRenameInteractive(0, -1)) << "the Fep itself was renamed as a FepCut";
}

TEST_F(FepRenaming, AFepAndItsFileTakeTheNameOnlyWhenTheFileCanBeRenamed) {
    Name(u"Song");
    MakeFile(u"Song.fep");
    // '#' marks palette names, so a plain Fep may not contain it; the second answer is taken.
    answers = {{true, u"New#Song"}, {true, u"New Song"}};
    ASSERT_TRUE(FepRenameInteractive(0)) << "a valid Fep name was refused";
    EXPECT_EQ(asked.front(), u"Name Fep:") << "the prompt asked for the wrong kind of name";
    EXPECT_EQ(ShownMessageCount(), 1u) << "the name with '#' was not refused";
    EXPECT_EQ(std::u16string(FepListEntries[0].name), u"New Song") << "the Fep did not take the name";
    EXPECT_TRUE(FileThere(u"New Song.fep")) << "the project file was not renamed";
    EXPECT_FALSE(FileThere(u"Song.fep")) << "the old project file is still there";
    EXPECT_EQ(std::u16string(DLTracks[0].name), u"New Song") << "the Fep's track did not take the name";

    // Its file gone, a rename fails and nothing changes.
    Name(u"Lost");
    // No Lost.fep was ever made, so renaming the file fails, and the name must stay as it was
    // because the stored path still goes with it.
    answers = {{true, u"Found"}};
    EXPECT_FALSE(FepRenameInteractive(0)) << "a failed file rename reported success";
    EXPECT_EQ(std::u16string(FepListEntries[0].name), u"Lost") << "a failed rename changed the name";
}

TEST_F(FepRenaming, APalettesNameIsStoredBetweenHashMarks) {
    Name(u"]Strings[");  // a palette by its name (FepListEntryIsPalette)
    MakeFile(u"]Strings[.fep");
    // The answer comes without marks: Brass is stored as #Brass#, the file becomes #Brass#.fep,
    // and FepDisplayName takes the marks off again.
    answers = {{true, u"Brass"}};
    ASSERT_TRUE(FepRenameInteractive(0));
    EXPECT_EQ(asked.front(), u"Name Palette:") << "a palette was asked for as a Fep";
    EXPECT_EQ(std::u16string(FepListEntries[0].name), u"#Brass#") << "the palette's name lost its marks";
    EXPECT_EQ(std::u16string(FepDisplayName(0)), u"Brass") << "the panel shows the marks";
    EXPECT_TRUE(FileThere(u"#Brass#.fep")) << "the palette's file does not follow its name";
}

}  // namespace
