// The status file's later fields: the script editor's choices, the View menu's flags, the output folders,
// devices, panels, recent instruments, and the blocks other subsystems write (running FepScripts, Sound
// Palette, metronome layers) survive a save and a load; older layouts put each flag in its place; a
// folder that is gone, too many devices, a refused palette block or metronome layer stop or reset as
// they should, and the start-up steps the reading did not reach still run. The metronome layers are the
// application's own (document/metronome_layers.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/tracks/layer_record.h"
#include "document/metronome_layers.h"
#include "platform/byte_order_io.h"
#include "platform/file_string_io.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/session_status.h"
#include "storage/session_status_hooks.h"
#include "storage/session_status_values.h"
#include "storage/status_file.h"
#include "support/shown_messages.h"
#include "status_file_bytes.h"
#include "support/test_files.h"

namespace {

// What the fixture's hooks saw and hold: the stand-in owners of the blocks the status file places.
struct HookRecord {
    std::vector<std::u16string> runningScripts;  // written by the fixture's store
    std::vector<std::u16string> scriptsStarted;  // read back from the file
    int scriptInstalls = 0;
    // Describes the latest install call: true when the store was handed no file to read names
    // from.
    bool installedWithoutList = false;
    uint16_t paletteMark = 0;  // the fixture's palette block is one u16
    // Set by a test to make FixtureReadPalette report failure.
    bool paletteRefused = false;
    uint16_t paletteRead = 0;
    int palettesBuilt = 0;
    int presetsAdded = 0;
};

// The hooks are plain functions and lambdas without captures, so what they record has to live in a
// global. SetUp replaces it for each test, and a test can replace it between loads without
// touching the installed hooks.
HookRecord Hooks;

// Writes the names in order and then an empty one as the end mark that FixtureInstallScripts looks
// for. An empty name inside the list would end it early.
void FixtureWriteScripts(FILE* file) {
    for (const std::u16string& name : Hooks.runningScripts) WriteWideCString(file, name.c_str());
    WriteWideCString(file, u"");
}

// A null file means there is no list to read: the call is counted and no script is recorded as
// started.
void FixtureInstallScripts(FILE* file) {
    ++Hooks.scriptInstalls;
    Hooks.installedWithoutList = file == nullptr;
    if (file == nullptr) return;
    char16_t name[64];
    for (;;) {
        ReadWideCString(file, name, 64);
        // The end mark has been consumed when the loop stops, which leaves the file at the field
        // after the list.
        if (name[0] == 0) break;
        Hooks.scriptsStarted.push_back(name);
    }
}

// A null result from WriteUInt16 counts as success, which the hook reports as true.
bool FixtureWritePalette(FILE* file) { return WriteUInt16(file, Hooks.paletteMark) == nullptr; }

// Takes its u16 from the file even when it is going to refuse, so a refusal is told by the
// returned false and not by the bytes read.
bool FixtureReadPalette(FILE* file, int32_t) {
    Hooks.paletteRead = ReadUInt16(file);
    return !Hooks.paletteRefused;
}

void FixtureBuildPalette() { ++Hooks.palettesBuilt; }
void FixtureAddPresets() { ++Hooks.presetsAdded; }

// gatherValues and applyValues do nothing, so a save writes StatusValues as the test filled it and
// a load leaves its result there to be compared.
void InstallFixtureHooks() {
    SessionStatusHooks hooks{};
    hooks.gatherValues = [](SessionStatusValues*) {};
    hooks.applyValues = [](const SessionStatusValues*, bool) {};
    hooks.connectInputDevices = [] {};
    hooks.writeRunningFepScripts = FixtureWriteScripts;
    hooks.installFepScripts = FixtureInstallScripts;
    hooks.writePaletteBlock = FixtureWritePalette;
    hooks.readPaletteBlock = FixtureReadPalette;
    hooks.buildSoundPalette = FixtureBuildPalette;
    hooks.addDefaultPresets = FixtureAddPresets;
    SetSessionStatusHooks(hooks);
}

// A file of the given version up to the View menu's flags: no value slots, no running scripts, the
// script editor's fields empty. The six leading flags are 1.
StatusBytes UpToViewFlags(uint16_t version) {
    // The statements follow the order of the fields in the file, not of the versions: the field of
    // version 15 comes before that of version 4. An empty Text still takes four bytes, the closing
    // units 13 and 10. Version 8 comes to 65 bytes, the last six of them the flags.
    StatusBytes file;
    file.I32(kSessionStatusCompleteMarker).U16(version);
    if (version >= 23) file.U16(kSessionStatusBlockVersion);
    file.I32(2).U8(0).Text(u"").U8(1).U8(0).U8(0);
    if (version >= 2) file.U8(1);
    file.I32(0).I32(0);
    if (version >= 3) file.U8(0).I32(0).I32(0);
    if (version >= 15) file.U16(0);
    if (version >= 26) file.U8(0);
    if (version >= 4) file.U16(0);
    if (version >= 5) file.I32(0).I32(0).I32(0);
    if (version >= 6) file.U8(0).I32(-1);
    if (version >= 30) file.I32(0);
    if (version >= 7) file.I32(0);
    for (int flag = 0; flag < 6; ++flag) file.U8(1);
    return file;
}

// Starts each test with no status file, reset values and cleared metronome layers. These values
// are globals that outlive a test, so TearDown resets them again and puts the earlier hooks back.
class StatusFileLater : public ::testing::Test {
protected:
    void SetUp() override {
        // WriteRawFile puts hand-made files at this path, so its folder is made beforehand.
        std::filesystem::create_directories(std::filesystem::path(StatusPath()).parent_path());
        // Installs an empty set just to get hold of the one in place; InstallFixtureHooks then
        // puts in the fixture's own.
        previous_ = SetSessionStatusHooks(SessionStatusHooks{});
        Hooks = HookRecord{};
        InstallFixtureHooks();
        ClearShownMessages();
        std::remove(StatusPath().c_str());
        ResetSessionStatusValues();
        ResetSessionStatusCarried();
        ClearMetronomeLayers();
    }
    void TearDown() override {
        std::remove(StatusPath().c_str());
        SetSessionStatusHooks(previous_);
        ResetSessionStatusValues();
        ResetSessionStatusCarried();
        ClearMetronomeLayers();
        // A zero first unit makes the path an empty string for the tests that follow.
        FepListPath[0] = 0;
    }

private:
    SessionStatusHooks previous_{};
};

}  // namespace

TEST_F(StatusFileLater, EveryLaterValueSurvivesASaveAndALoad) {
    // The folder has to exist: a load puts an output folder that is gone back to its default, and
    // the comparison with this path would fail.
    const std::filesystem::path stems = std::filesystem::temp_directory_path() / "korvo-status-stems";
    std::filesystem::create_directories(stems);
    // A reference to the global itself, so after the reset and the load it shows what came from
    // the file.
    SessionStatusValues& values = StatusValues;
    values.scriptDescriptionPopup = 1;
    values.lastScriptTemplate = 3;
    values.scriptListEntries = {StatusScriptListEntry{u"Drums", 1}, StatusScriptListEntry{u"Strings", 0}};
    // Nine of these 14 flags are 1 and five are 0. The eleven compared after the load account for
    // eight 1s and three 0s; the other three are checked against fixed start values instead.
    values.view = StatusViewFlags{1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 0};
    values.cutsExpanded = 0;
    values.furtherFlag = 1;
    values.markersOn = 1;
    WideCopy(values.stemsFolder, kStatusFolderUnits, Utf8ToWide(stems.string()).c_str());
    values.inputDevices = {StatusInputDevice{1, 7, u"Keys", 0x10}, StatusInputDevice{2, 9, u"Mic", 0}};
    values.nextInputDeviceId = 12;
    values.panels = {StatusPanelPlacement{3, 1, 2, 1, 0, 0, 240.5f}};
    // The two indexes differ, so a slot restored with them swapped would be noticed.
    values.dockSlots[3][7] = StatusDockSlot{180, 2};
    values.recentInstruments = {40, 3, 1000};
    StatusCarried.carriedWords[3] = 99;
    Hooks.runningScripts = {u"Arpeggiator", u"Tidy Up"};
    Hooks.paletteMark = 0xBEEF;
    PlaybackMetronomeLayer.level = -6;
    RecordingMetronomeLayer.level = 4;
    ASSERT_EQ(SaveSessionStatus(), nullptr) << "the status file could not be written";

    // Wipes what was saved, so a value found after the load must have come from the file. The
    // carried word and the metronome levels live outside StatusValues and are set back separately.
    ResetSessionStatusValues();
    StatusCarried.carriedWords[3] = 0;
    PlaybackMetronomeLayer.level = RecordingMetronomeLayer.level = 0;
    LoadSessionStatus(false);

    EXPECT_EQ(Hooks.scriptsStarted, (std::vector<std::u16string>{u"Arpeggiator", u"Tidy Up"}))
        << "the scripts that were running were not handed to the store";
    EXPECT_EQ(values.scriptDescriptionPopup, 1);
    EXPECT_EQ(values.lastScriptTemplate, 3) << "the last template chosen was lost";
    ASSERT_EQ(values.scriptListEntries.size(), 2u) << "the FepScript list entries were lost";
    EXPECT_EQ(std::u16string(values.scriptListEntries[1].name), u"Strings");
    EXPECT_EQ(values.scriptListEntries[0].flag, 1);
    const StatusViewFlags& view = values.view;
    EXPECT_EQ((std::vector<int>{view.semitoneGuides, view.octaveGuides, view.keyboard, view.playButton,
                                view.barLines, view.beatMarkers, view.timeGuide, view.lightMode, view.straightNotes,
                                view.guitarChords, view.chordTrackOption}),
              (std::vector<int>{1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1}))
        << "a View menu flag was not restored";
    EXPECT_EQ(view.greenScreen, 0) << "the green screen must start off";
    EXPECT_EQ(view.looping, 1) << "looping must start on";
    EXPECT_EQ(view.audition, 1) << "audition must start on";
    EXPECT_EQ(values.cutsExpanded, 0);
    EXPECT_EQ(values.furtherFlag, 1);
    EXPECT_EQ(values.markersOn, 1);
    EXPECT_EQ(StatusCarried.carriedWords[3], 99) << "carried word 4 was lost";
    EXPECT_EQ(WideToUtf8(values.stemsFolder), stems.string()) << "the chosen Stems folder was lost";
    ASSERT_EQ(values.inputDevices.size(), 2u) << "the input devices were lost";
    EXPECT_EQ(std::u16string(values.inputDevices[0].name), u"Keys");
    EXPECT_EQ(values.inputDevices[1].id, 9);
    EXPECT_EQ(values.nextInputDeviceId, 12);
    ASSERT_EQ(values.panels.size(), 1u) << "the panel placement was lost";
    // 240.5 has an exact binary form, so plain equality is enough for this float.
    EXPECT_EQ(values.panels[0].size, 240.5f);
    EXPECT_EQ(values.dockSlots[3][7].extent, 180);
    EXPECT_EQ(Hooks.paletteRead, 0xBEEF) << "the Sound Palette block was not handed back to the palette";
    EXPECT_EQ(Hooks.presetsAdded, 0) << "built-in presets were added over a palette read whole";
    EXPECT_EQ(values.recentInstruments, (std::vector<uint16_t>{40, 3, 1000})) << "the recent instruments were lost";
    EXPECT_EQ(PlaybackMetronomeLayer.level, -6) << "the metronome layer of new tracks was lost";
    EXPECT_EQ(RecordingMetronomeLayer.level, 4) << "the second metronome layer was lost";
    // The test sets levels but no id, so this id has to be in place without its help.
    EXPECT_EQ(PlaybackMetronomeLayer.id, kMetronomeLayerId) << "a restored metronome layer lost its id";
    std::filesystem::remove_all(stems);
}

TEST_F(StatusFileLater, OlderLayoutsPutEachViewFlagInItsPlace) {
    // After the six leading flags, each version's bytes in file order, and what must land where.
    struct Row {
        uint16_t version;
        std::vector<uint8_t> after;
        // What StatusValues must hold after the load. A field the version lacks is expected at its
        // reset value, such as 1 for cutsExpanded and 0 for furtherFlag in versions 8 to 11.
        int timeGuide, lightMode, cutsExpanded, furtherFlag;
    };
    // In versions 13 and 16 the last two bytes, 0 and 1, land in cutsExpanded and furtherFlag.
    // Both are the opposite of the reset values, so a byte put in the wrong place shows. Versions
    // 10, 11 and 13 carry a 1 for the green screen, which must still come out as 0.
    const std::vector<Row> rows = {
        {8, {}, 0, 0, 1, 0},
        {9, {1}, 0, 0, 1, 0},                       // a trailing byte, ignored
        {10, {1, 1}, 0, 0, 1, 0},                   // green screen, a trailing byte
        {11, {1, 1, 1}, 1, 0, 1, 0},                // green screen, time guide, ignored byte
        {13, {1, 1, 1, 0, 1}, 1, 0, 0, 1},          // ... FepCuts expanded (0), the further flag (1)
        {16, {0, 1, 1, 0, 1, 0, 1}, 1, 1, 0, 1},    // ... light mode, straight notes, looping, 30, 31
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("version " + std::to_string(row.version));
        // Without this reset a flag that the row's version lacks would keep the value loaded by
        // the row before.
        ResetSessionStatusValues();
        StatusBytes file = UpToViewFlags(row.version);
        for (uint8_t byte : row.after) file.U8(byte);
        WriteRawFile(StatusPath(), file.bytes);
        LoadSessionStatus(false);
        const SessionStatusValues& values = StatusValues;
        EXPECT_EQ(values.view.octaveGuides, 1) << "the leading flags were not read";
        EXPECT_EQ(values.view.greenScreen, 0) << "the green screen was taken from the file";
        EXPECT_EQ(values.view.timeGuide, row.timeGuide);
        EXPECT_EQ(values.view.lightMode, row.lightMode);
        EXPECT_EQ(values.cutsExpanded, row.cutsExpanded);
        EXPECT_EQ(values.furtherFlag, row.furtherFlag);
    }
}

TEST_F(StatusFileLater, AnOutputFolderThatIsGoneGoesBackToItsDefaultWithAMessageAtStartUp) {
    StatusBytes file = UpToViewFlags(20);
    // Continues after the leading flags with nine flag bytes, a 32-bit value and one more byte,
    // then the two folder lines, Stems before Feps. The file ends there.
    file.U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(1).U8(0).U8(0).I32(0).U8(0);
    file.Text(u"/nowhere/korvo-stems").Text(u"/nowhere/korvo-feps");
    WriteRawFile(StatusPath(), file.bytes);
    char16_t defaultStems[kFolderPathCapacity];
    GetUserDocumentsPath(defaultStems, u"Stems");

    // Loaded with false, the folder goes back to its default without a message. The same file is
    // then loaded with true, which stands for start-up and adds the messages.
    LoadSessionStatus(false);
    EXPECT_EQ(std::u16string(StatusValues.stemsFolder), std::u16string(defaultStems));
    EXPECT_EQ(ShownMessageCount(), 0u) << "a folder message was shown outside start-up";

    LoadSessionStatus(true);
    EXPECT_EQ(std::u16string(StatusValues.stemsFolder), std::u16string(defaultStems))
        << "a folder that no longer exists was kept";
    const std::vector<std::u16string> shown = ShownMessages();
    // The messages are expected in the order of the folders in the file. The count is an ASSERT
    // because the lines below index both entries.
    ASSERT_EQ(shown.size(), 2u) << "each reset folder gets one message";
    EXPECT_NE(shown[0].find(u"The Stems output folder is no longer valid"), std::u16string::npos);
    EXPECT_NE(shown[1].find(u"The Feps output folder is no longer valid"), std::u16string::npos);
}

TEST_F(StatusFileLater, DamagedBlocksStopTheReadingAndTheStartUpStepsStillRun) {
    Hooks.runningScripts = {u"Arpeggiator"};
    StatusValues.recentInstruments = {5};
    PlaybackMetronomeLayer.level = -3;
    ASSERT_EQ(SaveSessionStatus(), nullptr);
    // Kept in memory as the intact file from which the cut versions below are made.
    const std::vector<uint8_t> good = FileBytes(StatusPath());

    // A refused palette block: the built-in presets stand in and nothing after it is read.
    Hooks.paletteRefused = true;
    // The saved file holds {5}, so a list that is still empty after the load proves that reading
    // stopped at the palette block.
    StatusValues.recentInstruments.clear();
    LoadSessionStatus(true);
    EXPECT_EQ(Hooks.presetsAdded, 1) << "no presets were added for a refused palette block";
    EXPECT_EQ(Hooks.palettesBuilt, 1) << "the palette was not built at start-up";
    EXPECT_TRUE(StatusValues.recentInstruments.empty()) << "fields after a refused block were read";

    // A metronome layer cut off by the end of the file: both layers are cleared.
    Hooks = HookRecord{};
    // The levels are made non-zero in memory, so the zeros expected after the load can come only
    // from clearing. The new HookRecord above also lets the palette be accepted again.
    PlaybackMetronomeLayer.level = -3;
    RecordingMetronomeLayer.level = 4;
    std::vector<uint8_t> cut = good;
    // Dropping the last 30 bytes damages the metronome layers but spares the recent instruments
    // before them. That list was empty until now, so the {5} checked below was read by this load.
    cut.resize(cut.size() - 30);
    WriteRawFile(StatusPath(), cut);
    LoadSessionStatus(false);
    EXPECT_EQ(PlaybackMetronomeLayer.level, 0) << "a metronome layer survived a damaged layer block";
    EXPECT_EQ(RecordingMetronomeLayer.level, 0) << "a metronome layer survived a damaged layer block";
    EXPECT_EQ(StatusValues.recentInstruments, (std::vector<uint16_t>{5})) << "the fields before it were lost";

    // A file cut inside the value slots: the scripts are still installed, without a list, and the
    // presets added.
    Hooks = HookRecord{};
    cut = good;
    // Keeps the first 40 bytes, which end before the list of running scripts.
    cut.resize(40);
    WriteRawFile(StatusPath(), cut);
    LoadSessionStatus(true);
    EXPECT_EQ(Hooks.scriptInstalls, 1) << "the FepScripts were not installed after a cut file";
    // The reading never reached the list, so the store is called with a null file rather than one
    // at the wrong position.
    EXPECT_TRUE(Hooks.installedWithoutList);
    EXPECT_EQ(Hooks.palettesBuilt, 1);
    EXPECT_EQ(Hooks.presetsAdded, 1);

    // More input devices than the table holds: reading stops there, the presets are added.
    Hooks = HookRecord{};
    StatusBytes many = UpToViewFlags(22);
    // The same layout as in the version 20 file above: nine flag bytes, a 32-bit value, a byte and
    // two folder lines, here empty. The device count comes next.
    for (int flag = 0; flag < 9; ++flag) many.U8(0);
    many.I32(0).U8(0).Text(u"").Text(u"").I32(129);
    WriteRawFile(StatusPath(), many.bytes);
    LoadSessionStatus(false);
    // The presets are added although this load is not a start-up one, because the reading stopped
    // before the palette block.
    EXPECT_EQ(Hooks.presetsAdded, 1);
    EXPECT_TRUE(StatusValues.inputDevices.empty()) << "devices were read from a file with too many";
}

TEST_F(StatusFileLater, NoFileInstallsTheScriptsWithoutAListAndAddsThePresets) {
    // SetUp has removed the status file. Non-zero levels are set first so that the clearing can be
    // seen.
    PlaybackMetronomeLayer.level = -6;
    RecordingMetronomeLayer.level = 4;
    LoadSessionStatus(true);
    // With no file the start-up steps match those after the cut file: one install without a list,
    // one palette build and one round of presets.
    EXPECT_EQ(Hooks.scriptInstalls, 1);
    EXPECT_TRUE(Hooks.installedWithoutList);
    EXPECT_EQ(Hooks.palettesBuilt, 1);
    EXPECT_EQ(Hooks.presetsAdded, 1);
    EXPECT_EQ(PlaybackMetronomeLayer.level, 0) << "the metronome layers were not cleared to their defaults";
    EXPECT_EQ(RecordingMetronomeLayer.level, 0) << "the metronome layers were not cleared to their defaults";
}
