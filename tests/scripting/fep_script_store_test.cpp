// The store of installed FepScripts against a real FepScripts folder in the test home: folders with a
// run.py become scripts, their headers are read, the command-id limit holds; the name rules and
// version numbers; the runner's bookkeeping that needs no interpreter: scripts run by name record the
// scripts that required them, which stop with them (a cycle ends), and reserved shortcuts start
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/script_test_helpers.h"
#include "support/shown_messages.h"

namespace {

// Works on a real folder and the global installed list, both emptied for each test. No interpreter
// is started, so script states are set by hand where a test needs them.
class FepScriptStore : public testing::Test {
protected:
    void SetUp() override {
        previousBox_ = SetAlertAnswerProvider(AnswerOk);
        InitFolderGlobals();
        std::filesystem::remove_all(ScriptsFolder());
        std::filesystem::create_directories(ScriptsFolder());
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        ClearShownMessages();
    }
    void TearDown() override {
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        SetAlertAnswerProvider(previousBox_);
    }
    AlertAnswerProvider previousBox_ = nullptr;

    // Makes the script folder with that run.py text.
    static void WriteScript(const std::string& name, const std::string& run) {
        std::filesystem::create_directories(ScriptsFolder() / name);
        std::ofstream(ScriptsFolder() / name / "run.py", std::ios::binary) << run;
    }
    // Null when no installed script has the name, so a test must check the result before using it
    // as a script.
    static QDFepScript* Script(const char16_t* name) { return FindFepScriptByName(name); }
};

}  // namespace

TEST_F(FepScriptStore, FindsScriptFoldersAndForgetsRemovedOnes) {
    WriteScript("My Script", "def fepscript():\n    pass\n");
    std::filesystem::create_directories(ScriptsFolder() / "Notes only");
    std::ofstream(ScriptsFolder() / "Notes only" / "readme.txt") << "no script here";
    // 127 characters is a length the store refuses. The folder has a run.py, so nothing but its
    // name keeps it out.
    WriteScript(std::string(127, 'x'), "");
    WriteScript(".importing My Script", "");
    RescanFepScripts(true, nullptr, nullptr);
    ASSERT_NE(Script(u"My Script"), nullptr) << "a folder with run.py was not installed";
    EXPECT_EQ(Script(u"Notes only"), nullptr) << "a folder without run.py became a script";
    // With My Script found above, an empty next link means that it is the sole entry, which rules
    // out both odd folders in one check.
    EXPECT_EQ(InstalledFepScripts->next, nullptr) << "a folder name of 127 units or a hidden folder became a script";
    EXPECT_EQ(FindFepScriptIdByName(u"my script"), Script(u"My Script")->id) << "names are found ignoring case";

    const int32_t firstId = Script(u"My Script")->id;
    RescanFepScripts(true, nullptr, nullptr);
    EXPECT_EQ(Script(u"My Script")->id, firstId) << "a rescan gave a kept script a new id";
    std::filesystem::remove_all(ScriptsFolder() / "My Script");
    RescanFepScripts(true, nullptr, nullptr);
    EXPECT_EQ(InstalledFepScripts, nullptr) << "a removed folder stayed installed";
    WriteScript("My Script", "");
    RescanFepScripts(true, nullptr, nullptr);
    // Removing a script does not give its id back. A command id kept from before the removal
    // therefore cannot start the script that comes later, even under the same name.
    EXPECT_GT(Script(u"My Script")->id, firstId) << "an id was used twice";
}

TEST_F(FepScriptStore, ReadsTheRunHeader) {
    struct Case {
        const char* source;
        const char16_t* description;
        const char16_t* category;
        const char16_t* level;
        float version;
    };
    // The second header starts in the middle of a line, has CRLF ends, a lower-case key, a tab
    // before a value and a version with no colon that ends at the closing quotes. In the third, 40
    // digits are cut to 31 characters, and a key without a value gives an empty text. The last has
    // no triple quotes, so its Description line is ignored.
    const Case cases[] = {
        {"\"\"\"\nDescription: Makes chords\nCategory: Tools\nLevel: Beginner\nVersion: v1.2.3\n\"\"\"\n",
         u"Makes chords", u"Tools", u"Programming Level: Beginner", 1.2f},
        {"x = 1  \"\"\"Description: After the quotes\r\n  category:\t Lower case\r\nVersion 2.5\"\"\"\n",
         u"After the quotes", u"Lower case", u"", 2.5f},
        {"\"\"\"\nCategory: 0123456789012345678901234567890123456789\nDescription:\n\"\"\"\n", u"",
         u"0123456789012345678901234567890", u"", 0.0f},
        {"# no header here\nDescription: not read\n", u"", u"", u"", 0.0f},
    };
    for (const Case& entry : cases) {
        // Empties the list so that every case is read into a new entry, although they all use the
        // folder name "Header".
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        WriteScript("Header", entry.source);
        RescanFepScripts(true, nullptr, nullptr);
        const QDFepScript* script = Script(u"Header");
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->description, entry.description) << "header:\n" << entry.source;
        EXPECT_EQ(script->category, entry.category) << "header:\n" << entry.source;
        EXPECT_EQ(script->levelText, entry.level) << "header:\n" << entry.source;
        EXPECT_FLOAT_EQ(FepScriptVersionNumber(script->version), entry.version) << "header:\n" << entry.source;
    }
}

TEST_F(FepScriptStore, KeepsOnlyFreeShortcuts) {
    WriteScript("A First", "\"\"\"\nShortcut: Ctrl+Shift+F5\n\"\"\"\n");
    // A First is installed on its own before the others exist, so it already holds the shortcut
    // when B Second asks for the same one in another spelling.
    RescanFepScripts(true, nullptr, nullptr);
    WriteScript("B Second", "\"\"\"\nShortcut: ctrl shift f5\n\"\"\"\n");
    WriteScript("C Reserved", "\"\"\"\nShortcut: Cmd+S\n\"\"\"\n");
    WriteScript("D Shifted", "\"\"\"\nShortcut: Shift+2\n\"\"\"\n");
    RescanFepScripts(true, nullptr, nullptr);
    // The modifiers are bits: 2 for Ctrl or Command and 4 for Shift, together 6.
    EXPECT_EQ(Script(u"A First")->shortcut.modifiers, 6);
    EXPECT_EQ(Script(u"A First")->shortcut.key, 116) << "Ctrl+Shift+F5 was not stored";
    EXPECT_EQ(Script(u"B Second")->shortcut.key, 0) << "a second script took a shortcut already in use";
    EXPECT_EQ(Script(u"C Reserved")->shortcut.key, 0) << "a script took the application's Save shortcut";
    char16_t text[32];
    FepScriptShortcutText(Script(u"A First"), text);
    EXPECT_EQ(std::u16string(text), u"\u21E7\u2318F5");

    // The third argument changes the answer for a reserved combination: null when true, the
    // address of FepScriptShortcutTaken when false. A caller has to compare with that marker
    // before treating the result as a script.
    EXPECT_EQ(FepScriptForShortcut('s', 2, true, nullptr), nullptr) << "Command+S was given to a script";
    EXPECT_EQ(FepScriptForShortcut('S', 2, false, nullptr), &FepScriptShortcutTaken);
    // 116 is the key code of F5 and also the character code of "t", so the lookup must not fold it
    // to a letter.
    EXPECT_EQ(FepScriptForShortcut(116, 6, false, nullptr), Script(u"A First")) << "F5 was read as the letter T";
    EXPECT_EQ(FepScriptForShortcut('@', 4, false, nullptr), Script(u"D Shifted"))
        << "Shift+2 typed with Shift was not looked up as Shift+\"2\"";
}

TEST_F(FepScriptStore, StopsAddingAtTheLastCommandId) {
    WriteScript("First", "");
    WriteScript("Second", "");
    // Leaves room for one more id, the one whose command is kFepScriptLastCommand. The second
    // script has none left.
    FepScriptIdCounter = static_cast<uint32_t>(kFepScriptLastCommand - kFepScriptCommandBase);
    RescanFepScripts(true, nullptr, nullptr);
    int installed = 0;
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        ++installed;
        EXPECT_LE(kFepScriptCommandBase + script->id, kFepScriptLastCommand) << "a command id beyond 9998";
    }
    EXPECT_EQ(installed, 1) << "scripts were added beyond the last command id";
    // One message for the scan, not one for each script that was left out.
    ASSERT_EQ(ShownMessageCount(), 1u);
    EXPECT_EQ(WideToUtf8(LastShownMessage().substr(0, 31).c_str()), "Out of FepScript identifiers.\n\n");
    // The counter is global and TearDown does not reset it. Left at the limit, it would keep later
    // tests from installing scripts.
    FepScriptIdCounter = 1;
}

TEST(FepScriptNames, FollowTheNameRules) {
    struct Case {
        const char16_t* name;
        bool general;
        bool strict;
    };
    // The strict rule wants a lower-case start and no spaces, while the general one refuses just
    // characters such as the slash, question mark, percent sign and quotes. Both accept an empty
    // name, so a caller that needs one has to check for it separately.
    const Case cases[] = {
        {u"new_tool", true, true},    {u"New_tool", true, false}, {u"1tool", true, false},
        {u"new tool", true, false},   {u"a/b", false, false},     {u"what?", false, false},
        {u"50%", false, false},       {u"\"quoted\"", false, false}, {u"", true, true},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(IsValidFepScriptName(entry.name), entry.general) << WideToUtf8(entry.name);
        EXPECT_EQ(IsValidPythonFileName(entry.name), entry.strict) << WideToUtf8(entry.name);
    }
    EXPECT_FALSE(IsCustomFepScriptName(u"Sound Palette"));
    EXPECT_TRUE(IsCustomFepScriptName(u"My Tool"));
}

TEST(FepScriptNames, ReadVersionNumbers) {
    // Reading starts at the first digit and takes at most one decimal point: "v1.2.3" gives 1.2,
    // and ".5" gives 5 because the leading point is skipped. Text without digits gives 0, the same
    // as an empty version.
    const std::pair<const char16_t*, float> cases[] = {
        {u"v1.2.3", 1.2f}, {u"2", 2.0f}, {u"version 10.25 beta", 10.25f}, {u"none", 0.0f}, {u"", 0.0f}, {u".5", 5.0f},
    };
    for (const auto& [text, number] : cases) {
        EXPECT_FLOAT_EQ(FepScriptVersionNumber(text), number) << WideToUtf8(text);
    }
}

TEST_F(FepScriptStore, RequiringScriptsStopWithTheScriptTheyRan) {
    WriteScript("Helper", "");
    WriteScript("Caller", "");
    WriteScript("Other", "");
    RescanFepScripts(true, nullptr, nullptr);
    QDFepScript* helper = Script(u"Helper");
    QDFepScript* caller = Script(u"Caller");
    // Set directly, since the stop further down has a visible effect only on a script that is not
    // idle.
    caller->state = kFepScriptRunning;
    // The deferred start records the caller's id with Helper, and that record is what later stops
    // Caller along with it.
    ASSERT_TRUE(RunFepScriptByName(u"Helper", true, caller->id, false));
    EXPECT_EQ(helper->state, kFepScriptStartPending) << "a deferred start did more than mark the script";
    EXPECT_FALSE(RunFepScriptByName(u"Missing", true, -1, false));
    helper->state = kFepScriptRunning;
    StopFepScript(helper, false);
    EXPECT_EQ(caller->state, kFepScriptIdle) << "the script that required Helper kept running after Helper stopped";

    SCOPED_TRACE("a 33rd requiring script");
    // Ids 100 to 132 make 33 requirers for 32 places, so 132 is dropped and the last place holds
    // 100 + 31 = 131. It would hold 130 if Caller's id were still in front, so the stop above has
    // to have emptied the list.
    for (int32_t requirer = 100; requirer < 133; ++requirer) RunFepScriptByName(u"Helper", true, requirer, false);
    EXPECT_EQ(helper->dependantCount, kFepScriptDependantCapacity);
    EXPECT_EQ(helper->dependants[31], 131u) << "the requiring scripts were not kept in order";

    SCOPED_TRACE("a cycle of two");
    helper->dependantCount = 0;
    QDFepScript* other = Script(u"Other");
    helper->state = kFepScriptRunning;
    other->state = kFepScriptRunning;
    // Each script is entered as requiring the other. A stop that followed these links without
    // noticing a script it had already dealt with would never return.
    helper->dependants[helper->dependantCount++] = static_cast<uint32_t>(other->id);
    other->dependants[other->dependantCount++] = static_cast<uint32_t>(helper->id);
    StopFepScript(helper, false);
    EXPECT_EQ(helper->state, kFepScriptIdle);
    EXPECT_EQ(other->state, kFepScriptIdle) << "a script in a cycle of requirements kept running";
}
