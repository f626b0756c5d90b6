// The save panel with a stand-in picker: what the export and Save As modes offer (name, types, pop-up
// entries, start folder), an export written in the format of the chosen extension with its folder and
// type remembered, a cancel that writes and remembers nothing, and one panel at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../document/track_fixture.h"
#include "app/dialogs/file_panels.h"
#include "platform/editor_setting_values.h"
#include "platform/main_queue.h"
#include "platform/system_string.h"
#include "support/scoped_hook.h"

namespace {

std::vector<SavePanelRequest> requests;
std::string chosenPath;  // empty: the user cancels
int32_t chosenType = 0;

bool StandInPicker(const SavePanelRequest& request, std::string* path, int32_t* typeIndex) {
    requests.push_back(request);
    *path = chosenPath;
    *typeIndex = chosenType;
    return !chosenPath.empty();
}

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
    ScopedHook<SavePanelPickerHook> picker_{SetSavePanelPickerHook, StandInPicker};
};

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
    chosenPath = (folder / "Song.FLAC").string();
    chosenType = 2;
    FileSaveAsPanel(9, -1, false, u"Song");
    DrainMainQueue();
    std::ifstream written(chosenPath, std::ios::binary);
    char magic[4] = {};
    written.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "fLaC") << "choosing a FLAC name did not write FLAC";
    EXPECT_EQ(Setting(DLSettings.saveDirectory), folder.string()) << "the export folder was not remembered";
    EXPECT_EQ(DLSettings.saveFilter, 2) << "the chosen type was not remembered";
    EXPECT_EQ(SavePanelExportFormat(), 3) << "the next export does not propose FLAC";
}

TEST_F(SavePanel, ASecondPanelIsRefusedWhileOneIsUp) {
    FileSaveAsPanel(9, -1, false, u"Song");
    FileSaveAsPanel(10, -1, false, u"Song.fep");
    DrainMainQueue();
    ASSERT_EQ(requests.size(), 1u) << "a second panel opened while the first was up";
    EXPECT_EQ(requests[0].mode, 9) << "the second panel replaced the first";
}

}  // namespace
