// Undo All and Reset Selection on a Fep whose project file was edited after its untouched copy was
// made: the question decides, a FepCut being shown or a missing copy does nothing, a Yes brings the
// untouched notes back as a new document (new id, fresh undo history, no selected range), and a copy
// that cannot be made leaves the project file and the loaded document as they were.
#include <filesystem>
#include <functional>

#include "app/activation/fep_activation.h"
#include "app/file_command_services.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_view_hooks.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "platform/file_operations.h"
#include "storage/fep_list_entries.h"
#include "storage/project_open_fixture.h"
#include "storage/undo_store.h"
#include "storage/untouched_copy.h"
#include "app/commands/unedited_copy.h"
#include "support/scoped_hook.h"

namespace {

// Notes of the Fep as edited, and as its untouched copy holds them.
constexpr uint32_t kEditedNotes = 3;
// Differs from kEditedNotes so that the count LoadedNotes() returns tells which of the two
// documents is loaded.
constexpr uint32_t kRevertUntouchedNotes = 5;

}  // namespace

class UntouchedCopyRevert : public ProjectOpenFixture {
protected:
    void SetUp() override {
        ProjectOpenFixture::SetUp();
        NoteSetsInit();
        InstallFileCommandServices();
        // Starts from the installed table so that only activate changes and the other view hooks
        // keep their wiring.
        FepViewHooks view = InstalledHook(SetFepViewHooks);
        view.activate = FepActivate;
        // Stored before the first ASSERT: GoogleTest runs TearDown even after a fatal failure in
        // SetUp, and it would then install the empty default table.
        previousView_ = SetFepViewHooks(view);

        const int32_t untouched = AddTrackWithNotes(kRevertUntouchedNotes, 1);
        untouchedPath_ = Save(untouched, "song.fep.unedited");
        Reset();
        const int32_t edited = AddTrackWithNotes(kEditedNotes, 1);
        documentPath_ = Save(edited, "song.fep");
        // Kept under another name because a revert may overwrite song.fep;
        // ProjectFileIsTheEditedOne() compares against this copy.
        std::filesystem::copy_file(documentPath_, RecordFilePath("edited.fep"),
                                   std::filesystem::copy_options::overwrite_existing);
        Reset();
        ASSERT_EQ(FepListAddFep(Wide(documentPath_).c_str(), 0, false, 1, false, false), 0);
        FepActivate(0, 0, 0);
        ASSERT_EQ(CurrentFep, 0);
        ASSERT_GE(FepListEntries[0].track, 0) << "the test Fep did not load";
        ClearSelection();
    }
    void TearDown() override {
        ClearSelection();
        SetFepViewHooks(previousView_);
        ProjectOpenFixture::TearDown();
    }

    static void ClearSelection() {
        // A cleared selection needs both parts: no selected notes, and a range running from 0 to
        // kWholeRangeEnd. A narrower range counts as a selection even with a count of 0, as the
        // Reset Selection rows show.
        NoteSelectionSet->count = 0;
        NoteSelectionSet->start = 0.0f;
        NoteSelectionSet->end = kWholeRangeEnd;
    }
    static uint32_t LoadedNotes() {
        const int32_t track = FepListEntries[0].track;
        // A negative track means the Fep has no loaded document, and indexing DLTracks with it
        // would read before the array. The 0 returned instead matches neither 3 nor 5, so an
        // unloaded document fails either comparison.
        return track < 0 ? 0 : DLTracks[track].noteLists[0].count;
    }
    bool ProjectFileIsTheEditedOne() const {
        return CompareFiles(Wide(documentPath_).c_str(), Wide(RecordFilePath("edited.fep")).c_str()) == 1;
    }

    std::string untouchedPath_;
    std::string documentPath_;
    FepViewHooks previousView_{};
};

TEST_F(UntouchedCopyRevert, TheCopyIsFoundBesideTheProjectFileOnlyWhileTheFepItselfIsShown) {
    struct Row {
        const char* label;
        // The lambdas capture nothing, so the path of the untouched copy is handed in.
        std::function<void(const std::string& untouched)> arrange;
        bool expected;
        // nullptr leaves the path unchecked: with a FepCut shown or no current Fep, only the
        // returned answer matters.
        const char* uneditedPath;  // what the entry names afterwards: "beside" or "" for none
    };
    const std::vector<Row> rows = {
        {"empty path, copy beside the file", [](const std::string&) {}, true, "beside"},
        {"stale path, copy beside the file",
         [](const std::string&) { WideCopy(FepListEntries[0].uneditedPath, kFepPathCapacity, u"/gone/x.unedited"); },
         true, "beside"},
        {"no copy on disk", [](const std::string& untouched) { std::filesystem::remove(untouched); }, false, ""},
        {"a FepCut shown", [](const std::string&) { FepListEntries[0].currentCut = 1; }, false, nullptr},
        {"no current Fep", [](const std::string&) { CurrentFep = -1; }, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string kept = RecordFilePath("kept.unedited");
        // Put aside first because the "no copy on disk" row deletes the real one; the end of the
        // loop restores it for the next row.
        std::filesystem::copy_file(untouchedPath_, kept, std::filesystem::copy_options::overwrite_existing);
        // An earlier row can leave the found path in the entry. Clearing it makes each row start
        // from an empty path unless its arrange step writes one, as the stale row does.
        FepListEntries[0].uneditedPath[0] = 0;
        row.arrange(untouchedPath_);
        EXPECT_EQ(CurrentFepHasUneditedCopy(), row.expected) << "the untouched copy was judged wrongly";
        if (row.uneditedPath != nullptr) {
            // The real path is known only at run time, so the table holds the word "beside" in its
            // place.
            const std::string expected = std::string(row.uneditedPath) == "beside" ? untouchedPath_ : "";
            EXPECT_EQ(WideToUtf8(FepListEntries[0].uneditedPath), expected) << "the entry names the wrong copy";
        }
        // Undoes what the last two rows change, so that neither the next row nor TearDown meets a
        // shown cut or a missing current Fep.
        CurrentFep = 0;
        FepListEntries[0].currentCut = 0;
        std::filesystem::copy_file(kept, untouchedPath_, std::filesystem::copy_options::overwrite_existing);
    }
}

TEST_F(UntouchedCopyRevert, UndoAllAsksThenBringsBackTheUntouchedDocumentAsANewOne) {
    // Remembered to tell the two outcomes apart: a No must leave this id in place, a Yes must
    // replace it.
    const uint32_t oldId = FepListEntries[0].fepId;
    FepListEntries[0].selStart = 1.0f;
    FepListEntries[0].selEnd = 2.0f;

    ScriptedAnswer = kAnswerNo;
    RevertToUnedited();
    // The list of questions is not cleared between the two reverts, so the count runs on: 1 after
    // the No, 2 after the Yes.
    ASSERT_EQ(AskedQuestions.size(), 1u) << "Undo All did not ask first";
    EXPECT_TRUE(ProjectFileIsTheEditedOne()) << "a No still replaced the project file";
    EXPECT_EQ(LoadedNotes(), kEditedNotes) << "a No still changed the document";
    EXPECT_EQ(FepListEntries[0].fepId, oldId);

    ScriptedAnswer = kAnswerYes;
    RevertToUnedited();
    EXPECT_EQ(AskedQuestions.size(), 2u);
    // Compared with the untouched copy on disk, not just by note count, so the whole content of
    // the project file has to match.
    EXPECT_EQ(CompareFiles(Wide(documentPath_).c_str(), Wide(untouchedPath_).c_str()), 1)
        << "the project file is not the untouched copy";
    // The revert has to copy, not move: the untouched file must still be there afterwards.
    EXPECT_TRUE(std::filesystem::exists(untouchedPath_)) << "the untouched copy itself went";
    EXPECT_FALSE(std::filesystem::exists(documentPath_ + ".tmp")) << "the temporary copy was left behind";
    // The revert reuses the entry: the list still holds exactly one, and the checks below read it
    // at index 0.
    ASSERT_EQ(FepListCount, 1u) << "the entry was not kept";
    EXPECT_EQ(CurrentFep, 0) << "the reverted Fep is not current";
    EXPECT_EQ(LoadedNotes(), kRevertUntouchedNotes) << "the reverted document was not loaded";
    const FepListEntry& entry = FepListEntries[0];
    EXPECT_NE(entry.fepId, oldId) << "the reverted Fep kept its old id";
    // Fatal on failure because the next line reads through this pointer.
    ASSERT_NE(entry.undo, nullptr) << "the reverted Fep has no undo history";
    EXPECT_EQ(entry.undo->count, 0) << "the old undo steps survived";
    EXPECT_EQ(entry.scriptMark, -1);
    EXPECT_EQ((entry.flags & kFepChanged), 0) << "the reverted Fep counts as changed";
    EXPECT_TRUE(FepListIsValid());
}

TEST_F(UntouchedCopyRevert, ACopyThatCannotBeMadeKeepsTheProjectFileAndTheDocument) {
    // A folder stands where the untouched copy is: it exists but cannot be copied.
    std::filesystem::remove(untouchedPath_);
    // With a directory at that path an existence check succeeds while a file copy fails, which
    // takes the revert past its question and into the failing step.
    std::filesystem::create_directory(untouchedPath_);
    const uint32_t oldId = FepListEntries[0].fepId;
    // The answer is Yes so that an unchanged document can only come from the failed copy, not from
    // a refusal.
    ScriptedAnswer = kAnswerYes;
    RevertToUnedited();
    EXPECT_TRUE(ProjectFileIsTheEditedOne()) << "a failed copy damaged the project file";
    EXPECT_EQ(LoadedNotes(), kEditedNotes) << "a failed copy still unloaded the document";
    EXPECT_EQ(FepListEntries[0].fepId, oldId) << "a failed copy still made a new document";
    EXPECT_FALSE(std::filesystem::exists(documentPath_ + ".tmp")) << "the temporary copy was left behind";
    std::filesystem::remove(untouchedPath_);
}

// The answer is No in each row, so the document keeps its three notes throughout; the rows differ
// in whether the Undo All question appears at all.
TEST_F(UntouchedCopyRevert, ResetSelectionWithNothingSelectedIsUndoAll) {
    struct Row {
        const char* label;
        std::function<void()> select;
        bool asked;
    };
    const std::vector<Row> rows = {
        {"nothing selected, whole range", [] {}, true},
        {"a time range only",
         [] {
             NoteSelectionSet->start = 0.1f;
             NoteSelectionSet->end = 0.2f;
         },
         false},
        {"a FepCut shown", [] { FepListEntries[0].currentCut = 1; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Cleared for each row, so the expected count is 0 or 1 for that row alone and does not
        // add up over the loop.
        AskedQuestions.clear();
        ScriptedAnswer = kAnswerNo;
        // Must come before select(): the time range of the second row would otherwise last into
        // the FepCut row, which could then pass because of the range and not because of the cut.
        ClearSelection();
        row.select();
        RevertSelectionToUnedited();
        EXPECT_EQ(AskedQuestions.size(), row.asked ? 1u : 0u) << "Reset Selection asked the wrong question";
        EXPECT_EQ(LoadedNotes(), kEditedNotes) << "Reset Selection changed the document after a No";
        // Returns to the Fep itself, so the cut shown by the last row does not reach TearDown.
        FepListEntries[0].currentCut = 0;
    }
}
