// The editor and engine settings through the JSON settings file of the test's own XDG_CONFIG_HOME:
// first-run values, the clamps applied while loading, a save and load round trip of every value, the
// written-only rows, the shared-folder reset asked for by "QD Reset Mixes", and the messages and save of
// ApplyPreferenceChanges.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "app/editor_settings.h"
#include "app/preferences_window.h"
#include "app/shell_window_state.h"
#include "document/timing/playback_mode.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "editor/editor_state_routines.h"
#include "media/pro_tools_running.h"
#include "app/exports/svp_export.h"
#include "media/svp_project_format.h"
#include "platform/app_folder_tree.h"
#include "platform/folders.h"
#include "platform/message_text.h"
#include "platform/settings_store.h"
#include "platform/system_string.h"
#include "support/shown_messages.h"

namespace {

using Json = nlohmann::json;

// Drives the settings code through its real file: a test either writes chosen rows with WriteFile
// and loads them, or fills the in-memory values, saves and inspects the result with ReadFile. The
// values live in process-wide globals (DLSettings, the track table, the time-signature defaults,
// the meter placement), so SetUp and TearDown reset them around each test. Most checks depend on
// memory holding something other than the expected value before a load, since otherwise a load
// that did nothing would pass. General and global settings have separate load and save calls but
// share one file.
class EditorSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // With no file present, a test that writes none sees a first run.
        std::filesystem::remove(SettingsFilePath());
        DLSettings = DLSettingStartValues();
        // Zeroed rather than given its first-run values, so the first-run test can tell that
        // loading filled it in.
        MeterWindowPlacement = {0, 0, 0, 0, 0, 0};
        DLTracks[0] = DLTrack{};
        DLNumTracks = 0;
        // Index -1 means no current track; loaded time signatures then go to the two defaults
        // below instead of a track.
        DLCurrentTrack = -1;
        DefaultTimeSigTop = 4;
        DefaultTimeSigBottom = 4;
        PreferenceChangeFlags = {0, 0};
        ClearShownMessages();
    }
    void TearDown() override {
        std::filesystem::remove(SettingsFilePath());
        DLSettings = DLSettingStartValues();
        DLTracks[0] = DLTrack{};
        DLNumTracks = 0;
        DLCurrentTrack = -1;
        DefaultTimeSigTop = 4;
        DefaultTimeSigBottom = 4;
    }

    // Replaces the whole file, so a key left out of values is absent for the next load. The folder
    // is created first because an output stream does not make missing directories. Keys in the
    // file end in a dot, which the callers include.
    static void WriteFile(const Json& values) {
        std::filesystem::create_directories(std::filesystem::path(SettingsFilePath()).parent_path());
        std::ofstream out(SettingsFilePath(), std::ios::binary | std::ios::trunc);
        out << values.dump();
    }
    // Parses with exceptions off, so a missing or damaged file gives a discarded value instead of
    // throwing here. Calling value() on such a result does throw, which is why the round-trip test
    // asserts is_object() first.
    static Json ReadFile() {
        std::ifstream in(SettingsFilePath(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return Json::parse(text, nullptr, false);
    }
    // One current track, as after a document was opened.
    static void MakeCurrentTrack() {
        // All three are set together: the slot is marked in use, the count covers it, and index 0
        // makes it current.
        DLTracks[0].flags = kTrackSlotInUse;
        DLNumTracks = 1;
        DLCurrentTrack = 0;
    }
};

// Builds the expected path from the same message text and documents folder the program has at
// hand, so the check holds for whatever folder name the message key yields and whatever home the
// test runs under.
std::string DocumentsFolderWith(const char* key) {
    char16_t subFolder[256];
    LoadString(0, key, subFolder, 256);
    char16_t path[1024];
    GetUserDocumentsPath(path, subFolder);
    return WideToUtf8(path);
}

}  // namespace

// Both loads run without a settings file, so the expected numbers are what each load leaves when
// its rows are missing.
TEST_F(EditorSettingsTest, FirstRunGivesTheStartValues) {
    LoadDLGeneralSettings();
    LoadDLGlobalSettings();
    // The 64-bit columns let booleans, signed and unsigned settings share one table, including the
    // -1 that marks speed and quality as unset.
    struct Row {
        const char* name;
        int64_t value;
        int64_t expected;
    };
    // The meter rows start from zeros set in SetUp, so 400 by 256 at offset 200, -78 must come
    // from the load. Drawing gradients and the engine version are likewise checked after loading,
    // not as start values.
    const Row rows[] = {
        {"DL Draw smooth lines", DLSettings.drawSmoothLines, 1},
        {"DL Draw gradients is off after loading", DLSettings.drawGradients, 0},
        {"DL Metronome state", DLSettings.metronomeState, 1},
        {"DL Metronome tempo", DLSettings.metronomeTempo, 120},
        {"time signature top without a track", DefaultTimeSigTop, 4},
        {"time signature bottom without a track", DefaultTimeSigBottom, 4},
        {"DL Snap To Beat Markers", DLSettings.snapToBeatMarkers, 1},
        {"DL Playback Mode", PlaybackModeSetting, 2},
        {"DL Note Mode", DLSettings.noteMode, 4},
        {"DL Scale Mode", DLSettings.scaleMode, 32},
        {"DL Meter width", MeterWindowPlacement.width, 400},
        {"DL Meter height", MeterWindowPlacement.height, 256},
        {"DL Meter x-offset", MeterWindowPlacement.xOffset, 200},
        {"DL Meter y-offset", MeterWindowPlacement.yOffset, -78},
        {"DL Meter anchor", MeterWindowPlacement.anchorCorner, 2},
        {"DL Input wave quality", DLSettings.inputWaveQuality, 1},
        {"DL Save Timing", DLSettings.saveTiming, 2},
        {"single instrument choice", DLSettings.singleInstrumentChoice, 1},
        {"FepLink separation choice", DLSettings.feplinkSeparationChoice, 0},
        {"separation choice", DLSettings.separationChoice, 3},
        {"bass stem", DLSettings.separateBass, 1},
        {"drums stem", DLSettings.separateDrums, 1},
        {"voice stem", DLSettings.separateVoice, 1},
        {"other stem", DLSettings.separateOther, 1},
        {"guitar and piano stems", DLSettings.separateGuitarPiano, 0},
        {"use GPU", DLSettings.useGpu, 1},
        {"speed and quality unset", DLSettings.speedQualityChoice, -1},
        {"engine version raised to the oldest one run", DLSettings.mlEngineVersion, 4},
        {"Show DLLowCoresWarning dialog", DLSettings.showLowCoresWarning, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value, row.expected) << "wrong value on a first run";
    }
    EXPECT_EQ(std::u16string(DLSettings.defaultInstrument), u"Piano") << "the default instrument is not Piano";
    // The start value of the folder is not usable as a path, so loading has to put a real one in
    // its place; the same holds for the script folder below.
    EXPECT_EQ(WideToUtf8(DLSettings.saveDirectory), DocumentsFolderWith("MGS_FCmyrecordedmusic"))
        << "an empty save folder must become the recordings folder";
    EXPECT_EQ(WideToUtf8(DLSettings.fepScriptSaveDirectory), DocumentsFolderWith("MGS_QDmyfepscripts"))
        << "an empty FepScript folder must become the user's FepScripts folder";
}

// Each row stores a single value, loads, and looks at the one field it affects. The member pointer
// in the row picks that field, so settings of the same type share the loop.
TEST_F(EditorSettingsTest, DamagedOrOutOfRangeValuesAreBroughtIntoRange) {
    struct Row {
        const char* key;
        int32_t stored;
        int32_t DLSettingValues::*field;
        int32_t expected;
    };
    // A tempo that is too low falls back to 120 and is not raised to the nearest allowed one: 20
    // and -5 both give 120, while 30 is kept. The speed and quality choice is clamped instead, so
    // 3 becomes 2, and -1 passes through as unset.
    const Row rows[] = {
        {"DL Metronome tempo", 20, &DLSettingValues::metronomeTempo, 120},
        {"DL Metronome tempo", 30, &DLSettingValues::metronomeTempo, 30},
        {"DL Metronome tempo", -5, &DLSettingValues::metronomeTempo, 120},
        // The speed and quality choice keeps what the user chose, up to the highest kept choice.
        {"QD Fepper Speed Quality Choice", 2, &DLSettingValues::speedQualityChoice, 2},
        {"QD Fepper Speed Quality Choice", 3, &DLSettingValues::speedQualityChoice, 2},
        {"QD Fepper Speed Quality Choice", 1, &DLSettingValues::speedQualityChoice, 1},
        {"QD Fepper Speed Quality Choice", -1, &DLSettingValues::speedQualityChoice, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " stored as " + std::to_string(row.stored));
        // The row names leave out the closing dot of the file's keys; it is added here.
        WriteFile({{std::string(row.key) + ".", row.stored}});
        // Start values come back for each row, so a result left by the previous row cannot satisfy
        // this one.
        DLSettings = DLSettingStartValues();
        LoadDLGeneralSettings();
        LoadDLGlobalSettings();
        EXPECT_EQ(DLSettings.*row.field, row.expected) << "the stored value was not brought into range";
    }

    // Pairs of stored and loaded version. The limit works from below only as far as these go: 2 is
    // raised to 4, 4 stays, and 7 is kept.
    const int32_t versions[][2] = {{2, 4}, {4, 4}, {7, 7}};
    for (const auto& version : versions) {
        SCOPED_TRACE("engine version stored as " + std::to_string(version[0]));
        WriteFile({{"QD Fepper ML Engine Version.", version[0]}});
        LoadDLGlobalSettings();
        EXPECT_EQ(DLSettings.mlEngineVersion, version[1]) << "the engine version must be at least 4";
    }

    // A current track is needed here, because the loaded signature is checked in the track and not
    // in the defaults. The type has no such correction in this case: 3 is read as stored.
    MakeCurrentTrack();
    WriteFile({{"DL Timesig Top.", 0}, {"DL Timesig Bottom.", 0}, {"DL Timesig Type.", 3}});
    LoadDLGeneralSettings();
    EXPECT_EQ(DLTracks[0].timeSigNumerator, 4) << "a numerator of 0 must load as 4";
    EXPECT_EQ(DLTracks[0].timeSigDenominator, 4) << "a denominator of 0 must load as 4";
    EXPECT_EQ(DLTracks[0].timeSigType, 3) << "the time-signature type was not read into the current track";
}

// Gives the settings values that mostly differ from their first-run ones, saves, wipes memory,
// loads, and compares. A row that is written but not read, or read under another key, then shows
// the start value and fails.
TEST_F(EditorSettingsTest, SavedValuesLoadBackUnchanged) {
    MakeCurrentTrack();
    DLTracks[0].timeSigNumerator = 6;
    DLTracks[0].timeSigDenominator = 8;
    DLTracks[0].timeSigType = 1;
    DLSettingValues& v = DLSettings;
    v.vstRhythmAnalysis = true;
    v.drawSmoothLines = false;
    v.metronomeState = 0;
    v.metronomeTempo = 96;
    // The count includes the terminating zero: USB Interface has 13 units, so 14 are copied.
    // Whoever changes one of these texts must change its count too, or the stored string loses its
    // end or reads past the literal.
    std::char_traits<char16_t>::copy(v.outputAudioDevice, u"USB Interface", 14);
    v.playbackSampleRate = 48000;
    v.snapToSemitoneGuides = false;
    v.autoPitchToScale = true;
    std::char_traits<char16_t>::copy(v.defaultInstrument, u"Cello", 6);
    v.boostSpeed = true;
    v.inputWaveQuality = 3;
    v.saveFilter = 2;
    std::char_traits<char16_t>::copy(v.saveDirectory, u"/music/out", 11);
    std::char_traits<char16_t>::copy(v.fepScriptSaveDirectory, u"/music/scripts", 15);
    v.singleInstrumentChoice = 5;
    v.feplinkSeparationChoice = 2;
    v.separationChoice = 1;
    v.separateDrums = false;
    v.separateGuitarPiano = true;
    v.downmixToMono = true;
    v.reduceThreads = true;
    v.saveStemsOnly = true;
    v.useGpu = false;
    v.speedQualityChoice = 1;
    v.mlEngineVersion = 9;
    v.shownHQMessage = true;
    v.showLowCoresWarning = false;
    // In this order the values are a first member that is not compared below, then x-offset -40,
    // y-offset 12, width 320, height 200 and anchor 1.
    MeterWindowPlacement = {0, -40, 12, 320, 200, 1};
    // A copy by value, because DLSettings itself is overwritten before the comparison.
    const DLSettingValues saved = DLSettings;
    // Both saves go to the same file, so the second must leave the rows of the first in place for
    // the loads below to find them.
    SaveDLGlobalSettings();
    SaveDLGeneralSettings();

    // Memory is wiped here, so what the checks find afterwards can only have come from the file.
    // The track gets 4/4 and type 0, which differ from the saved 6/8 and type 1.
    DLSettings = DLSettingStartValues();
    MeterWindowPlacement = {0, 0, 0, 0, 0, 0};
    DLTracks[0].timeSigNumerator = 4;
    DLTracks[0].timeSigDenominator = 4;
    DLTracks[0].timeSigType = 0;
    LoadDLGeneralSettings();
    LoadDLGlobalSettings();

    struct Row {
        const char* name;
        int64_t value;
        int64_t expected;
    };
    // Settings inside DLSettings are compared with the saved copy; the track's signature and the
    // meter placement lie outside that struct, so their expected numbers are written out.
    const Row rows[] = {
        {"DL VST Rhythm Analysis", DLSettings.vstRhythmAnalysis, saved.vstRhythmAnalysis},
        {"DL Draw smooth lines", DLSettings.drawSmoothLines, saved.drawSmoothLines},
        {"DL Metronome state", DLSettings.metronomeState, saved.metronomeState},
        {"DL Metronome tempo", DLSettings.metronomeTempo, saved.metronomeTempo},
        {"DL Timesig Top", DLTracks[0].timeSigNumerator, 6},
        {"DL Timesig Bottom", DLTracks[0].timeSigDenominator, 8},
        {"DL Timesig Type", DLTracks[0].timeSigType, 1},
        {"DL Playback Sample Rate", DLSettings.playbackSampleRate, saved.playbackSampleRate},
        {"DL Snap To Semitone Guides", DLSettings.snapToSemitoneGuides, saved.snapToSemitoneGuides},
        {"DL Auto Pitch To Scale", DLSettings.autoPitchToScale, saved.autoPitchToScale},
        {"DL Meter width", MeterWindowPlacement.width, 320},
        {"DL Meter height", MeterWindowPlacement.height, 200},
        {"DL Meter x-offset", MeterWindowPlacement.xOffset, -40},
        {"DL Meter y-offset", MeterWindowPlacement.yOffset, 12},
        {"DL Meter anchor", MeterWindowPlacement.anchorCorner, 1},
        {"DL Boost speed", DLSettings.boostSpeed, saved.boostSpeed},
        {"DL Input wave quality", DLSettings.inputWaveQuality, saved.inputWaveQuality},
        {"DL Save Filter", DLSettings.saveFilter, saved.saveFilter},
        {"single instrument choice", DLSettings.singleInstrumentChoice, saved.singleInstrumentChoice},
        {"FepLink separation choice", DLSettings.feplinkSeparationChoice, saved.feplinkSeparationChoice},
        {"separation choice", DLSettings.separationChoice, saved.separationChoice},
        {"drums stem", DLSettings.separateDrums, saved.separateDrums},
        {"guitar and piano stems", DLSettings.separateGuitarPiano, saved.separateGuitarPiano},
        {"downmix to mono", DLSettings.downmixToMono, saved.downmixToMono},
        {"reduce threads", DLSettings.reduceThreads, saved.reduceThreads},
        {"save stems only", DLSettings.saveStemsOnly, saved.saveStemsOnly},
        {"use GPU", DLSettings.useGpu, saved.useGpu},
        {"speed and quality", DLSettings.speedQualityChoice, saved.speedQualityChoice},
        {"engine version", DLSettings.mlEngineVersion, saved.mlEngineVersion},
        {"shown HQ message", DLSettings.shownHQMessage, saved.shownHQMessage},
        {"Show DLLowCoresWarning dialog", DLSettings.showLowCoresWarning, saved.showLowCoresWarning},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value, row.expected) << "a saved value did not load back";
    }
    EXPECT_EQ(std::u16string(DLSettings.outputAudioDevice), u"USB Interface") << "output device lost";
    EXPECT_EQ(std::u16string(DLSettings.defaultInstrument), u"Cello") << "default instrument lost";
    EXPECT_EQ(std::u16string(DLSettings.saveDirectory), u"/music/out") << "save folder lost";
    EXPECT_EQ(std::u16string(DLSettings.fepScriptSaveDirectory), u"/music/scripts") << "FepScript folder lost";

    // A second shut-down after this start writes the options that loading switched off as off.
    SaveDLGlobalSettings();
    SaveDLGeneralSettings();
    const Json file = ReadFile();
    ASSERT_TRUE(file.is_object()) << "the settings file is not readable";
    // Booleans are stored as the texts True and False, numbers as JSON numbers. The fallback given
    // to value() differs from the expected result in each of these four checks, so a row missing
    // from the file fails too.
    EXPECT_EQ(file.value("DL Draw gradients.", std::string()), "False") << "the retired gradient option is saved on";
    EXPECT_EQ(file.value("QD Fepper Use Cloud.", std::string()), "False") << "the cloud option must be saved off";
    EXPECT_EQ(file.value("DL Playback Mode.", 0), 2) << "the playback mode was not written";
    EXPECT_EQ(file.value("DL Save Timing.", 0), 2) << "the save timing was not written";
}

// The hand-overs' outside programs and the vocal synthesiser's voices: read from the file into the
// values the hand-overs look at, written back at shut-down, and emptied by a file that has none.
TEST_F(EditorSettingsTest, HandOverProgramIdsAndVoiceNamesAreSettings) {
    // The row points at the global text buffer itself, so the loops can read it and also empty it.
    struct Row {
        const char* key;
        char16_t* value;
        const char* text;
    };
    const Row rows[] = {
        {"QD Pro Tools Desktop Entry.", ProToolsDesktopEntryId, "daw.desktop"},
        {"QD Vocal Synth Pro Desktop Entry.", SvpProEditionId, "synth-pro.desktop"},
        {"QD Vocal Synth Basic Desktop Entry.", SvpBasicEditionId, "synth-basic.desktop"},
        {"QD Vocal Synth Male Voice.", SvpMaleVoiceName, "Male Voice"},
        {"QD Vocal Synth Female Voice.", SvpFemaleVoiceName, "Female Voice"},
    };
    Json file = Json::object();
    for (const Row& row : rows) file[row.key] = row.text;
    WriteFile(file);
    LoadDLGlobalSettings();
    for (const Row& row : rows) {
        EXPECT_EQ(WideToUtf8(row.value), row.text) << row.key << " was not read into its value";
        // Emptied after the check, so the save below has empty ids to write and the only text left
        // is the one put in next.
        row.value[0] = 0;
    }
    std::char_traits<char16_t>::copy(SvpMaleVoiceName, u"Kept", 5);
    SaveDLGlobalSettings();
    const Json saved = ReadFile();
    EXPECT_EQ(saved.value("QD Vocal Synth Male Voice.", std::string()), "Kept") << "a voice name was not saved";
    // The fallback is a question mark, so an id saved as empty text can be told apart from a row
    // that was not written at all.
    EXPECT_EQ(saved.value("QD Pro Tools Desktop Entry.", std::string("?")), "") << "an emptied id was not saved";

    // The male voice still holds Kept in memory at this point. The load must therefore clear a
    // value whose key is missing, not merely leave it alone.
    WriteFile(Json::object());
    LoadDLGlobalSettings();
    for (const Row& row : rows) EXPECT_EQ(row.value[0], 0) << row.key << " must be empty on a first run";
}

TEST_F(EditorSettingsTest, WrittenOnlyRowsAndLongTextsLoadAsFixedValues) {
    // Longer than the 127 units that are kept; the name is to be cut to its beginning, not
    // rejected.
    const std::u16string longName(200, u'x');
    WriteFile({{"DL Playback Mode.", 7},
               {"DL Note Mode.", 7},
               {"DL Save Timing.", 9},
               {"QD Fepper Use Cloud.", "True"},
               {"DL Default Instrument.", WideToUtf8(longName.c_str())}});
    // Set on in memory as well as in the file, so only a load that forces the option off can pass.
    DLSettings.useCloud = true;
    // Three different values are in play: 1 in memory, 7 in the file and 2 expected. The result
    // shows that loading neither keeps the old mode nor reads the stored one.
    PlaybackModeSetting = 1;
    LoadDLGlobalSettings();
    EXPECT_EQ(PlaybackModeSetting, 2u) << "the playback mode is not taken from the file";
    EXPECT_EQ(DLSettings.noteMode, 4) << "the note mode is not taken from the file";
    EXPECT_EQ(DLSettings.saveTiming, 2) << "the save timing is not taken from the file";
    EXPECT_FALSE(DLSettings.useCloud) << "the cloud option must be off after loading";
    EXPECT_EQ(std::u16string(DLSettings.defaultInstrument), longName.substr(0, 127))
        << "the default instrument keeps at most 127 units";
}

// A marker file in the shared folder shows whether a load emptied it: the marker must survive a
// stored False, vanish on True, and survive again once the settings have been saved.
TEST_F(EditorSettingsTest, ResetMixesEmptiesTheSharedFolderOnceAndIsSavedOff) {
    // The folder must exist before the marker is written, since opening a stream does not create
    // it.
    CreateAppFolders(0);
    char16_t marker[1024];
    GetSharedFolderPath(marker, u"old mix.fw");
    const std::string markerPath = WideToUtf8(marker);
    std::ofstream(markerPath) << "mix";
    ASSERT_TRUE(std::filesystem::exists(markerPath)) << "the test could not write into the shared folder";

    // The control case: without it, a load that emptied the folder regardless of the setting would
    // pass the next check.
    WriteFile({{"QD Reset Mixes.", "False"}});
    LoadDLGlobalSettings();
    EXPECT_TRUE(std::filesystem::exists(markerPath)) << "the shared folder was emptied without being asked";

    WriteFile({{"QD Reset Mixes.", "True"}});
    LoadDLGlobalSettings();
    EXPECT_FALSE(std::filesystem::exists(markerPath)) << "the shared folder was not emptied";
    char16_t shared[1024];
    // A null name asks for the folder itself, where the call above asked for a file inside it.
    GetSharedFolderPath(shared, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(WideToUtf8(shared))) << "the shared folder was not made again";

    // The file still says True from the write above. This save must turn it to False, and the new
    // marker together with one more load then shows that the request was used up.
    SaveDLGlobalSettings();
    EXPECT_EQ(ReadFile().value("QD Reset Mixes.", std::string()), "False") << "the reset would run at every start";
    std::ofstream(markerPath) << "mix";
    LoadDLGlobalSettings();
    EXPECT_TRUE(std::filesystem::exists(markerPath)) << "the reset ran a second time";
}

TEST_F(EditorSettingsTest, ApplyingPreferencesTellsTheUserInOrderAndSaves) {
    char16_t needNew[512];
    char16_t needRestart[512];
    // The expected texts come from the message table by key, so the test follows a change of
    // wording or language.
    LoadString(0, "MGS_DLNeedNewForPrefs", needNew, 512);
    LoadString(0, "MGS_DLNeedRestartForPrefs", needRestart, 512);

    // The first flag asks for the new-document message and the second for the restart message, as
    // the later {0, 1} case shows.
    PreferenceChangeFlags = {1, 1};
    // A value other than the first-run 120, so finding 88 in the file proves that applying the
    // preferences saved it.
    DLSettings.metronomeTempo = 88;
    ApplyPreferenceChanges();
    // Asserted rather than expected, because the next two lines index the list and would read past
    // its end if fewer messages were shown.
    ASSERT_EQ(ShownMessageCount(), 2u) << "both preference messages must be shown";
    EXPECT_EQ(ShownMessages()[0], std::u16string(needNew)) << "the new-document message must come first";
    EXPECT_EQ(ShownMessages()[1], std::u16string(needRestart)) << "the restart message must come second";
    EXPECT_EQ(ReadFile().value("DL Metronome tempo.", 0), 88) << "the editor settings were not saved";

    // Shown messages pile up in one list, so it is emptied before each case for the counts to
    // start at zero.
    ClearShownMessages();
    PreferenceChangeFlags = {0, 1};
    ApplyPreferenceChanges();
    ASSERT_EQ(ShownMessageCount(), 1u) << "only the restart message was asked for";
    EXPECT_EQ(LastShownMessage(), std::u16string(needRestart)) << "the wrong message was shown";

    ClearShownMessages();
    PreferenceChangeFlags = {0, 0};
    ApplyPreferenceChanges();
    EXPECT_EQ(ShownMessageCount(), 0u) << "a message was shown though no change needs one";
}

TEST_F(EditorSettingsTest, TimeSignatureGoesToTheCurrentTrackOrTheDefaults) {
    // No track is current yet, as SetUp left it, so 3/8 has to land in the defaults.
    WriteFile({{"DL Timesig Top.", 3}, {"DL Timesig Bottom.", 8}});
    LoadDLGeneralSettings();
    EXPECT_EQ(DefaultTimeSigTop, 3) << "without a track the new-track numerator must be set";
    EXPECT_EQ(DefaultTimeSigBottom, 8) << "without a track the new-track denominator must be set";

    MakeCurrentTrack();
    // Put back to 4 because the first half left 3/8 there; the 12 now in the file must not reach
    // the defaults while a track is current.
    DefaultTimeSigTop = 4;
    DefaultTimeSigBottom = 4;
    WriteFile({{"DL Timesig Top.", 12}, {"DL Timesig Bottom.", 8}});
    LoadDLGeneralSettings();
    EXPECT_EQ(DLTracks[0].timeSigNumerator, 12) << "the current track's numerator was not set";
    EXPECT_EQ(DLTracks[0].timeSigDenominator, 8) << "the current track's denominator was not set";
    EXPECT_EQ(DefaultTimeSigTop, 4) << "with a current track the defaults must stay";
}
