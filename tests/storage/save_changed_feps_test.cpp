// Saving changed Feps: the save-changes questions go through the finished Feps with unsaved changes in
// order (a built-in palette saved unasked), Yes writes the project file and clears the marks, Cancel
// stops at once; Save writes the current Fep, Save As of a Fep never saved shows the panel instead, and
// a write that fails keeps the changed marks (and cancels the questions when cancelling is allowed).
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands/fep_file_commands.h"
#include "scripting/host/alert_box.h"
#include "engine/fepping/fepping_state.h"
#include "document/feps/fep_list_marks.h"
#include "storage/file_command_hooks.h"
#include "storage/project_open_fixture.h"
#include "storage/save_commands.h"
#include "support/scoped_hook.h"

namespace {

// The scripted shell: the answers given in turn and the Feps named by the questions asked.
std::vector<int32_t> answers;  // kAlertYes, kAlertNo or kAlertCancel
std::vector<std::string> askedAbout;
bool offeredCancel = false;
int32_t panelsShown = 0;

// The low four bits of an alert's type choose its buttons: 3 Yes/No/Cancel, 4 Yes/No.
constexpr int32_t kAlertButtonsMask = 0xF;
constexpr int32_t kYesNoCancelButtons = 3;
constexpr int32_t kYesNoButtons = 4;

// Answers the save questions in turn; any other alert (a failed write's) gets its cautious button, as
// it does with no box to show.
int32_t AnswerInTurn(const char16_t* text, const char16_t*, int32_t type) {
    const int32_t buttons = type & kAlertButtonsMask;
    if (buttons != kYesNoCancelButtons && buttons != kYesNoButtons) return CautiousAlertAnswer(type);
    askedAbout.push_back(WideToUtf8(text));
    offeredCancel = (type & kAlertButtonsMask) == kYesNoCancelButtons;
    const size_t turn = askedAbout.size() - 1;
    return turn < answers.size() ? answers[turn] : kAlertNo;
}

}  // namespace

class SaveChangedFeps : public ProjectOpenFixture {
protected:
    void SetUp() override {
        ProjectOpenFixture::SetUp();
        answers.clear();
        askedAbout.clear();
        offeredCancel = false;
        panelsShown = 0;
        FileCommandHooks hooks = InstalledHook(SetFileCommandHooks);
        hooks.showSaveAsPanel = [](int32_t, int32_t, bool, const char16_t*) { ++panelsShown; };
        previous_ = SetFileCommandHooks(hooks);
        previousAlert_ = SetAlertAnswerProvider(AnswerInTurn);
    }
    void TearDown() override {
        // A file being fepped is what makes audio input busy.
        FeppingActive.store(0);
        SetAlertAnswerProvider(previousAlert_);
        SetFileCommandHooks(previous_);
        ProjectOpenFixture::TearDown();
    }

    // Appends a finished, loaded, changed Fep named name on a track with notes, whose document path is
    // file in the test home ("" for none). Returns its index.
    static int32_t AddChangedFep(const char16_t* name, const std::string& file) {
        const int32_t track = AddTrackWithNotes(2, 1);
        const uint32_t index = FepListCount++;
        EXPECT_TRUE(FepListResize());
        EXPECT_TRUE(FepListEntryInit(index));
        FepListEntry& entry = FepListEntries[index];
        WideCopy(entry.name, kFepNameCapacity, name);
        entry.track = track;
        entry.fepperState = kFepperStateFinished;
        entry.flags |= kFepChanged;
        if (!file.empty()) WideCopy(entry.documentPath, kFepPathCapacity, Wide(file).c_str());
        return static_cast<int32_t>(index);
    }
    static bool Changed(int32_t index) { return (FepListEntries[index].flags & kFepChanged) != 0; }

    FileCommandHooks previous_{};
    AlertAnswerProvider previousAlert_ = nullptr;
};

TEST_F(SaveChangedFeps, TheQuestionsGoInOrderAndCancelStopsAtOnce) {
    struct Row {
        const char* label;
        std::vector<int32_t> answers;
        int32_t allowCancel;
        bool expected;
        size_t asked;
        std::vector<bool> savedAfter;  // per Fep: its project file exists afterwards
    };
    const std::vector<Row> rows = {
        {"No to all", {kAlertNo, kAlertNo, kAlertNo}, 1, true, 3, {false, false, false}},
        {"Cancel on the second", {kAlertYes, kAlertCancel, kAlertYes}, 1, false, 2,
         {true, false, false}},
        {"Yes to all", {kAlertYes, kAlertYes, kAlertYes}, 1, true, 3, {true, true, true}},
        {"no Cancel offered", {kAlertNo, kAlertCancel, kAlertYes}, 0, true, 3,
         {false, false, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        FepListReset();
        Reset();
        std::vector<std::string> files;
        const char16_t* names[] = {u"One", u"Two", u"Three"};
        for (int32_t k = 0; k < 3; ++k) {
            files.push_back(RecordFilePath("changed_" + std::to_string(k) + ".fep"));
            std::filesystem::remove(files.back());
            AddChangedFep(names[k], files.back());
        }
        // Neither an unchanged Fep nor one still being fepped is asked about.
        const int32_t unchanged = AddChangedFep(u"Calm", "");
        FepListEntries[unchanged].flags &= static_cast<uint16_t>(~kFepChanged);
        const int32_t waiting = AddChangedFep(u"Waiting", "");
        FepListEntries[waiting].fepperState = kFepperStateWaiting;
        answers = row.answers;
        askedAbout.clear();

        EXPECT_EQ(PromptSaveChangedFeps(row.allowCancel), row.expected);
        ASSERT_EQ(askedAbout.size(), row.asked) << "the wrong number of questions was asked";
        EXPECT_NE(askedAbout[0].find("One"), std::string::npos) << "the first question does not name its Fep";
        EXPECT_EQ(offeredCancel, row.allowCancel != 0);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(std::filesystem::exists(files[k]), row.savedAfter[k]) << "Fep " << k << " saved wrongly";
            EXPECT_EQ(Changed(k), !row.savedAfter[k]) << "Fep " << k << " has the wrong changed mark";
        }
    }
}

TEST_F(SaveChangedFeps, APaletteIsSavedUnaskedAndBusyInputCancels) {
    const std::string file = RecordFilePath("palette.fep");
    const int32_t palette = AddChangedFep(u"#Strings#", file);
    EXPECT_TRUE(PromptSaveChangedFeps(1));
    EXPECT_TRUE(askedAbout.empty()) << "a built-in palette was asked about";
    EXPECT_TRUE(std::filesystem::exists(file)) << "the palette was not saved";
    EXPECT_FALSE(Changed(palette));

    FepListEntries[palette].flags |= kFepChanged;
    FeppingActive.store(1);
    EXPECT_FALSE(PromptSaveChangedFeps(1)) << "busy input did not cancel";
    EXPECT_TRUE(PromptSaveChangedFeps(0)) << "busy input cancelled questions that cannot be cancelled";
}

TEST_F(SaveChangedFeps, AFailedWriteKeepsTheChangedMarks) {
    const std::string unwritable = RecordFilePath("no_such_folder/song.fep");
    const int32_t fep = AddChangedFep(u"Song", unwritable);
    CurrentFep = fep;
    SaveCurrentFepCommand();
    EXPECT_TRUE(Changed(fep)) << "Save cleared the marks of a Fep it could not write";
    EXPECT_EQ(SaveFepIfAllowed(fep), 0) << "a failed write was reported as saved";
    EXPECT_TRUE(Changed(fep)) << "a failed write cleared the marks";

    answers = {kAlertYes};
    EXPECT_FALSE(PromptSaveChangedFeps(1)) << "a Yes whose save failed did not cancel";
    EXPECT_TRUE(Changed(fep));

    const std::string writable = RecordFilePath("song.fep");
    WideCopy(FepListEntries[fep].documentPath, kFepPathCapacity, Wide(writable).c_str());
    SaveCurrentFepCommand();
    EXPECT_TRUE(std::filesystem::exists(writable)) << "Save wrote nothing";
    EXPECT_FALSE(Changed(fep)) << "Save kept the changed mark";
}

TEST_F(SaveChangedFeps, SaveOfAFepNeverSavedShowsThePanel) {
    const int32_t fep = AddChangedFep(u"Sketch", "");
    CurrentFep = fep;
    SaveCurrentFepCommand();
    EXPECT_EQ(panelsShown, 1) << "Save of a Fep never saved did not show the panel";
    EXPECT_TRUE(Changed(fep));
    CurrentFep = -1;
    SaveCurrentFepCommand();
    EXPECT_EQ(panelsShown, 1) << "Save without a current Fep did something";
}
