// The FepScript editor's tree of scripts and its commands on a temporary FepScripts folder: folders
// sorted ignoring case with their marks, files without sub-folders, the context menus, and the rename,
// delete and add-file rules with their refusals, questions and crafted names. Prompts and questions
// are answered by fixtures; under the test display the treeview shows the rows and posts the context
// menu, and a row's selection told after the editor closed opens nothing.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scripting/host/tk_dialogs.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/yes_no_question.h"
#include "gui/toolkit/progress_overlay.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_tree.h"
#include "scripting/editor/script_editor_window.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/script_test_helpers.h"
#include "support/shown_messages.h"

namespace {

void WriteTreeFile(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // rescan looks for them. An existing file is truncated, not appended to.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Binary mode keeps carriage returns as they are, which the byte-exact comparison of an added file
// needs. A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadTreeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The editor keeps document paths as UTF-16, so expected paths are converted before they are
// compared with them.
std::u16string WidePath(const std::filesystem::path& path) { return Utf8ToWide(path.string()); }

// The prompt's answers, in order; an empty queue cancels. Each prompt's message and default are kept.
std::deque<std::u16string> PromptAnswers;
std::vector<std::u16string> PromptMessages;
std::vector<std::u16string> PromptDefaults;
// Stands in for the text prompt. The buffer goes both ways: on entry it holds the proposed
// default, on a true return the answer. A false return means cancelled.
bool AnswerPrompt(const char16_t* message, char16_t* text, uint32_t capacity, const char16_t*, void (*)()) {
    PromptMessages.push_back(message);
    // Copied before the answer is written, because the answer overwrites the default in the same
    // buffer.
    PromptDefaults.push_back(text);
    // Cancelling returns before the buffer is touched, so it still holds the default and the
    // caller has to go by the result.
    if (PromptAnswers.empty()) return false;
    const std::u16string answer = PromptAnswers.front();
    PromptAnswers.pop_front();
    // The capacity counts the terminator and must be at least 1: with a capacity of 64, up to 63
    // characters are copied and the zero goes to index 63 at the latest. A longer answer is cut.
    const size_t count = std::min<size_t>(answer.size(), capacity - 1);
    answer.copy(text, count);
    text[count] = u'\0';
    return true;
}

// Given to each yes/no question until a test changes it, so a test that wants No must set it
// before the command.
int32_t TreeAnswer = kAnswerYes;
std::u16string LastTreeQuestion;
// Keeps the latest question only. Whoever wants to prove that nothing was asked must clear
// LastTreeQuestion before the command.
int32_t AnswerTreeQuestion(const char16_t* text) {
    LastTreeQuestion = text;
    return TreeAnswer;
}

// An item with an empty title is a separator and comes out as "-", so the expected lists show the
// menu's grouping as well as its wording.
std::vector<std::u16string> Titles(const std::vector<FepScriptTreeMenuItem>& items) {
    std::vector<std::u16string> titles;
    for (const FepScriptTreeMenuItem& item : items) titles.push_back(item.title.empty() ? u"-" : item.title);
    return titles;
}

// Gives each test the same three scripts: beta with four files and a sub-folder, Alpha locked and
// gamma plain, with the editor open but no script chosen. The answer functions it replaces are
// global, so the previous ones are kept and put back afterwards.
class ScriptTree : public testing::Test {
protected:
    void SetUp() override {
        previousAlert_ = SetAlertAnswerProvider(AnswerOk);
        previousAnswer_ = SetYesNoAnswerProvider(AnswerTreeQuestion);
        previousPrompt_ = SetTextEntryAlert(AnswerPrompt);
        TreeAnswer = kAnswerYes;
        LastTreeQuestion.clear();
        PromptAnswers.clear();
        PromptMessages.clear();
        PromptDefaults.clear();
        InitFolderGlobals();
        // Under the test display the editor gets its window, so the treeview is tested too.
        if (std::getenv("DISPLAY") != nullptr && !Py_IsInitialized()) {
            // Python is started once per process and left running by this fixture. A failed
            // assertion here ends the set-up and skips the test body, but the tear-down still
            // runs.
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        // An editor left open by an earlier test is closed before its files are removed, and the
        // folder is emptied so that no stray script gets into the expected lists.
        CloseFepScriptEditor();
        std::filesystem::remove_all(ScriptsFolder());
        // Written out of alphabetical order on purpose of the sorting checks: the tree has to
        // bring them to Alpha, beta, gamma.
        for (const char* name : {"beta", "Alpha", "gamma"}) {
            std::filesystem::create_directories(ScriptsFolder() / name);
            WriteTreeFile(ScriptsFolder() / name / "run.py", "x = 1\n");
        }
        WriteTreeFile(Folder("beta") / "Helper.py", "y = 2\n");
        WriteTreeFile(Folder("beta") / "settings.json", "{}\n");
        WriteTreeFile(Folder("beta") / "run.py.backup", "x = 2\n");
        // A sub-folder that must not turn up in beta's list of files.
        std::filesystem::create_directories(Folder("beta") / "__pycache__");
        WriteTreeFile(Folder("Alpha") / "settings.json", "{}\n");
        // The rescan comes after all files are written. The tree lists what the scan found, so a
        // file written later stays unknown to it until the next rescan.
        RescanFepScripts(true, nullptr, nullptr);
        // Alpha stands for a built-in script.
        FindFepScriptByName(u"Alpha")->flags |= kFepScriptLocked;
        // The flag was set directly on the script's record, so the tree is told to refresh that
        // row; the expected names include the lock sign.
        FepScriptTreeUpdate(FindFepScriptByName(u"Alpha"));
        // Looked up only after the rescan, since the record does not exist before it.
        beta_ = FindFepScriptByName(u"beta");
        ASSERT_NE(beta_, nullptr) << "the script folder was not installed";
        ASSERT_TRUE(OpenFepScriptEditor(nullptr, nullptr, -1, -1, nullptr, false));
        // Messages shown during the set-up must not be taken for the answer to a test's first
        // command.
        ClearShownMessages();
    }
    void TearDown() override {
        // The editor goes first, while the scripts and files its documents refer to still exist.
        CloseFepScriptEditor();
        // The scripts go with the test: a later test's stand-in named like one of them would find its
        // folder (a script error would then open the file in the editor).
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        std::filesystem::remove_all(ScriptsFolder());
        // Put back in the reverse order of installing. Left in place, these functions would go on
        // answering the prompts of later tests.
        SetTextEntryAlert(previousPrompt_);
        SetYesNoAnswerProvider(previousAnswer_);
        SetAlertAnswerProvider(previousAlert_);
    }
    static std::filesystem::path Folder(const char* name) { return ScriptsFolder() / name; }
    // Builds the context menu of a row (a file row with fileName) and runs one tree command on it.
    static bool Command(const char16_t* script, const char16_t* fileName, int32_t id) {
        // The command has no row argument and takes the context the menu call left. A script name
        // that is not installed gives a null folder, which keeps the previous context, so a
        // misspelt name would run the command on the row used before.
        constructMenuForItem(FepScriptTreeFolderOf(FindFepScriptByName(script)), fileName);
        return FepScriptTreeCommand(id);
    }

    AlertAnswerProvider previousAlert_ = nullptr;
    YesNoAnswerProvider previousAnswer_ = nullptr;
    TextEntryAlertFunction previousPrompt_ = nullptr;
    // Points at the installed script's own record and is not owned here. A rename changes that
    // record in place, so the pointer stays usable after it.
    QDFepScript* beta_ = nullptr;
};

// Checks the names as the data source holds them, marks included. The lock sign is joined directly
// to the name, while the warning sign is followed by a space.
TEST_F(ScriptTree, ListsScriptsIgnoringCaseWithTheirMarksAndFilesWithoutSubFolders) {
    std::vector<std::u16string> names;
    for (const auto& folder : FepScriptTreeDataSource()->fepScripts) names.push_back(folder->name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"\U0001f512Alpha", u"beta", u"gamma"})) << "the folders are not in order or lack marks";
    // Four of beta's five entries are expected; __pycache__ is the one left out.
    EXPECT_EQ(FepScriptTreeFolderOf(beta_)->files,
              (std::vector<std::u16string>{u"Helper.py", u"run.py", u"run.py.backup", u"settings.json"}))
        << "the files are not listed in order, without sub-folders";
    MarkFepScriptError(beta_, true);
    EXPECT_EQ(FepScriptTreeFolderOf(beta_)->name, u"\u26a0 beta") << "a failed script lacks its warning sign";
    // Editing a file of the script takes the warning sign away.
    ASSERT_TRUE(OpenFepScriptEditor(beta_, nullptr, -1, -1, nullptr, false));
    // Typed into the view as a user would, because the warning sign goes away on an edit of the
    // text and not on merely opening the file.
    TextEditTypeText(FepScriptEditorController->scintillaView, "z");
    // Delivered by hand, as no event loop runs between these statements.
    TextEditDeliverUpdate(FepScriptEditorController->scintillaView);
    EXPECT_EQ(FepScriptTreeFolderOf(beta_)->name, u"beta") << "editing left the warning sign";
    // A file opens selected; a file the tree does not list is refused after opening.
    EXPECT_TRUE(SelectFepScriptFileInTree(beta_, u"Helper.py")) << "a listed file was not found";
    // Written without a rescan, so the file is on disk but missing from the tree's list.
    WriteTreeFile(Folder("beta") / "late.py", "\n");
    EXPECT_FALSE(OpenFepScriptEditor(beta_, WidePath(Folder("beta") / "late.py").c_str(), -1, -1, nullptr, false))
        << "a file the tree does not list was reported as opened";
}

TEST_F(ScriptTree, ContextMenusOfferTheRowsItems) {
    struct Row {
        const char16_t* script;
        const char16_t* fileName;  // null: the folder row
        std::vector<std::u16string> titles;
    };
    // A locked script offers the same items as an open one, apart from "Make Editable Copy...":
    // renaming and deleting are refused by the command, not hidden from the menu. A backup file
    // offers recovery in place of renaming.
    const std::vector<Row> rows = {
        {u"beta", nullptr,
         {u"Run 'beta'", u"-", u"Add Script File...", u"-", u"Make Copy...", u"Rename...", u"Delete...", u"-", u"Export...", u"-",
          u"Open in Finder"}},
        {u"Alpha", nullptr,
         {u"Run 'Alpha'", u"-", u"Add Script File...", u"-", u"Make Editable Copy...", u"Rename...", u"Delete...", u"-",
          u"Export...", u"-", u"Open in Finder"}},
        {u"beta", u"run.py.backup", {u"Recover Backup File", u"Delete"}},
        {u"beta", u"Helper.py", {u"Rename...", u"Delete"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.script) + " " + (row.fileName != nullptr ? WideToUtf8(row.fileName) : "folder"));
        QDFepScript* script = FindFepScriptByName(row.script);
        // Building the menu also sets the context, which the next two checks read.
        EXPECT_EQ(Titles(constructMenuForItem(FepScriptTreeFolderOf(script), row.fileName)), row.titles);
        EXPECT_EQ(FepScriptTreeContextScript, script) << "the context script was not set";
        // A folder row leaves the context file empty instead of giving it the folder's path; a
        // file row gives the full path.
        EXPECT_EQ(FepScriptTreeContextFile, row.fileName != nullptr ? WidePath(ScriptsFolder() / WideToUtf8(row.script) / WideToUtf8(row.fileName)) : u"")
            << "the context file was not set";
    }
    // The empty area has no items and keeps the context.
    EXPECT_TRUE(constructMenuForItem(nullptr, nullptr).empty());
    // Relies on beta's Helper.py being the last row of the table. Adding a row after it changes
    // the path expected here.
    EXPECT_EQ(FepScriptTreeContextFile, WidePath(Folder("beta") / "Helper.py")) << "the empty area changed the context";
    // The context still names a real file at this point, so the refusal can only come from the
    // number.
    EXPECT_FALSE(FepScriptTreeCommand(9)) << "a command outside 1..8 did something";
}

// The rows share one set of files and run in order. A row answering No must come before the row
// that deletes the same thing, or there would be nothing left to ask about.
TEST_F(ScriptTree, CommandsKeepTheirRulesForLockedScriptsMainFilesAndQuestions) {
    struct Row {
        const char* name;
        const char16_t* script;
        const char16_t* fileName;
        // The numbers used here are 2 to rename, 3 to delete and 6 to add a file.
        int32_t command;
        int32_t answer;
        bool done;
        // In each row either the message or the question is empty: a refusal is shown without
        // asking first, and a deletion that is allowed asks without a message.
        std::u16string message;   // shown, or empty
        std::u16string question;  // asked, or empty
        const char* gone;         // a path under the FepScripts folder that must be gone afterwards, or null
    };
    // Being locked protects Alpha's main file but not its settings.json, which goes after a Yes.
    // For Alpha's run.py the locked message wins over the main-file message. RUN.PY is refused
    // like run.py, so the main file is recognised whatever its case.
    const Row rows[] = {
        {"rename locked", u"Alpha", nullptr, 2, kAnswerYes, false,
         u"This FepScript is locked and cannot be renamed.\n\nTo create an editable copy, right-click its folder and choose Make "
         u"Editable Copy.",
         u"", nullptr},
        {"delete locked folder", u"Alpha", nullptr, 3, kAnswerYes, false, u"This FepScript is locked and cannot be deleted.", u"",
         nullptr},
        {"add to locked", u"Alpha", nullptr, 6, kAnswerYes, false,
         u"This FepScript is locked and cannot be amended.\n\nTo create an editable copy, right-click its folder and choose Make "
         u"Editable Copy.",
         u"", nullptr},
        {"delete locked main file", u"Alpha", u"run.py", 3, kAnswerYes, false,
         u"This file belongs to a locked FepScript and cannot be deleted.", u"", nullptr},
        {"delete locked settings, No", u"Alpha", u"settings.json", 3, kAnswerNo, false, u"",
         u"Are you sure you want to delete the file 'settings.json'?", nullptr},
        {"delete locked settings", u"Alpha", u"settings.json", 3, kAnswerYes, true, u"",
         u"Are you sure you want to delete the file 'settings.json'?", "Alpha/settings.json"},
        {"rename main file", u"beta", u"run.py", 2, kAnswerYes, false,
         u"This is the main FepScript file and cannot be renamed.\n\nTo rename the FepScript, right-click its folder and choose "
         u"Rename from there.",
         u"", nullptr},
        {"delete main file", u"beta", u"RUN.PY", 3, kAnswerYes, false,
         u"This is the main FepScript file and cannot be deleted.\n\nTo delete the FepScript, right-click its folder and choose "
         u"Delete from there.",
         u"", nullptr},
        {"delete a file", u"beta", u"run.py.backup", 3, kAnswerYes, true, u"",
         u"Are you sure you want to delete the file 'run.py.backup'?", "beta/run.py.backup"},
        {"delete a script, No", u"gamma", nullptr, 3, kAnswerNo, false, u"", u"Are you sure you want to delete FepScript 'gamma'?",
         nullptr},
        {"delete a script", u"gamma", nullptr, 3, kAnswerYes, true, u"", u"Are you sure you want to delete FepScript 'gamma'?",
         "gamma"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without clearing both, a row expecting an empty text would be compared with what the row
        // before it left behind.
        ClearShownMessages();
        LastTreeQuestion.clear();
        TreeAnswer = row.answer;
        // A rename or add that got as far as the prompt would also give false, since the empty
        // queue cancels it. The message check below is what tells a refusal from a cancelled
        // prompt.
        EXPECT_EQ(Command(row.script, row.fileName, row.command), row.done) << "the command's result is wrong";
        EXPECT_EQ(LastShownMessage(), row.message) << "the wrong message was shown";
        EXPECT_EQ(LastTreeQuestion, row.question) << "the wrong question was asked";
        if (row.gone != nullptr) {
            EXPECT_FALSE(std::filesystem::exists(ScriptsFolder() / row.gone)) << "the file was not deleted";
        }
    }
    EXPECT_TRUE(std::filesystem::exists(Folder("Alpha") / "run.py")) << "a locked script lost its main file";
    EXPECT_EQ(FindFepScriptByName(u"gamma"), nullptr) << "the deleted script is still installed";
    // The lookup gives null here, so this also holds the tree to accepting a null script and
    // answering null.
    EXPECT_EQ(FepScriptTreeFolderOf(FindFepScriptByName(u"gamma")), nullptr);
    // Three scripts were set up and gamma was deleted, which leaves Alpha and beta.
    EXPECT_EQ(FepScriptTreeDataSource()->fepScripts.size(), 2u) << "the deleted script is still in the tree";
}

TEST_F(ScriptTree, AnAddedFileTakesTheNextFreeDefaultNameAndItsCommentLines) {
    // The default names run script, script_2, script_3 and so on. With the first two taken, the
    // prompt has to propose script_3.
    WriteTreeFile(Folder("beta") / "script.py", "\n");
    WriteTreeFile(Folder("beta") / "script_2.py", "\n");
    RescanFepScripts(true, nullptr, nullptr);
    // Answered without an extension; the command adds ".py" itself.
    PromptAnswers = {u"script_3"};
    ASSERT_TRUE(Command(u"beta", nullptr, 6)) << "no file was added";
    // Stops the test here if there was no prompt, because the next lines index the first entry.
    ASSERT_EQ(PromptDefaults.size(), 1u);
    EXPECT_EQ(PromptDefaults[0], u"script_3") << "the prompt does not propose the next free name";
    EXPECT_EQ(PromptMessages[0], u"Name Script File (use lower case, and _ in place of space):");
    // Compared byte for byte, line endings included: the second and fourth comment lines end in an
    // extra line feed before the usual carriage return and line feed. The script's name and the
    // module name without ".py" are filled in.
    EXPECT_EQ(ReadTreeFile(Folder("beta") / "script_3.py"),
              "# script_3.py\r\n"
              "# Additional script file for FepScript 'beta'\n\r\n"
              "# To make visible to another file, add either of these lines near the top of it (without '#'):\r\n"
              "# from .script_3 import *\n\r\n"
              "# from . import script_3\r\n")
        << "the new file does not start with its five comment lines";
    // The path is copied into a string so that the characters are compared and not the addresses.
    EXPECT_EQ(std::u16string(CurrentScriptDocument()->path), WidePath(Folder("beta") / "script_3.py")) << "the new file was not opened";
    EXPECT_FALSE(FepScriptTreeCommandActive) << "the tree-command flag stayed raised";
    // With every default name taken the prompt starts empty, and an existing file is never replaced.
    for (int number = 3; number < 255; ++number) WriteTreeFile(Folder("beta") / ("script_" + std::to_string(number) + ".py"), "keep\n");
    // The first command's prompt is still recorded; without clearing, index 0 below would show the
    // old default.
    PromptMessages.clear();
    PromptDefaults.clear();
    PromptAnswers = {};
    EXPECT_FALSE(Command(u"beta", nullptr, 6)) << "a cancelled prompt added a file";
    // The prompt must still appear when no default name is free, only with nothing proposed.
    ASSERT_EQ(PromptDefaults.size(), 1u);
    EXPECT_EQ(PromptDefaults[0], u"") << "the prompt proposes a name in use";
}

// Three naming rules are at work, each with its own message: one for Python files, one for other
// files and one for script folders. Each row is a rename within beta and must leave it unchanged,
// since later rows need the same files.
TEST_F(ScriptTree, CraftedNamesAreRefusedAndNothingLeavesTheScriptsFolder) {
    const std::u16string badPython =
        u"Please enter a filename between 1 and 63 characters long, all lower case characters, numbers (as long as it does not begin "
        u"with one) and using _ in place of space.";
    const std::u16string badFile =
        u"Please enter a filename between 1 and 63 characters long without any of the following characters:\n\n\\ / ? % * : | \" < >";
    const std::u16string badName =
        u"Please enter a name between 1 and 63 characters long without any of the following characters:\n\n\\ / ? % * : | \" < >";
    struct Row {
        const char* name;
        const char16_t* fileName;  // null: the folder
        std::u16string answer;
        std::u16string message;
    };
    // Neither "." nor ".." contains a character from the listed ones, so both need a refusal of
    // their own. "run" clashes because the extension is added before the check, giving run.py, and
    // GAMMA clashes with gamma because case is ignored.
    const Row rows[] = {
        {"python file up a folder", u"Helper.py", u"../evil", badPython},
        {"other file up a folder", u"settings.json", u"../evil", badFile},
        {"other file named ..", u"settings.json", u"..", badFile},
        {"other file with a separator", u"settings.json", u"a/b", badFile},
        {"python file in use", u"Helper.py", u"run", u"That filename is already in use."},
        {"folder up a folder", nullptr, u"../evil", badName},
        {"folder named .", nullptr, u".", badName},
        {"folder in use", nullptr, u"GAMMA", u"That name is already in use."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        // One answer for each row. Should the command ask a second time, the empty queue cancels
        // it, so the loop cannot hang.
        PromptAnswers = {row.answer};
        EXPECT_FALSE(Command(u"beta", row.fileName, 2)) << "a crafted name was taken";
        EXPECT_EQ(LastShownMessage(), row.message) << "the refusal's message is wrong";
    }
    // Two places are checked because "../evil" leads to different ones: from the scripts folder it
    // reaches the parent, from beta's folder it reaches the scripts folder itself.
    EXPECT_FALSE(std::filesystem::exists(ScriptsFolder().parent_path() / "evil")) << "a name left the scripts folder";
    EXPECT_FALSE(std::filesystem::exists(ScriptsFolder() / "evil")) << "a name left the script's folder";
    EXPECT_EQ(ReadTreeFile(Folder("gamma") / "run.py"), "x = 1\n") << "a rename replaced another script";
    EXPECT_TRUE(std::filesystem::exists(Folder("beta") / "Helper.py")) << "a refused rename moved the file";
}

TEST_F(ScriptTree, ARenamedFolderTakesItsOpenDocumentsAlong) {
    ASSERT_TRUE(OpenFepScriptEditor(beta_, WidePath(Folder("beta") / "Helper.py").c_str(), -1, -1, nullptr, false));
    // A null file name opens the script's main file. As it is opened last, it is the current
    // document, which is why the title expected below names run.py.
    ASSERT_TRUE(OpenFepScriptEditor(beta_, nullptr, -1, -1, nullptr, false));
    PromptAnswers = {u"Delta"};
    // The menu action is chosen by name and, like the numbered commands, works on the context set
    // here.
    constructMenuForItem(FepScriptTreeFolderOf(beta_), nullptr);
    ASSERT_TRUE(FepScriptTreeMenuAction("renameFepScript:")) << "the folder was not renamed";
    EXPECT_TRUE(std::filesystem::exists(Folder("Delta") / "run.py")) << "the folder did not move";
    // Read through the pointer taken before the rename: the record is kept and given the new name,
    // not replaced by another one.
    EXPECT_EQ(std::u16string(beta_->name), u"Delta") << "the script kept its old name";
    EXPECT_EQ(FepScriptEditorTitle(), u"Delta/run.py - FepScript Editor") << "the title does not show the new name";
    std::vector<std::u16string> paths;
    // The list is walked in its own order, and the expected paths rely on that being the order of
    // opening, Helper.py before run.py.
    for (const FepScriptDocument* record = FepScriptDocumentList; record != nullptr; record = record->next) {
        // Matched by id and not by name, since the name has just changed while the id stays with
        // the script.
        if (record->scriptId == static_cast<uint32_t>(beta_->id)) paths.push_back(record->path);
    }
    EXPECT_EQ(paths, (std::vector<std::u16string>{WidePath(Folder("Delta") / "Helper.py"), WidePath(Folder("Delta") / "run.py")}))
        << "the open documents did not follow the folder";
    std::vector<std::u16string> names;
    for (const auto& folder : FepScriptTreeDataSource()->fepScripts) names.push_back(folder->name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"\U0001f512Alpha", u"Delta", u"gamma"})) << "the folders were not sorted again";
    // Renaming a file gives its open document the new path.
    PromptAnswers = {u"helper_two"};
    // The script is found under its new name, and the answer helper_two becomes helper_two.py.
    ASSERT_TRUE(Command(u"Delta", u"Helper.py", 2)) << "the file was not renamed";
    EXPECT_NE(ScriptDocumentOfPath(WidePath(Folder("Delta") / "helper_two.py").c_str()), nullptr) << "the document kept the old path";
}

// Opening a file selects its row, and Tk tells of the selection only once it is idle, which may come
// after the editor was closed: the closed editor must not open the file again.
TEST_F(ScriptTree, ASelectionToldAfterTheEditorClosedOpensNothing) {
    // Without a display the editor still opens, but its treeview name is empty, and no selection
    // event could arrive.
    if (FepScriptEditorController == nullptr || FepScriptEditorController->outlineView.empty()) {
        GTEST_SKIP() << "no editor window without the test display";
    }
    ASSERT_TRUE(OpenFepScriptEditor(beta_, nullptr, -1, -1, nullptr, false));
    CloseFepScriptEditor();
    // Tk's update handles the waiting events and idle work, so the selection left over from
    // opening is delivered now, with the editor already closed.
    TkEvaluate({"update"}, nullptr);
    EXPECT_EQ(FepScriptDocumentList, nullptr) << "the selection told after the close opened its file again";
}

TEST_F(ScriptTree, TheTreeViewShowsTheRowsAndPostsTheContextMenu) {
    if (FepScriptEditorController == nullptr || FepScriptEditorController->outlineView.empty()) {
        GTEST_SKIP() << "no editor window without the test display";
    }
    const std::string tree = FepScriptEditorController->outlineView;
    std::string answer;
    // An empty item name stands for the root of the treeview, so the answer lists the top-level
    // rows, which are the script folders.
    ASSERT_TRUE(TkEvaluate({"::korvo::fse::tree_children", tree, ""}, &answer));
    std::vector<std::string> texts;
    std::istringstream rows(answer);
    for (std::string row; rows >> row;) {
        std::string text;
        TkEvaluate({tree, "item", row, "-text"}, &text);
        texts.push_back(text);
    }
    // The row's text is the bare name: Alpha appears without the lock sign that the data source
    // puts before it.
    EXPECT_EQ(texts, (std::vector<std::string>{"Alpha", "beta", "gamma"})) << "the treeview does not show the scripts";
    ASSERT_TRUE(OpenFepScriptEditor(beta_, nullptr, -1, -1, nullptr, false));
    std::string selected;
    TkEvaluate({"::korvo::fse::tree_selection", tree}, &selected);
    TkEvaluate({tree, "item", selected, "-text"}, &answer);
    EXPECT_EQ(answer, "run.py") << "the opened file is not selected";
    // The rows must be laid out before their place is asked for, because a treeview gives an empty
    // box for a row that is not visible.
    TkEvaluate({"update"}, nullptr);
    // The context menu of the selected file row.
    std::string box;
    // The box comes back as x, y, width and height relative to the widget, joined with spaces so
    // that the first two can be read as numbers.
    TkEvaluate({"eval", "join [" + tree + " bbox " + selected + "] { }"}, &box);
    std::istringstream numbers(box);
    int32_t x = 0;
    int32_t y = 0;
    numbers >> x >> y;
    std::string left;
    std::string top;
    TkEvaluate({"winfo", "rootx", tree}, &left);
    TkEvaluate({"winfo", "rooty", tree}, &top);
    // The first pair picks the row in the widget's own coordinates, four pixels inside its corner;
    // the second pair is where the menu goes on the screen. With the tree at screen x 100 and the
    // row at x 20, the row is sought at 24 and the menu posted at 160.
    FepScriptTreeContextMenu(x + 4, y + 4, std::atoi(left.c_str()) + x + 40, std::atoi(top.c_str()) + y + 8);
    const std::string menu = FepScriptEditorController->window + ".context";
    TkEvaluate({menu, "cget", "-title"}, &answer);
    EXPECT_EQ(answer, "Context");
    std::vector<std::string> labels;
    for (int index = 0; index < 2; ++index) {
        TkEvaluate({menu, "entrycget", std::to_string(index), "-label"}, &answer);
        labels.push_back(answer);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Rename...", "Delete"})) << "the file row's menu is wrong";
    // Lets Tk map the menu's window before its state is asked for.
    TkEvaluate({"update"}, nullptr);
    TkEvaluate({"winfo", "ismapped", menu}, &answer);
    EXPECT_EQ(answer, "1") << "the context menu was not posted";
    // Unposted as a click elsewhere or Escape does, which also lets go of the grab the post took: left
    // held, it would take the button presses of later tests.
    TkEvaluate({"tk::MenuUnpost", menu}, nullptr);
}

}  // namespace
