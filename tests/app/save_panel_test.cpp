// The save panel with a stand-in picker: what the export and Save As modes offer (name, types, pop-up
// entries, start folder), an export written in the format of the chosen extension with its folder and
// type remembered, a cancel that writes and remembers nothing, and one panel at a time; a FepScript's
// export through its panel, which writes the script's package and remembers its own folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../document/track_fixture.h"
#include "app/dialogs/file_panels.h"
#include "gui/toolkit/main_window_state.h"
#include "platform/editor_setting_values.h"
#include "platform/folders.h"
#include "platform/main_queue.h"
#include "platform/system_string.h"
#include "scripting/host/fep_script_package.h"
#include "scripting/host/fep_script_store.h"
#include "support/scoped_hook.h"

namespace {

// Runs the save panel with a picker that records what it was offered and answers from chosenPath
// and chosenType. The panel's entry points only queue their work, so a test calls one, drains the
// main queue and then looks at the recorded requests, the files on disk and the remembered
// settings. The fixture gives known start settings and a temporary folder, and clears the mark of
// an open panel afterwards.
std::vector<SavePanelRequest> requests;
std::string chosenPath;  // empty: the user cancels
int32_t chosenType = 0;

// Path and type are filled in even on a cancel, so the false result alone tells the caller to
// ignore them. The request is copied, which lets a test examine it after the panel has finished.
bool StandInSavePicker(const SavePanelRequest& request, std::string* path, int32_t* typeIndex) {
    requests.push_back(request);
    *path = chosenPath;
    *typeIndex = chosenType;
    return !chosenPath.empty();
}

// Copies the text and ends it with a zero. The length is not checked here, so the field must have
// room for the text and its terminator.
void SetSetting(char16_t* setting, const char16_t* text) {
    const std::u16string value = text;
    std::copy(value.begin(), value.end(), setting);
    setting[value.size()] = 0;
}

class SavePanel : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        requests.clear();
        chosenPath.clear();
        chosenType = 0;
        // Work an earlier test left queued would otherwise run at this test's first drain and
        // could add a request of its own.
        DrainMainQueue();
        SetSetting(DLSettings.saveDirectory, u"/exports/start");
        DLSettings.saveFilter = 0;
        folder = std::filesystem::path(testing::TempDir()) / "save_panel";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        DrainMainQueue();
        ModalPanelOpen = false;
        std::filesystem::remove_all(folder);
        TrackTableFixture::TearDown();
    }
    static std::string Setting(const char16_t* setting) { return WideToUtf8(setting); }

    std::filesystem::path folder;
    ScopedHook<SavePanelPickerHook> picker_{SetSavePanelPickerHook, StandInSavePicker};
};

// SetUp leaves chosenPath empty, so each row ends as a cancel. With saveFilter 0 an export
// proposes .wav: "Song" gains the extension and "Song.mp3" has its own replaced. Save As starts in
// the folder of the proposed path, /feps, and not in the remembered export folder.
TEST_F(SavePanel, EachModeOffersItsNameTypesAndFolder) {
    struct Row {
        const char* name;
        int32_t mode;
        const char16_t* proposed;
        std::string fileName, firstEntry, startFolder;
        size_t types;
    };
    const Row rows[] = {
        {"an export of Song", 9, u"/feps/Song", "Song.wav", "WAVE audio (*.wav)", "/exports/start", 5},
        {"an export replaces the proposed extension", 9, u"/feps/Song.mp3", "Song.wav", "WAVE audio (*.wav)",
         "/exports/start", 5},
        {"Save As offers only a Fep", 10, u"/feps/Song - Copy.fep", "Song - Copy.fep", "Fep (*.fep)", "/feps", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        requests.clear();
        FileSaveAsPanel(row.mode, -1, false, row.proposed);
        // Nothing may be recorded yet: the call returns to its caller first and the picker runs
        // from the main queue.
        EXPECT_TRUE(requests.empty()) << "the panel ran before its entry point returned";
        DrainMainQueue();
        ASSERT_EQ(requests.size(), 1u) << "the picker did not run once";
        EXPECT_EQ(requests[0].name, row.fileName) << "the wrong file name is proposed";
        EXPECT_EQ(requests[0].types.size(), row.types) << "the wrong number of types is offered";
        EXPECT_EQ(requests[0].entries.front(), row.firstEntry) << "the pop-up's first entry is wrong";
        EXPECT_EQ(requests[0].folder, row.startFolder) << "the panel starts in the wrong folder";
        EXPECT_EQ(Setting(DLSettings.saveDirectory), "/exports/start") << "a cancel remembered a folder";
        EXPECT_FALSE(ModalPanelOpen) << "a cancel left the panel marked as up";
    }
}

TEST_F(SavePanel, AnExportIsWrittenInTheChosenFormatAndRemembered) {
    ASSERT_GE(AddTrack(FixtureTrack{}), 0) << "the fixture track could not be made";
    // The capitals check that the extension is matched without regard to case.
    chosenPath = (folder / "Song.FLAC").string();
    chosenType = 2;
    FileSaveAsPanel(9, -1, false, u"Song");
    DrainMainQueue();
    std::ifstream written(chosenPath, std::ios::binary);
    // Zeroed so that a missing or short file compares unequal to "fLaC", the marker a FLAC stream
    // begins with.
    char magic[4] = {};
    written.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "fLaC") << "choosing a FLAC name did not write FLAC";
    EXPECT_EQ(Setting(DLSettings.saveDirectory), folder.string()) << "the export folder was not remembered";
    EXPECT_EQ(DLSettings.saveFilter, 2) << "the chosen type was not remembered";
    // The type index and the export format are numbered differently: the remembered index 2 stands
    // for format 3.
    EXPECT_EQ(SavePanelExportFormat(), 3) << "the next export does not propose FLAC";
}

TEST_F(SavePanel, ASecondPanelIsRefusedWhileOneIsUp) {
    FileSaveAsPanel(9, -1, false, u"Song");
    // Called before the queue is drained, so the first panel has not run yet. It must count as up
    // from the moment it is queued, or both requests would reach the picker.
    FileSaveAsPanel(10, -1, false, u"Song.fep");
    DrainMainQueue();
    ASSERT_EQ(requests.size(), 1u) << "a second panel opened while the first was up";
    EXPECT_EQ(requests[0].mode, 9) << "the second panel replaced the first";
}

}  // namespace

namespace {

// A FepScript export through the panel: the script's name proposed, the start folder, the package written on a
// confirm with its folder remembered, and nothing written or remembered on a cancel.
TEST_F(SavePanel, AFepScriptExportWritesThePackageWhereChosen) {
    InitFolderGlobals();
    char16_t scripts[1024];
    GetFepScriptsPath(scripts, nullptr);
    // This folder lies outside the fixture's temporary one, so TearDown does not remove it and the
    // test has to do so itself.
    const std::filesystem::path scriptFolder = std::filesystem::path(WideToUtf8(scripts)) / "Chords";
    std::filesystem::create_directories(scriptFolder);
    std::ofstream(scriptFolder / "run.py") << "def fepscript():\n    pass\n";
    // The store finds the new script by rescanning; before this the lookup by name below could not
    // see it.
    RescanFepScripts(true, nullptr, nullptr);
    const QDFepScript* script = FindFepScriptByName(u"Chords");
    ASSERT_NE(script, nullptr) << "the fixture script was not installed";
    // A different name is put here so that the proposed "Chords.fepscript" can only come from the
    // script passed in.
    FepScriptExportFileName = u"Other.fepscript";
    SetSetting(DLSettings.fepScriptSaveDirectory, u"/scripts/start");

    struct Row {
        const char* name;
        bool confirm;
        std::string remembered;
    };
    // The cancel has to come first. A confirm creates the target file and changes the remembered
    // folder, which would spoil the cancel's checks that no file exists and that /scripts/start is
    // kept.
    const Row rows[] = {
        {"a cancel", false, "/scripts/start"},
        {"a confirm", true, folder.string()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        requests.clear();
        const std::filesystem::path target = folder / "Exported.FEPSCRIPT";
        chosenPath = row.confirm ? target.string() : std::string();
        ExportFepScriptAs(script);
        DrainMainQueue();
        ASSERT_EQ(requests.size(), 1u) << "the picker did not run once";
        EXPECT_EQ(requests[0].name, "Chords.fepscript") << "the wrong file name is proposed";
        EXPECT_EQ(requests[0].entries, std::vector<std::string>{"FepScript (*.fepscript)"})
            << "the panel offers other types than a FepScript";
        // This holds for the confirm too, as the new folder is remembered only after its panel has
        // opened.
        EXPECT_EQ(requests[0].folder, "/scripts/start") << "the panel starts in the wrong folder";
        EXPECT_EQ(std::filesystem::exists(target), row.confirm) << "the package is not written as chosen";
        EXPECT_EQ(Setting(DLSettings.fepScriptSaveDirectory), row.remembered) << "the wrong script folder is remembered";
        // Scripts and exports keep separate folders, so the confirm must move one and leave the
        // other.
        EXPECT_EQ(Setting(DLSettings.saveDirectory), "/exports/start") << "a script export changed the export folder";
        EXPECT_FALSE(ModalPanelOpen) << "the panel is still marked as up";
    }
    FepScriptExportFileName.clear();
    std::filesystem::remove_all(scriptFolder);
    // Rescanned after the folder is gone, so the store does not go on listing a script that later
    // tests cannot open. The script pointer is not used past this point.
    RescanFepScripts(true, nullptr, nullptr);
}

}  // namespace
