// The FepScript editor's documents on the text layer: an error opens annotated at a line inside the
// text, files move in blocks of 131,072 bytes, a save keeps the old text in the backup until the new
// one is complete, backups written by the timer are recovered, outside changes reload as one undo
// step, a save never overwrites a file changed outside unasked, open paths are shown again with their
// undo and position, the shown document gives way when closed, the title and the Find menu titles
// follow the shown document, and styling the view again keeps one record of its document. A temporary
// FepScripts folder; questions are answered by a fixture. Runs with or without the editor's window.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scripting/host/alert_box.h"
#include "scripting/host/yes_no_question.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_text_aids.h"
#include "scripting/editor/fep_script_tree.h"
#include "scripting/editor/script_editor_window.h"
#include "scripting/editor/text_edit_layer.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/script_test_helpers.h"
#include "support/shown_messages.h"

namespace {

// The main file's text before any test touches it. It is 27 bytes long, and tests compare against
// it to tell the old text from a typed or outside change.
constexpr const char* kRunText = "def fepscript():\n\treturn 1\n";

// Replaces the file's whole content. The stream is a temporary, so it is flushed and closed before
// the function returns, and the editor can read the complete text straight afterwards.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, so a comparison with non-empty expected text
// also fails when the file is absent.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Returns the string by value. Callers that pass Wide(...).c_str() rely on the temporary living
// until the end of the full expression, so that pointer must not be kept in a variable.
std::u16string Wide(const std::filesystem::path& path) { return Utf8ToWide(path.string()); }

intptr_t SendToEditor(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0) {
    return SendScintilla(message, static_cast<uintptr_t>(wParam), lParam);
}

// Reads the bytes of the document the view shows at this moment, past the message interface. After
// a switch or reopening it therefore gives the other document's text.
std::string ShownText() { return FepScriptEditorController->scintillaView->document->bytes; }

// Types at the caret, which the tests expect at position 0 after a file is opened: typing "#
// one\n" and then "# two\n" yields both lines in that order before the old text. Read-only mode is
// lifted first so that the text can go in.
void TypeInto(const std::string& bytes) {
    SendToEditor(SCI_SETREADONLY, 0);
    TextEditTypeText(FepScriptEditorController->scintillaView, bytes);
    TextEditDeliverUpdate(FepScriptEditorController->scintillaView);
}

// The reply the next question gets. Tests change it before the call that may ask, and SetUp puts
// it back to yes.
int32_t Answer = kAnswerYes;
// The text of the latest question. Tests clear it before an action, so an empty string afterwards
// means that nothing was asked.
std::u16string LastQuestion;
int32_t AnswerQuestion(const char16_t* text) {
    LastQuestion = text;
    return Answer;
}

// Counts the insertions the view announces while it is installed, then passes each notification on.
int32_t Insertions = 0;
// The view's own handler while CountInsertions stands in for it. It must be stored before the
// counter is installed, because the counter calls it for each notification.
TextEditNotify PassedOn = nullptr;
// The modification type is a set of flags, so the insert flag is tested with a mask. Passing the
// notification on keeps the editor's own reaction to changes working during the count.
void CountInsertions(TextEditView* view, const TextEditNotification& notification) {
    if (notification.code == SCN_MODIFIED && (notification.modificationType & SC_MOD_INSERTTEXT) != 0) ++Insertions;
    PassedOn(view, notification);
}

class ScriptDocuments : public testing::Test {
protected:
    // The order matters. The answer providers go in first, so that later steps cannot wait for a
    // user; the editor is closed before its folder is deleted, which drops records left by an
    // earlier test; and the rescan must follow the file writes, or the script would not be found.
    // A failed assertion here makes the test body be skipped, while TearDown still runs.
    void SetUp() override {
        previousAlert_ = SetAlertAnswerProvider(AnswerOk);
        previousAnswer_ = SetYesNoAnswerProvider(AnswerQuestion);
        Answer = kAnswerYes;
        LastQuestion.clear();
        InitFolderGlobals();
        CloseFepScriptEditor();
        std::filesystem::remove_all(ScriptsFolder());
        std::filesystem::create_directories(ScriptsFolder() / "Demo");
        WriteFile(RunPath(), kRunText);
        WriteFile(ScriptsFolder() / "Demo" / "helper.py", "y = 2\n");
        RescanFepScripts(true, nullptr, nullptr);
        script_ = FindFepScriptByName(u"Demo");
        ASSERT_NE(script_, nullptr) << "the script folder was not installed";
        // Messages from the preparation are dropped, so a test sees those shown from the opening
        // of the editor onwards.
        ClearShownMessages();
        ASSERT_TRUE(OpenFepScriptEditor(script_, nullptr, -1, -1, nullptr, false)) << "the editor did not open the main file";
    }
    // The editor closes while the fixture's providers are still in place, so anything asked during
    // the close gets an answer. After that the earlier providers are restored for other tests in
    // the process.
    void TearDown() override {
        CloseFepScriptEditor();
        SetYesNoAnswerProvider(previousAnswer_);
        SetAlertAnswerProvider(previousAlert_);
    }
    // The script's main file, the one that opens when OpenFepScriptEditor gets a null path.
    static std::filesystem::path RunPath() { return ScriptsFolder() / "Demo" / "run.py"; }
    static std::filesystem::path HelperPath() { return ScriptsFolder() / "Demo" / "helper.py"; }

    AlertAnswerProvider previousAlert_ = nullptr;
    YesNoAnswerProvider previousAnswer_ = nullptr;
    // Looked up once in SetUp. Tests go on using the same pointer after a rescan as long as the
    // script's folder still exists.
    QDFepScript* script_ = nullptr;
};

TEST_F(ScriptDocuments, AnErrorIsAnnotatedAtALineInsideTheTextWithTheViewAboveIt) {
    std::string text;
    for (int line = 0; line < 200; ++line) text += (line > 0 ? "\nx = " : "x = ") + std::to_string(line);
    const std::filesystem::path path = ScriptsFolder() / "Demo" / "long.py";
    WriteFile(path, text);
    RescanFepScripts(true, nullptr, nullptr);
    // On the text layer alone the view may start at the last line; once an earlier test of the process
    // started Tk the editor has its window, and no line after the one that shows the text's end at the
    // bottom can be first.
    ASSERT_TRUE(OpenFepScriptEditor(script_, Wide(path).c_str(), -1, -1, nullptr, false));
    // Asks for the last line at the top and then reads back what the view allowed. The result is
    // the largest first line possible here, which the expected value of the last row depends on.
    SendToEditor(SCI_SETFIRSTVISIBLELINE, 199);
    RefreshFepScriptEditorView();
    const int32_t lastFirst = static_cast<int32_t>(SendToEditor(SCI_GETFIRSTVISIBLELINE));
    ASSERT_GT(lastFirst, 120) << "the view cannot scroll far enough for the test";
    struct Row {
        int32_t line;
        int32_t annotated;
        int32_t firstVisible;
    };
    // The file has 200 lines.
    const Row rows[] = {{0, 1, 0}, {1, 1, 0}, {6, 6, 3}, {9, 9, 6}, {120, 120, 117}, {999, 199, std::min(196, lastFirst)}};
    for (const Row& row : rows) {
        SCOPED_TRACE("error line " + std::to_string(row.line));
        // Closing the documents and clearing the flags removes the annotation and error mark of
        // the previous row, so the checks below see the work of this row's call.
        CloseScriptDocuments(script_, nullptr);
        script_->flags = 0;
        ASSERT_TRUE(OpenFepScriptEditor(script_, Wide(path).c_str(), row.line, 2, u"NameError", false));
        // Taken after the open, because that call puts another document into the view. The size is
        // asserted before begin() is dereferenced.
        const auto& annotations = FepScriptEditorController->scintillaView->document->annotations;
        ASSERT_EQ(annotations.size(), 1u) << "the error was not annotated once";
        EXPECT_EQ(annotations.begin()->first, row.annotated) << "the error is annotated under the wrong line";
        EXPECT_EQ(annotations.begin()->second.text, "NameError") << "the annotation does not show the error";
        EXPECT_EQ(SendToEditor(SCI_GETFIRSTVISIBLELINE), row.firstVisible) << "the view does not start three lines above the error";
        // The call passed column 2, so the marked place is the line's start plus 2. In a line such
        // as "x = 6" that is the equals sign.
        const intptr_t column = SendToEditor(SCI_POSITIONFROMLINE, row.annotated) + 2;
        EXPECT_NE(SendToEditor(SCI_INDICATORVALUEAT, 8, column), 0) << "the error's column is not marked";
        EXPECT_NE(script_->flags & kFepScriptErrorMark, 0) << "the script does not carry the error mark";
        EXPECT_EQ(FepScriptTreeFolderOf(script_)->name, u"\u26a0 Demo") << "the tree does not show the warning sign";
    }
}

TEST_F(ScriptDocuments, FilesAreReadAndWrittenWholeInBlocksOf131072Bytes) {
    // The sizes lie on and just past the block borders: 131,072 bytes fill one block, 131,073
    // leave one byte for a second, and 262,145 are two full blocks and one byte.
    struct Row {
        size_t bytes;
        int32_t blocks;
    };
    const Row rows[] = {{131072, 1}, {131073, 2}, {262145, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.bytes) + " bytes");
        const std::string name = "big_" + std::to_string(row.bytes) + ".py";
        std::string text(row.bytes, 'a');
        // Puts a line break at every 64th byte (indexes 63, 127 and so on), so the text consists
        // of short lines instead of one huge one.
        for (size_t at = 63; at < text.size(); at += 64) text[at] = '\n';
        WriteFile(ScriptsFolder() / "Demo" / name, text);
        RescanFepScripts(true, nullptr, nullptr);
        Insertions = 0;
        // The counter surrounds the opening only. The view's handler is put back before the result
        // is asserted, so a failed open does not leave the counter installed, and the later typing
        // is not counted.
        PassedOn = FepScriptEditorController->scintillaView->notify;
        FepScriptEditorController->scintillaView->notify = CountInsertions;
        const bool opened = OpenFepScriptEditor(script_, Wide(ScriptsFolder() / "Demo" / name).c_str(), -1, -1, nullptr, false);
        FepScriptEditorController->scintillaView->notify = PassedOn;
        ASSERT_TRUE(opened) << "the file did not open";
        EXPECT_EQ(Insertions, row.blocks) << "the file was not read in blocks of 131,072 bytes";
        EXPECT_EQ(ShownText(), text) << "the document does not hold the file's text";
        // One byte is added at the very end, which also takes the first row over the block border
        // on saving: 131,073 bytes now have to be written.
        SendToEditor(SCI_GOTOPOS, static_cast<intptr_t>(row.bytes));
        TypeInto("b");
        ASSERT_TRUE(SaveFepScriptDocument(CurrentScriptDocument(), false, true)) << "the save failed";
        EXPECT_EQ(ReadFile(ScriptsFolder() / "Demo" / name), text + "b") << "the saved file differs from the text";
    }
}

TEST_F(ScriptDocuments, ASaveKeepsTheOldTextInTheBackupUntilTheNewTextIsWritten) {
    // The backup's name is the full file name with ".backup" added, so run.py becomes
    // run.py.backup in the same folder.
    const std::filesystem::path backup = RunPath().string() + ".backup";
    // Without a backup: the save leaves the new text and no backup.
    TypeInto("# one\n");
    ASSERT_TRUE(SaveFepScriptDocuments(script_)) << "the script's documents were not saved";
    EXPECT_EQ(ReadFile(RunPath()), std::string("# one\n") + kRunText) << "the file does not hold the saved text";
    EXPECT_FALSE(std::filesystem::exists(backup)) << "the backup stayed after a save";
    EXPECT_EQ(CurrentScriptDocument()->flags & kScriptDocumentModified, 0) << "the saved document still counts as modified";
    // The timer backs the modified text up; the file keeps its text until the save, which ends the backup.
    TypeInto("# two\n");
    // The timer's function is called directly, so the test does not have to wait for it to fire.
    FepScriptBackupTimer();
    EXPECT_EQ(ReadFile(backup), std::string("# one\n# two\n") + kRunText) << "the timer did not back the modified text up";
    EXPECT_EQ(ReadFile(RunPath()), std::string("# one\n") + kRunText) << "the backup changed the file";
    ASSERT_TRUE(SaveFepScriptDocument(CurrentScriptDocument(), false, true));
    EXPECT_EQ(ReadFile(RunPath()), std::string("# one\n# two\n") + kRunText) << "the save with a backup lost the text";
    EXPECT_FALSE(std::filesystem::exists(backup)) << "the backup stayed after a save";
    // An unmodified document is not backed up.
    FepScriptBackupTimer();
    EXPECT_FALSE(std::filesystem::exists(backup)) << "an unmodified document was backed up";
}

// Limits the size of files this process writes, so a write fails part of the way through.
class FileSizeLimit {
public:
    // Lowers only the soft limit. The hard limit stays as it was, which lets the destructor raise
    // the soft one again without special rights.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored, the write returns an error that the code under test can handle.
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Leaving the scope restores both the limit and the signal handling. The limit holds for the
    // whole process, so an object of this class should live only around the write that is meant to
    // fail.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    // A copy would restore the same settings a second time, possibly while another object still
    // needs its limit.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

// Which file must hold the old text depends on the backup. If the timer has run, the backup has
// the new text and run.py is the only place with the old one, so run.py must stay untouched.
// Otherwise the old text must be found in the backup.
TEST_F(ScriptDocuments, ASaveThatFailsHalfwayLeavesTheOldTextWhole) {
    const std::filesystem::path backup = RunPath().string() + ".backup";
    struct Row {
        const char* name;
        bool backedUp;  // the timer wrote a backup before the save
    };
    for (const Row& row : {Row{"with a backup", true}, Row{"without a backup", false}}) {
        SCOPED_TRACE(row.name);
        // Both rows start alike: the unsaved text of the previous row is dropped, its backup is
        // deleted, and run.py gets its old content before it is opened again.
        CloseScriptDocuments(script_, nullptr);
        std::filesystem::remove(backup);
        WriteFile(RunPath(), kRunText);
        ASSERT_TRUE(OpenFepScriptEditor(script_, nullptr, -1, -1, nullptr, false));
        // With the 27 bytes of the old text this makes 200,028 bytes, about twice the limit set
        // below, so the write cannot finish. The old text alone fits easily and can still be
        // backed up.
        TypeInto(std::string(200000, '#') + "\n");
        if (row.backedUp) FepScriptBackupTimer();
        ClearShownMessages();
        bool saved = true;
        {
            // The inner block ends the limit right after the save, before the checks and the next
            // row's writes.
            const FileSizeLimit limit(100000);
            saved = SaveFepScriptDocument(CurrentScriptDocument(), false, true);
        }
        EXPECT_FALSE(saved) << "a failed write was reported as a save";
        EXPECT_EQ(LastShownMessage(), u"Could not save FepScript") << "the failed save was not reported";
        if (row.backedUp) {
            EXPECT_EQ(ReadFile(RunPath()), kRunText) << "the failed save damaged the file";
        } else {
            EXPECT_EQ(ReadFile(backup), kRunText) << "the old text did not survive in the backup";
        }
        EXPECT_NE(CurrentScriptDocument()->flags & kScriptDocumentModified, 0) << "the unsaved text counts as saved";
    }
}

// The refusal comes first and must leave file and backup as they are. The agreement must be the
// last row, because the checks after the loop look at the recovered file in the editor and at a
// backup that is already used up.
TEST_F(ScriptDocuments, ABackupIsRecoveredOverItsFileWhenTheUserAgrees) {
    const std::filesystem::path backup = RunPath().string() + ".backup";
    struct Row {
        int32_t answer;
        bool recovered;
    };
    for (const Row& row : {Row{kAnswerNo, false}, Row{kAnswerYes, true}}) {
        SCOPED_TRACE(row.recovered ? "Yes" : "No");
        WriteFile(backup, "# unsaved\n");
        RescanFepScripts(true, nullptr, nullptr);
        Answer = row.answer;
        LastQuestion.clear();
        EXPECT_EQ(RecoverFepScriptBackup(script_, Wide(backup).c_str()), row.recovered) << "the recovery's result is wrong";
        EXPECT_EQ(LastQuestion,
                  u"This is a backup of an unsaved 'run.py'.\n\nWould you like to recover it, replacing the existing file?")
            << "the recovery did not ask first";
        EXPECT_EQ(ReadFile(RunPath()), row.recovered ? "# unsaved\n" : kRunText) << "the file's text is wrong";
        EXPECT_EQ(std::filesystem::exists(backup), !row.recovered) << "the backup's presence is wrong";
    }
    EXPECT_EQ(ShownText(), "# unsaved\n") << "the recovered file was not opened";
    EXPECT_EQ(std::u16string(CurrentScriptDocument()->path), Wide(RunPath())) << "the recovered file is not the shown one";
    // The successful recovery removed the backup, so the same call now finds nothing to recover
    // and returns false.
    EXPECT_FALSE(RecoverFepScriptBackup(script_, Wide(backup).c_str())) << "a missing backup was recovered";
}

TEST_F(ScriptDocuments, AFileChangedOutsideIsReloadedAsOneUndoStep) {
    // A stored stamp unlike the file's own makes the change visible to the check, however soon the
    // write follows the opening.
    CurrentScriptDocument()->stamp = 20200101000000;
    WriteFile(RunPath(), "# changed outside\n");
    CheckScriptFilesChanged();
    EXPECT_EQ(ShownText(), "# changed outside\n") << "the changed file was not reloaded";
    EXPECT_EQ(CurrentScriptDocument()->flags & kScriptDocumentModified, 0) << "the reloaded text counts as modified";
    // A single undo must restore the complete former text. If the reload were recorded as a
    // deletion and an insertion in separate steps, this would show an empty document.
    SendToEditor(SCI_UNDO);
    EXPECT_EQ(ShownText(), kRunText) << "one undo did not bring the text before the reload back";
    // An unknown stored stamp reloads nothing.
    FepScriptDocument* record = CurrentScriptDocument();
    // Zero stands for an unknown stamp. The file and the shown text differ at this point, so only
    // the missing stamp can keep the reload from happening.
    record->stamp = 0;
    WriteFile(RunPath(), "# again\n");
    CheckScriptFilesChanged();
    EXPECT_EQ(ShownText(), kRunText) << "a file without a known stamp was reloaded";
}

// A run.py edited outside Korvo after the editor read it: the save before a run (or any save) never
// writes the editor's older text over it unasked.
TEST_F(ScriptDocuments, ASaveNeverOverwritesAFileChangedOutsideUnasked) {
    const std::string outside = "def fepscript():\n\treturn 'edited outside'\n";
    const std::u16string question =
        u"'run.py' was changed outside the FepScript editor.\n\nWould you like to replace it with the editor's "
        u"text? The changes made outside will be lost.";
    // The result is true when editor and file agree afterwards, even if the editor took the file's
    // text and wrote none of its own. It is false only in the row where the user refuses and the
    // two still differ.
    struct Row {
        const char* name;
        bool typed;            // the editor's text was changed too
        int32_t answer;        // the answer to the question, when asked
        bool asked;
        const char* fileAfter;  // nullptr: the outside text
        bool savedResult;
    };
    const Row rows[] = {
        {"the editor's text unchanged: the file's text is taken", false, kAnswerYes, false, nullptr, true},
        {"both changed, the user keeps the file", true, kAnswerNo, true, nullptr, false},
        {"both changed, the user replaces the file", true, kAnswerYes, true, "# mine\n", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CloseScriptDocuments(script_, nullptr);
        WriteFile(RunPath(), kRunText);
        ASSERT_TRUE(OpenFepScriptEditor(script_, nullptr, -1, -1, nullptr, false));
        if (row.typed) TypeInto("# mine\n");
        WriteFile(RunPath(), outside);
        Answer = row.answer;
        LastQuestion.clear();
        const bool saved = SaveFepScriptDocument(CurrentScriptDocument(), false, true);
        EXPECT_EQ(saved, row.savedResult) << "the save's result is wrong";
        EXPECT_EQ(LastQuestion, row.asked ? question : u"") << "the question was wrongly asked or not asked";
        // The typed line lands before the text the editor had read, so the replaced file holds "#
        // mine\n" followed by the original run.py text, with nothing of the outside version.
        const std::string expectedFile = row.fileAfter == nullptr ? outside : std::string(row.fileAfter) + kRunText;
        EXPECT_EQ(ReadFile(RunPath()), expectedFile) << "the file on disk is wrong";
        if (!row.typed) {
            EXPECT_EQ(ShownText(), outside) << "the unchanged document did not take the file's text";
            EXPECT_EQ(CurrentScriptDocument()->flags & kScriptDocumentModified, 0) << "the reloaded text counts as modified";
        } else if (!row.savedResult) {
            EXPECT_EQ(ShownText(), std::string("# mine\n") + kRunText) << "the editor's text was lost";
            EXPECT_NE(CurrentScriptDocument()->flags & kScriptDocumentModified, 0) << "the unsaved text counts as saved";
        }
        // Refusing to replace the file is the user's choice and not a failure, so no row may show
        // an error message.
        EXPECT_EQ(ShownMessageCount(), 0u) << "a message was shown";
        ClearShownMessages();
    }
    // After the save that replaced it, a further save of the editor's own file asks nothing.
    LastQuestion.clear();
    // This relies on the last row being the one that replaced the file: the editor must by then
    // know its own save as the file's current state.
    TypeInto("# more\n");
    EXPECT_TRUE(SaveFepScriptDocuments(script_));
    EXPECT_EQ(LastQuestion, u"") << "a save over the editor's own last save asked";
}

TEST_F(ScriptDocuments, AnOpenPathIsShownAgainWithItsUndoAndPosition) {
    TypeInto("# edit\n");
    // Position 3 lies inside the typed line, away from both the start of the text and the place
    // where typing left the caret, so a caret that was merely reset would be noticed.
    SendToEditor(SCI_GOTOPOS, 3);
    ASSERT_TRUE(OpenFepScriptEditor(script_, Wide(HelperPath()).c_str(), -1, -1, nullptr, false));
    EXPECT_EQ(ShownText(), "y = 2\n") << "the second file is not shown";
    ASSERT_TRUE(OpenFepScriptEditor(script_, Wide(RunPath()).c_str(), -1, -1, nullptr, false));
    EXPECT_EQ(ShownText(), std::string("# edit\n") + kRunText) << "opening the path again lost the edit";
    EXPECT_EQ(SendToEditor(SCI_GETCURRENTPOS), 3) << "the caret did not come back";
    EXPECT_NE(SendToEditor(SCI_CANUNDO), 0) << "the undo history was lost";
    int32_t records = 0;
    // The list holds records of all scripts and may hold an initial one, so only those with this
    // script's id count. Two are expected, run.py and helper.py, although run.py was opened twice.
    for (const FepScriptDocument* record = FepScriptDocumentList; record != nullptr; record = record->next) {
        if (record->scriptId == static_cast<uint32_t>(script_->id)) ++records;
    }
    EXPECT_EQ(records, 2) << "opening an open path made another document";
    // Switch toggles between the two.
    SwitchToLastScriptDocument();
    EXPECT_EQ(ShownText(), "y = 2\n") << "Switch did not show the other file";
    SwitchToLastScriptDocument();
    EXPECT_EQ(ShownText(), std::string("# edit\n") + kRunText) << "Switch did not come back";
}

TEST_F(ScriptDocuments, ClosingTheShownDocumentShowsTheInitialOneOrAnEmptyOne) {
    // After a close of the editor there is no initial record: an empty document takes the place.
    CloseFepScriptEditor();
    ASSERT_TRUE(OpenFepScriptEditor(script_, nullptr, -1, -1, nullptr, false));
    // A null path closes every document of the script, while a path, as used further down, closes
    // just that file.
    CloseScriptDocuments(script_, nullptr);
    EXPECT_EQ(CurrentScriptDocument(), nullptr) << "a record is shown after its script's documents closed";
    EXPECT_EQ(SendToEditor(SCI_GETLENGTH), 0) << "the closed text is still shown";
    EXPECT_NE(SendToEditor(SCI_GETREADONLY), 0) << "the empty document can be typed into";
    EXPECT_EQ(FepScriptEditorTitle(), u"FepScript Editor") << "the title still names a file";
    // With an initial record, it is shown again, read-only.
    FepScriptDocument* initial = AddInitialScriptDocument(reinterpret_cast<TextEditDocument*>(SendToEditor(SCI_GETDOCPOINTER)));
    ASSERT_TRUE(OpenFepScriptEditor(script_, nullptr, -1, -1, nullptr, false));
    CloseScriptDocuments(script_, Wide(RunPath()).c_str());
    EXPECT_EQ(CurrentScriptDocument(), initial) << "the initial document was not shown";
    EXPECT_NE(SendToEditor(SCI_GETREADONLY), 0) << "the initial document is not read-only";
    EXPECT_EQ(FepScriptEditorTitle(), u"FepScript Editor") << "the title still names a file";
}

// A controller made before the Tk root existed styles its view again once its window is built. The
// view's document must keep one record: a second one would be released twice when the editor closes.
TEST_F(ScriptDocuments, StylingTheViewAgainKeepsOneRecordOfItsDocument) {
    // The close must empty the list first; otherwise a record left over from SetUp could blur the
    // count below.
    CloseFepScriptEditor();
    ASSERT_EQ(FepScriptDocumentList, nullptr) << "the close left records";
    SetupEditorStyles();
    SetupEditorStyles();
    const auto* shown = reinterpret_cast<const TextEditDocument*>(SendToEditor(SCI_GETDOCPOINTER));
    int32_t records = 0;
    for (const FepScriptDocument* record = FepScriptDocumentList; record != nullptr; record = record->next) {
        // Records are matched by the document they point to, so a second record for the same
        // document is found whatever else it contains.
        if (record->sciDoc == shown) ++records;
    }
    EXPECT_EQ(records, 1) << "the view's document has more than one record";
}

// The star belongs to the script and not to the file: typing in helper.py also puts it on the
// title of run.py, which was not changed.
TEST_F(ScriptDocuments, TheTitleNamesTheScriptFileAndItsState) {
    ASSERT_TRUE(OpenFepScriptEditor(script_, Wide(HelperPath()).c_str(), -1, -1, nullptr, false));
    EXPECT_EQ(FepScriptEditorTitle(), u"Demo/helper.py - FepScript Editor");
    TypeInto("k");
    EXPECT_EQ(FepScriptEditorTitle(), u"Demo/helper.py* - FepScript Editor") << "the change is not shown";
    SwitchToLastScriptDocument();
    EXPECT_EQ(FepScriptEditorTitle(), u"Demo/run.py* - FepScript Editor") << "a change in another file of the script is not shown";
    // The state is set by hand, since the title depends on the field and no script has to run. It
    // goes back to idle before the folder is removed.
    script_->state = kFepScriptRunning;
    EXPECT_EQ(FepScriptEditorTitle(), u"Demo/run.py* (Running) - FepScript Editor") << "the running state is not shown";
    script_->state = kFepScriptIdle;
    // Once the rescan has dropped the script, its documents stay open, but the title has no script
    // name before the slash. The script pointer is not used from here on.
    std::filesystem::remove_all(ScriptsFolder() / "Demo");
    RescanFepScripts(true, nullptr, nullptr);
    EXPECT_EQ(FepScriptEditorTitle(), u"/run.py (FepScript not found) - FepScript Editor") << "a removed script is not shown as such";
    SwitchToLastScriptDocument();
    EXPECT_NE(SendToEditor(SCI_GETREADONLY), 0) << "a file of a removed script can be edited";
}

TEST_F(ScriptDocuments, FindMenuTitlesQuoteShortTextsOnly) {
    // The find text is global and may be left from an earlier test, which would enable Find Next
    // too early.
    FindText.clear();
    char16_t title[kEditorMenuTitleUnits];
    int32_t state = 0;
    FepScriptEditorMenuText(12, title, &state);
    EXPECT_EQ(std::u16string(title), u"Find Next");
    EXPECT_EQ(state, kEditorMenuDisabled) << "Find Next is enabled before a Find";
    CloseScriptDocuments(script_, nullptr);
    const std::string word20(20, 'w');
    // The first word is 21 characters long, positions 0 to 20, followed by a space. The second
    // starts at 22 and has 20 characters.
    WriteFile(RunPath(), word20 + "x " + word20 + "\n");
    ASSERT_TRUE(OpenFepScriptEditor(script_, nullptr, -1, -1, nullptr, false));
    // A text of 20 characters is still quoted in the title, while 21 give the general wording.
    // With start and end both at 22 nothing is selected, and the word at the caret is used
    // instead.
    struct Row {
        int32_t start;
        int32_t end;
        std::u16string find;
    };
    const Row rows[] = {
        {0, 20, u"Find '" + Utf8ToWide(word20) + u"'"},
        {0, 21, u"Find Text Under Cursor"},
        {22, 22, u"Find '" + Utf8ToWide(word20) + u"'"},
        {0, 1, u"Find 'w'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.start) + ".." + std::to_string(row.end));
        SendToEditor(SCI_SETSELECTIONSTART, row.start);
        SendToEditor(SCI_SETSELECTIONEND, row.end);
        FepScriptEditorMenuText(11, title, &state);
        EXPECT_EQ(std::u16string(title), row.find);
        EXPECT_NE(state, kEditorMenuDisabled) << "Find is disabled with a word or selection";
    }
    // The last row left the single "w" selected, and this search takes it as the find text, which
    // Find Next must then quote.
    FindInScript(true, 1, false);
    FepScriptEditorMenuText(12, title, &state);
    EXPECT_EQ(std::u16string(title), u"Find Next 'w'") << "Find Next does not quote the find text";
    EXPECT_NE(state, kEditorMenuDisabled) << "Find Next is disabled after a Find";
}

}  // namespace
