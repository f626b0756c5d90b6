// The new-FepScript dialog on its controller record, with fixture templates in a Resources folder of the
// test's own and a stand-in runner that plays the user: the rows ("_" dropped, "Use existing FepScript",
// sorted), the first preselection, the unique names proposed against the user's FepScripts folder, OK
// copying even a disabled name field, the last row chosen coming back, and Cancel writing nothing; and
// the real Tk dialog answered through its own controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scripting/host/create_fep_script_dialog.h"
#include "platform/folders.h"
#include "platform/message_text.h"
#include "platform/system_string.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/fep_script_templates.h"
#include "scripting/host/fep_script_name_prompts.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"
#include "tk_interpreter_fixture.h"

namespace {

// What the stand-in user does with the dialog: pick a row (-1 keeps the preselection), type a name
// (empty: keep), then answer.
int32_t pickRow = -1;
std::u16string typedName;
int32_t response = 1;
int32_t okShowings = -1;  // showings answered before the user cancels; -1: no limit
std::vector<std::u16string> shownNames;  // the name field as each showing opened
std::vector<std::u16string> shownRows;

int32_t StandInUser(CreateFepScriptDialogWindowController* dialog) {
    shownNames.push_back(dialog->fepScriptName);
    shownRows.clear();
    for (const CreateFepScriptDialogTableRow& row : dialog->rowsArray) shownRows.push_back(row.name);
    if (pickRow >= 0) {
        dialog->selectedRow = pickRow;
        CreateFepScriptSetTemplate(dialog);
    }
    if (!typedName.empty()) dialog->fepScriptName = typedName;
    if (okShowings >= 0 && static_cast<int32_t>(shownNames.size()) > okShowings) return 0;
    if (response == 1) CreateFepScriptClickOK(dialog);
    return response;
}

void WriteTemplate(const std::filesystem::path& folder, const std::string& name, const std::string& description) {
    std::filesystem::create_directories(folder / name);
    std::ofstream(folder / name / "run.py") << "\"\"\"\nDescription: " << description << "\n\"\"\"\n";
}

class CreateFepScriptDialogTest : public testing::Test {
protected:
    void SetUp() override {
        resources = std::filesystem::path(testing::TempDir()) / "new_script_resources";
        std::filesystem::remove_all(resources);
        WriteTemplate(resources / "FepScript Templates", "_Hello", "Says hello.");
        WriteTemplate(resources / "FepScript Templates", "Beat", "Counts beats.");
        // The process reads its message tables once, on first use: read them from the real Resources
        // now, or a first lookup under the stand-in folder would leave later tests without texts.
        char16_t text[64];
        LoadAppString("FILE_TYPE_FC", text, 64);
        setenv("KORVO_RESOURCES", resources.c_str(), 1);
        char16_t scripts[1024];
        GetFepScriptsPath(scripts, nullptr);
        userScripts = WideToUtf8(scripts);
        std::filesystem::create_directories(userScripts);
        LastTemplateRow = -1;
        ChosenFepScriptTemplate = nullptr;
        pickRow = -1;
        typedName.clear();
        response = 1;
        okShowings = -1;
        shownNames.clear();
        ClearShownMessages();
        SetName(u"New FepScript");
    }
    void TearDown() override {
        FreeFepScriptTemplates();
        unsetenv("KORVO_RESOURCES");
        std::filesystem::remove_all(resources);
        for (const char* name : {"Hello", "Hello (2)", "Beat"}) std::filesystem::remove_all(userScripts / name);
        while (InstalledFepScripts != nullptr) RemoveFepScriptRecord(InstalledFepScripts, &InstalledFepScripts);
        LastTemplateRow = -1;
    }
    static void SetName(const std::u16string& name) {
        std::copy(name.begin(), name.end(), NewFepScriptName);
        NewFepScriptName[name.size()] = 0;
    }
    std::filesystem::path resources;
    std::filesystem::path userScripts;
    ScopedHook<CreateFepScriptDialogRunner> runner_{SetCreateFepScriptDialogRunner, StandInUser};
};

TEST_F(CreateFepScriptDialogTest, TemplatesAreListedSortedWithUseExistingAndHelloComesFirst) {
    ASSERT_TRUE(ShowCreateFepScriptDialog()) << "OK did not answer true";
    EXPECT_EQ(shownRows, (std::vector<std::u16string>{u"Beat", u"Hello", u"Use existing FepScript"}))
        << "the rows are wrong or unsorted";
    // Without scripts of the user's own, the list position of the first "_" template (in the order the
    // folders were found) is preselected, applied to the sorted rows unchanged.
    int32_t helloPosition = 0;
    for (const QDFepScript* t = FepScriptTemplates; t != nullptr && t->name != std::u16string(u"_Hello");
         t = t->next) {
        ++helloPosition;
    }
    EXPECT_EQ(LastTemplateRow, helloPosition) << "the first preselection is wrong";
    const CreateFepScriptDialogTableRow& chosen = CreateFepScriptDialog->rowsArray[helloPosition];
    EXPECT_EQ(NewFepScriptName, chosen.name) << "the name proposed for the preselected row was not taken";
    EXPECT_EQ(ChosenFepScriptTemplate, chosen.fepScript) << "the chosen template is not the selected row's";
    EXPECT_EQ(CreateFepScriptDialog->description, chosen.fepScript->description)
        << "the template's description is not shown";
    EXPECT_FALSE(chosen.fepScript->description.empty()) << "the template's description was not read";
}

TEST_F(CreateFepScriptDialogTest, HelloIsProposedUnderAFreeName) {
    struct Row {
        const char* name;
        std::vector<const char*> existing;
        const char* proposed;
    };
    const Row rows[] = {
        {"no folder of that name", {}, "Hello"},
        {"Hello exists", {"Hello"}, "Hello (2)"},
        {"Hello and Hello (2) exist", {"Hello", "Hello (2)"}, "Hello (3)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* folder : row.existing) std::filesystem::create_directories(userScripts / folder);
        pickRow = 1;
        ASSERT_TRUE(ShowCreateFepScriptDialog());
        EXPECT_EQ(WideToUtf8(NewFepScriptName), row.proposed) << "the wrong name was proposed";
        EXPECT_TRUE(CreateFepScriptDialog->fepScriptNameEnabled) << "a template's name field is disabled";
    }
}

TEST_F(CreateFepScriptDialogTest, UseExistingDisablesTheNameButOkStillCopiesIt) {
    pickRow = 2;
    typedName = u"Kept";
    ASSERT_TRUE(ShowCreateFepScriptDialog());
    EXPECT_EQ(ChosenFepScriptTemplate, UseExistingTemplate) << "Use existing was not chosen";
    EXPECT_FALSE(CreateFepScriptDialog->fepScriptNameEnabled) << "the name field stayed enabled";
    EXPECT_EQ(WideToUtf8(NewFepScriptName), "Kept") << "OK did not copy the disabled field's text";
    EXPECT_EQ(LastTemplateRow, 2) << "the chosen row was not remembered";

    // The next showing selects that row again.
    pickRow = -1;
    typedName.clear();
    ASSERT_TRUE(ShowCreateFepScriptDialog());
    EXPECT_EQ(CreateFepScriptDialog->selectedRow, 2) << "the last row chosen was not selected again";
}

TEST_F(CreateFepScriptDialogTest, CancelWritesNothingAndLongNamesAreCut) {
    response = 0;
    LastTemplateRow = 0;
    pickRow = 2;
    EXPECT_FALSE(ShowCreateFepScriptDialog()) << "Cancel answered true";
    EXPECT_EQ(WideToUtf8(NewFepScriptName), "New FepScript") << "Cancel changed the name";
    EXPECT_EQ(LastTemplateRow, 0) << "Cancel remembered the row it was on";
    EXPECT_EQ(ChosenFepScriptTemplate, UseExistingTemplate) << "the last selection's template was not kept";

    response = 1;
    typedName = std::u16string(300, u'x');
    ASSERT_TRUE(ShowCreateFepScriptDialog());
    EXPECT_EQ(std::u16string(NewFepScriptName).size(), 255u) << "a long name was not cut to 255 units";
}

TEST_F(CreateFepScriptDialogTest, NewFepScriptCopiesTheChosenTemplateUnderAFreeName) {
    pickRow = 0;  // "Beat"
    ASSERT_TRUE(NewFepScriptFromTemplate()) << "no script was made from the template";
    EXPECT_TRUE(std::filesystem::exists(userScripts / "Beat" / "run.py")) << "the template was not copied";
    EXPECT_NE(FindFepScriptByName(u"Beat"), nullptr) << "the new script was not installed";
    EXPECT_EQ(FepScriptTemplates, nullptr) << "the templates were kept after the script was made";
    EXPECT_EQ(ChosenFepScriptTemplate, nullptr) << "a freed template is still the chosen one";

    // The name is taken now: the user is told and asked again, and cancels.
    typedName = u"Beat";
    okShowings = 1;
    shownNames.clear();
    EXPECT_FALSE(NewFepScriptFromTemplate()) << "a cancelled second try made a script";
    EXPECT_EQ(shownNames.size(), 2u) << "the dialog was not shown again after the name was refused";
    EXPECT_EQ(LastShownMessage(), u"That name is already in use.");

    typedName = u"a/b";
    okShowings = 1;
    shownNames.clear();
    EXPECT_FALSE(NewFepScriptFromTemplate());
    EXPECT_NE(LastShownMessage().find(u"Please enter a name between 1 and 63 characters"), std::u16string::npos)
        << "a name with a slash was not refused";
    EXPECT_FALSE(std::filesystem::exists(userScripts / "a")) << "a refused name made a folder";
}

TEST_F(CreateFepScriptDialogTest, CancellingOrUsingAnExistingScriptMakesNoFolder) {
    response = 0;
    EXPECT_FALSE(NewFepScriptFromTemplate()) << "Cancel answered that a script was made";
    response = 1;
    pickRow = 2;  // "Use existing FepScript"
    EXPECT_TRUE(NewFepScriptFromTemplate()) << "Use existing did not open the editor";
    EXPECT_FALSE(std::filesystem::exists(userScripts / "New FepScript")) << "Use existing made a script folder";
    EXPECT_EQ(FepScriptTemplates, nullptr) << "the templates were kept";
}

}  // namespace

namespace {

// The dialog as the modal Tk Toplevel it is in the program, answered through its own controls.
class CreateFepScriptDialogInTk : public TkInterpreterFixture {
protected:
    void TearDown() override {
        FreeFepScriptTemplates();
        unsetenv("KORVO_RESOURCES");
        if (!resources.empty()) std::filesystem::remove_all(resources);
        LastTemplateRow = -1;
        TkInterpreterFixture::TearDown();
    }
    std::filesystem::path resources;
};

TEST_F(CreateFepScriptDialogInTk, ChoosingUseExistingAndOkAnswersWithTheTypedName) {
    resources = std::filesystem::path(testing::TempDir()) / "new_script_tk_resources";
    std::filesystem::remove_all(resources);
    WriteTemplate(resources / "FepScript Templates", "Beat", "Counts beats.");
    setenv("KORVO_RESOURCES", resources.c_str(), 1);
    LastTemplateRow = 0;
    std::copy_n(u"Mine", 5, NewFepScriptName);
    // Row 1 is "Use existing FepScript"; the name typed into the field comes back even though the field
    // is disabled by then.
    After(300, ".korvo_newscript.name delete 0 end; .korvo_newscript.name insert 0 Typed; "
               ".korvo_newscript.rows selection clear 0 end; .korvo_newscript.rows selection set 1; "
               "event generate .korvo_newscript.rows <<ListboxSelect>>; "
               "after 100 {.korvo_newscript.ok invoke}");
    EXPECT_TRUE(ShowCreateFepScriptDialog()) << "OK did not answer true";
    EXPECT_EQ(ChosenFepScriptTemplate, UseExistingTemplate) << "the row chosen in the dialog was not taken";
    EXPECT_EQ(WideToUtf8(NewFepScriptName), "Typed") << "the typed name did not come back";
    EXPECT_EQ(Tcl_Eval(interp, "winfo exists .korvo_newscript"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "0") << "the dialog stayed up";
}

}  // namespace

TEST(ShippedFepScriptTemplates, EachTemplateDescribesItself) {
    LoadFepScriptTemplates();
    int32_t count = 0;
    for (const QDFepScript* t = FepScriptTemplates; t != nullptr; t = t->next, ++count) {
        EXPECT_FALSE(t->description.empty()) << "the shipped template " << WideToUtf8(t->name) << " has no description";
    }
    EXPECT_GE(count, 2) << "the shipped templates are missing";
    FreeFepScriptTemplates();
}
