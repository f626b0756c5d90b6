// The settings store and the General and Global settings through the JSON file in the test's own
// XDG_CONFIG_HOME: defaults and load rules, the boolean convention, byte blocks, the run counter over two
// runs, a save and load round trip, and hand-edited files of the wrong kind or broken.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include <string>

#include "app/general_settings.h"
#include "app/shell_window_state.h"
#include "platform/message_text.h"
#include "platform/settings_store.h"
#include "platform/system_string.h"
#include "storage/recent_files.h"

namespace {

using Json = nlohmann::json;

// Checks the settings store and the load and save functions built on it against the real file on
// disk. Tests put text into the file by hand or let the store write it, then read it back with a
// separate JSON parser, so that a mistake shared by the store's reader and writer still shows. The
// fixture deletes the file around each test, while the loaded settings are globals that live on
// between tests. The group name passed to the store does not appear in the file's keys.
constexpr const char16_t* kGroup = u"Global settings";

class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove(SettingsFilePath());
        // The list is a global, so paths loaded by an earlier test would otherwise still be in it.
        RecentFilesList = {};
    }
    void TearDown() override { std::filesystem::remove(SettingsFilePath()); }

    // Replaces the whole file behind the store's back, as a hand edit would. The folder is created
    // first because a test may call this before the store has written anything. Binary mode lets
    // the broken texts reach the disk byte for byte.
    static void WriteFile(const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(SettingsFilePath()).parent_path());
        std::ofstream out(SettingsFilePath(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Parsing runs without exceptions: a missing or broken file gives a discarded value, not a
    // throw. Calling value() on such a result does throw, so a test that is unsure of the file
    // checks is_object() first.
    static Json ReadFile() {
        std::ifstream in(SettingsFilePath(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return Json::parse(text, nullptr, false);
    }
};

std::string Utf8(const char16_t* text) {
    return WideToUtf8(text);
}

}  // namespace

TEST_F(SettingsFileTest, FileLivesUnderTheConfigHome) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(configHome, nullptr) << "the test home did not set XDG_CONFIG_HOME";
    EXPECT_EQ(SettingsFilePath(), std::string(configHome) + "/Quendal/Korvo.json") << "wrong settings file";
    ASSERT_EQ(WriteSettingInt(kGroup, u"Scan resolution", 600, 1), 1) << "a write was not synchronised";
    const Json file = ReadFile();
    ASSERT_TRUE(file.is_object()) << "the settings file is not a JSON object";
    EXPECT_EQ(file.value("Scan resolution.", 0), 600) << "the key must be the name followed by a dot";
    // The store writes to the settings path followed by ".new-" and the process id; process 1234
    // would use Korvo.json.new-1234. Once the write is done that name must be gone.
    EXPECT_FALSE(std::filesystem::exists(SettingsFilePath() + ".new-" + std::to_string(getpid())))
        << "the temporary file of the atomic write was left behind";
}

// Loads twice, first with no file and then with one whose values each touch a load rule. The
// second load runs over the globals the first one filled.
TEST_F(SettingsFileTest, DefaultsAndLoadRules) {
    // SetUp removed the file, so what these loads leave in the globals are the defaults the table
    // below expects.
    LoadGeneralSettings();
    LoadGlobalSettings();
    ClearTitleFields();
    // 64-bit values let flags, widths and negative offsets share one table. The names are labels
    // for the failure message, not keys of the file.
    struct Row {
        const char* name;
        int64_t value;
        int64_t expected;
    };
    // The globals are copied as the table is built, so the loads above must come first.
    const Row defaults[] = {
        {"Output Drag Mode", GeneralSettings.outputDragMode, 1},
        {"Splash screen", GeneralSettings.showSplashScreen, 1},
        {"Auto save period", GeneralSettings.autoSavePeriod, 5},
        {"Detail width", DetailWindowPlacement.width, 200},
        {"Detail height", DetailWindowPlacement.height, 300},
        {"Rhythm errors width", RhythmErrorsWindowPlacement.width, 200},
        {"Translucent Windows", GlobalSettings.translucentWindows, 1},
        {"View toolbar is false after loading", GlobalSettings.viewToolbar, 0},
        {"Scanning preview area left", GlobalSettings.scanningPreviewLeft, -1},
        {"Preview resolution", GlobalSettings.previewResolution, 50},
        {"View full detail is false after loading", GlobalSettings.viewFullDetail, 0},
        {"Detail x-offset", DetailWindowPlacement.xOffset, -16},
        {"Detail anchor", DetailWindowPlacement.anchorCorner, 1},
        {"Palette y-offset", PaletteWindowPlacement.yOffset, -16},
        {"Palette anchor", PaletteWindowPlacement.anchorCorner, 3},
        {"Rhythm errors x-offset", RhythmErrorsWindowPlacement.xOffset, 16},
        {"Rhythm errors anchor", RhythmErrorsWindowPlacement.anchorCorner, 2},
        {"Scan in grey shades is true after loading", GlobalSettings.scanInGreyShades, 1},
        {"Scan resolution", GlobalSettings.scanResolution, 300},
        {"Show Scanned Page Warning dialog is false after loading", GlobalSettings.showScannedPageWarningDialog, 0},
        {"Number of recent files", RecentFilesList.count, 0},
        {"Product run", ProductRunCount, 1},
    };
    for (const Row& row : defaults) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.value, row.expected) << "wrong value for an empty settings file";
    }
    char16_t recordings[256];
    // The folder's name is a message text, so it is looked up here and not spelled out; the
    // expectation then follows the text in use.
    LoadString(0, "MGS_FCmyrecordedmusic", recordings, 256);
    const std::string openFolder = Utf8(GlobalSettings.openDirectory);
    EXPECT_NE(openFolder.find("/Korvo/" + Utf8(recordings)), std::string::npos)
        << "an empty open folder did not become the recordings folder: " << openFolder;
    EXPECT_EQ(std::u16string(GlobalSettings.saveDirectory), std::u16string(GlobalSettings.openDirectory))
        << "the save folder must become the same folder";
    EXPECT_EQ(TitleFields[10][0], 0) << "a title text was not cleared";

    // Traced through the load: run 41 becomes 42, a count of 7 is cut to 5 so that "Recent file
    // 5", the sixth, is left out, and filter 258 is 256 + 2 and keeps 2 in its byte. The empty
    // save folder also discards the stored /music/in.
    WriteFile(R"({"Auto save period.": 0, "Product run.": 41, "Number of recent files.": 7,
        "Recent file 0.": "/a.fep", "Recent file 4.": "/e.fep", "Recent file 5.": "/f.fep",
        "Open Directory.": "/music/in", "Save Directory.": "", "Detail anchor.": 2, "Open Filter.": 258})");
    LoadGeneralSettings();
    LoadGlobalSettings();
    EXPECT_EQ(GeneralSettings.autoSavePeriod, 5) << "an auto-save period of 0 must load as 5";
    EXPECT_EQ(ProductRunCount, 42) << "the run count must be the stored value plus one";
    EXPECT_EQ(RecentFilesList.count, 5) << "more than five recent files were kept";
    // Index 4 is the last slot kept, which shows the cut drops entries past the fifth and not the
    // fifth itself.
    EXPECT_EQ(std::u16string(RecentFilesList.paths[4]), u"/e.fep") << "the fifth recent file was not read";
    EXPECT_EQ(DetailWindowPlacement.anchorCorner, 2) << "a stored anchor was not read";
    EXPECT_EQ(GlobalSettings.openFilter, 2) << "the open filter is kept in a byte";
    EXPECT_EQ(Utf8(GlobalSettings.saveDirectory), Utf8(GlobalSettings.openDirectory))
        << "one empty folder must set both";
    EXPECT_NE(Utf8(GlobalSettings.openDirectory), "/music/in") << "both folders must become the recordings folder";
}

TEST_F(SettingsFileTest, BooleansAreTrueOnlyForTrueInAnyCase) {
    struct Row {
        const char* stored;
        bool value;
    };
    // The trailing space in "True " shows that the text is compared whole, without trimming. An
    // empty text is a stored value as well and reads as false.
    const Row rows[] = {{"True", true}, {"true", true}, {"TRUE", true}, {"yes", false},
                        {"False", false}, {"", false}, {"True ", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        Json file = {{"View palette.", row.stored}};
        WriteFile(file.dump());
        // The default passed is true, so a false result can only come from the stored text.
        EXPECT_EQ(ReadSettingBool(kGroup, u"View palette", true, 1), row.value) << "wrong boolean reading";
    }
    ASSERT_EQ(WriteSettingBool(kGroup, u"View palette", false, 1), 1) << "the boolean was not written";
    EXPECT_EQ(ReadFile().value("View palette.", std::string()), "False") << "booleans are stored as False/True";
}

// Size goes in as the room in the buffer and comes out as the size of the block. For reading 0
// means success, 1 that the room is below the default's size and 2 that the block is too big; for
// writing 1 means success and 0 failure.
TEST_F(SettingsFileTest, ByteBlocks) {
    // The first six bytes take in zero, a leading zero digit, both sides of the sign bit and 255,
    // where a conversion through signed char or without padding would go wrong.
    const uint8_t defaults[16] = {0x00, 0x01, 0x7F, 0x80, 0xAB, 0xFF, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

    uint8_t block[16] = {};
    int32_t size = 16;
    // With no file the default is returned and also written to the file, which the check of the
    // stored text relies on.
    EXPECT_EQ(ReadSettingBytes(kGroup, u"Block", block, &size, defaults, 16, 1), 0) << "reading the default failed";
    EXPECT_EQ(size, 16) << "the default size was not reported";
    EXPECT_EQ(std::memcmp(block, defaults, 16), 0) << "the default bytes were not returned";
    EXPECT_EQ(ReadFile().value("Block.", std::string()), "00017F80ABFF060708090A0B0C0D0E0F")
        << "the default must be stored as 32 upper-case hexadecimal digits";

    uint8_t sentinel[20];
    // The 0xEE filling marks bytes that were never written. The buffer is not refilled later, so
    // the refused reads must leave it alone for the damaged block's check to mean anything.
    std::memset(sentinel, 0xEE, sizeof sentinel);
    // "Ten" has 20 digits, so it needs 10 bytes and does not fit into 8. The needed size comes
    // back in room, which lets a caller try again with a larger buffer.
    int32_t room = 8;
    WriteFile(R"({"Ten.": "00112233445566778899"})");
    EXPECT_EQ(ReadSettingBytes(kGroup, u"Ten", sentinel, &room, nullptr, 0, 1), 2) << "a block too big was read";
    EXPECT_EQ(room, 10) << "the needed size was not reported";
    EXPECT_EQ(sentinel[0], 0xEE) << "a refused read wrote into the buffer";

    // The stored block of 10 bytes would not fit into 4 either. The answer is 1 and not 2, so the
    // room is compared with the default's size of 16 before the stored block counts.
    room = 4;
    EXPECT_EQ(ReadSettingBytes(kGroup, u"Ten", sentinel, &room, defaults, 16, 1), 1)
        << "room below the default size must give 1";
    EXPECT_EQ(room, 4) << "a refused read changed the size";

    room = 20;
    // Eight characters report 4 bytes whatever they hold. Parsing writes 01 and 02 and ends at
    // "ZZ", so the 04 behind it is not read and the call still gives success.
    WriteFile(R"({"Short.": "0102ZZ04"})");
    EXPECT_EQ(ReadSettingBytes(kGroup, u"Short", sentinel, &room, nullptr, 0, 1), 0) << "a damaged block failed";
    EXPECT_EQ(room, 4) << "the size of a damaged block must still be its text's half length";
    EXPECT_EQ(sentinel[0], 1) << "the bytes before the damage were not read";
    EXPECT_EQ(sentinel[1], 2) << "the bytes before the damage were not read";
    EXPECT_EQ(sentinel[2], 0xEE) << "the parse went on past a pair that is not hexadecimal";

    // 600 digits make 300 bytes, which the stated room of 400 would take. The refusal therefore
    // comes from the length of the text and not from the room.
    room = 400;
    WriteFile(Json({{"Long.", std::string(600, 'A')}}).dump());
    EXPECT_EQ(ReadSettingBytes(kGroup, u"Long", sentinel, &room, nullptr, 0, 1), 2)
        << "a text longer than the reader's work buffer was read";
    EXPECT_EQ(room, 300) << "the needed size of a long block was not reported";

    room = 20;
    // Unlike the first read, there is no default to store, so the call succeeds, leaves the size
    // at 20 and adds no key.
    EXPECT_EQ(ReadSettingBytes(kGroup, u"Absent", sentinel, &room, nullptr, 0, 1), 0) << "no block, no default";
    EXPECT_EQ(room, 20) << "a missing block without default changed the size";
    EXPECT_FALSE(ReadFile().contains("Absent.")) << "a missing block without default was stored";

    // 256 is one byte past the largest block that may be stored.
    const uint8_t tooMany[256] = {};
    EXPECT_EQ(WriteSettingBytes(kGroup, u"Huge", tooMany, 256, 1), 0) << "a block over 255 bytes was stored";
}

// A save at exit stores every setting again; those the file holds already must not rewrite it, and a
// changed one must, also when another writer put a different value there since the last read.
TEST_F(SettingsFileTest, AWriteOfTheValueTheFileHoldsLeavesTheFileAsItIs) {
    // One line, as no rewrite of the store lays the file out: any rewrite shows in the text.
    const std::string held = R"({"Name.": "Ann", "Count.": 7, "Flag.": "True", "Block.": "01AB"})";
    const uint8_t block[2] = {0x01, 0xAB};
    const uint8_t otherBlock[2] = {0x01, 0xAC};
    // Compares the raw text, since a parsed file would look the same after a rewrite that changed
    // only its layout.
    const auto fileText = [] {
        std::ifstream in(SettingsFilePath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The write is a plain function pointer, so the row's lambda cannot capture; the bytes are
    // handed in as its argument.
    struct Row {
        const char* what;
        int32_t (*write)(const uint8_t* block);
        bool same;
        const char* key;
        Json expected;
    };
    const Row rows[] = {
        {"the same text", [](const uint8_t*) { return WriteSettingString(kGroup, u"Name", u"Ann", 1); }, true,
         "Name.", "Ann"},
        {"the same integer", [](const uint8_t*) { return WriteSettingInt(kGroup, u"Count", 7, 1); }, true, "Count.",
         7},
        {"the same boolean", [](const uint8_t*) { return WriteSettingBool(kGroup, u"Flag", true, 1); }, true,
         "Flag.", "True"},
        {"the same bytes", [](const uint8_t* bytes) { return WriteSettingBytes(kGroup, u"Block", bytes, 2, 1); },
         true, "Block.", "01AB"},
        {"another text", [](const uint8_t*) { return WriteSettingString(kGroup, u"Name", u"Bo", 1); }, false,
         "Name.", "Bo"},
        {"an integer as text", [](const uint8_t*) { return WriteSettingString(kGroup, u"Count", u"7", 1); }, false,
         "Count.", "7"},
        {"another boolean", [](const uint8_t*) { return WriteSettingBool(kGroup, u"Flag", false, 1); }, false,
         "Flag.", "False"},
        {"a new key", [](const uint8_t*) { return WriteSettingInt(kGroup, u"Fresh", 0, 1); }, false, "Fresh.", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WriteFile(held);
        // This read makes the store take up the hand-written file, so the write that follows is
        // compared with what that file holds.
        EXPECT_EQ(ReadSettingInt(kGroup, u"Count", 0, 1), 7) << "the hand-written file was not read";
        // A skipped write must report 1 as well: the result says that the file holds the value,
        // not that it was rewritten.
        EXPECT_EQ(row.write(block), 1) << "the write was not reported as stored";
        if (row.same) {
            EXPECT_EQ(fileText(), held) << "a write of the value the file holds rewrote the file";
        } else {
            EXPECT_NE(fileText(), held) << "a changed value did not rewrite the file";
        }
        // Checked for both kinds of row. "Count." written as the text "7" must end up as a string,
        // and the new key must appear although its value is 0, what an absent integer might be
        // taken for.
        EXPECT_EQ(ReadFile().value(row.key, Json()), row.expected) << "the file does not hold the value written";
    }
    WriteFile(held);
    // Differs from the stored block in its last byte alone, so a comparison that stopped early or
    // looked only at the length would miss it.
    EXPECT_EQ(WriteSettingBytes(kGroup, u"Block", otherBlock, 2, 1), 1);
    EXPECT_EQ(ReadFile().value("Block.", std::string()), "01AC") << "changed bytes were not written";

    // Another writer stores 8 after the store read 7: writing 7 again must put it back in the file.
    WriteFile(held);
    EXPECT_EQ(ReadSettingInt(kGroup, u"Count", 0, 1), 7);
    WriteFile(R"({"Count.": 8})");
    EXPECT_EQ(WriteSettingInt(kGroup, u"Count", 7, 1), 1);
    EXPECT_EQ(ReadFile().value("Count.", 0), 7) << "a value another writer changed was not written back";

    // A write that failed leaves its value in the store alone: the same value again is no value the file
    // holds, and its write must be tried (and fail) again, not be reported as stored. A directory in the
    // place of the store's temporary file makes every write fail, even for root.
    WriteFile(held);
    EXPECT_EQ(std::u16string(ReadSettingString(kGroup, u"Name", u"", 1)), u"Ann");
    // Must be spelled exactly like the store's temporary file, process id included, or the writes
    // below would succeed.
    const std::string blocker = SettingsFilePath() + ".new-" + std::to_string(getpid());
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    EXPECT_EQ(WriteSettingString(kGroup, u"Name", u"Bo", 1), 0) << "a write that could not be made was reported";
    EXPECT_EQ(WriteSettingString(kGroup, u"Name", u"Bo", 1), 0)
        << "the value of a failed write was taken for one the file holds";
    std::filesystem::remove(blocker);
    // The same text as in the two failed writes, now with the way clear: it must reach the disk
    // and not be skipped as unchanged.
    EXPECT_EQ(WriteSettingString(kGroup, u"Name", u"Bo", 1), 1);
    EXPECT_EQ(ReadFile().value("Name.", std::string()), "Bo") << "the value was not written once the file could be";
}

// Loading raises the stored count by one and saving stores it. With no file the first pass gives 0
// + 1; the second reads that 1 and stores 2. SetUp runs once for both passes, so the file carries
// over.
TEST_F(SettingsFileTest, TwoRunsCountOneThenTwo) {
    for (int32_t run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        LoadGeneralSettings();
        LoadGlobalSettings();
        SaveGlobalSettings();
        SaveGeneralSettings();
        EXPECT_EQ(ReadFile().value("Product run.", 0), run) << "the run counter stored the wrong value";
    }
}

// Changes settings of several kinds, saves them, overwrites the globals and loads again, so that
// what comes back can only have come from the file.
TEST_F(SettingsFileTest, SettingsSurviveSaveAndLoad) {
    LoadGeneralSettings();
    LoadGlobalSettings();
    GeneralSettings.autoSavePeriod = 12;
    GeneralSettings.usePictavoKeypad = false;
    GlobalSettings.scanResolution = 1200;
    GlobalSettings.showPBWarningDialog = false;
    // The count takes in the terminator: 18 characters and a zero make 19, just as the eight of
    // "/m/b.fep" make 9. The last letter is outside ASCII, so the text also has to survive the
    // conversion to the file's encoding and back.
    std::char_traits<char16_t>::copy(GlobalSettings.webBrowserFile, u"/usr/bin/firefox \u00e9", 19);
    PaletteWindowPlacement.xOffset = -44;
    RecentFilesList.count = 2;
    std::char_traits<char16_t>::copy(RecentFilesList.paths[0], u"/m/b.fep", 9);
    std::char_traits<char16_t>::copy(RecentFilesList.paths[1], u"/m/a.fep", 9);
    // This flag is a global of the shell window, outside both settings structures, yet it is saved
    // with them. The test's last line sets it to true again for the tests after it.
    ShowStartupDialogFlag = false;
    SaveGlobalSettings();
    SaveGeneralSettings();

    const Json file = ReadFile();
    EXPECT_EQ(file.value("View toolbar.", std::string()), "False") << "View toolbar must be written as False";
    EXPECT_EQ(file.value("Scan in grey shades.", std::string()), "True") << "Scan in grey shades must be True";
    EXPECT_EQ(file.value("Show startup dialog.", std::string()), "False") << "the shell's flag was not written";
    EXPECT_EQ(file.value("Show BTWarning dialog.", std::string()), "True") << "the BT warning flag was not written";
    // A count of 2 writes the keys numbered 0 and 1; number 2 would be a third path.
    EXPECT_FALSE(file.contains("Recent file 2.")) << "more recent files were written than the list holds";

    // Each global checked after the load now gets a value other than the saved one. A setting the
    // load failed to read would keep that value and be noticed.
    GeneralSettings = {0, true, true, true, 0};
    GlobalSettings.scanResolution = 0;
    GlobalSettings.showPBWarningDialog = true;
    GlobalSettings.webBrowserFile[0] = 0;
    PaletteWindowPlacement.xOffset = 0;
    RecentFilesList = {};
    LoadGeneralSettings();
    LoadGlobalSettings();
    EXPECT_EQ(GeneralSettings.autoSavePeriod, 12) << "the auto-save period was lost";
    EXPECT_FALSE(GeneralSettings.usePictavoKeypad) << "a false boolean came back true";
    EXPECT_EQ(GlobalSettings.scanResolution, 1200) << "the scan resolution was lost";
    EXPECT_FALSE(GlobalSettings.showPBWarningDialog) << "a dialog flag was lost";
    EXPECT_EQ(std::u16string(GlobalSettings.webBrowserFile), u"/usr/bin/firefox \u00e9") << "a text was lost";
    EXPECT_EQ(PaletteWindowPlacement.xOffset, -44) << "a tool-window offset was lost";
    ASSERT_EQ(RecentFilesList.count, 2) << "the recent-file count was lost";
    EXPECT_EQ(std::u16string(RecentFilesList.paths[0]), u"/m/b.fep") << "the recent files lost their order";
    ShowStartupDialogFlag = true;
}

// A value of the wrong kind is treated as missing and gives the caller's default; nothing is
// converted.
TEST_F(SettingsFileTest, WrongKindsAndBrokenFilesReadAsDefaults) {
    // 5000000000 lies above 2147483647, the largest 32-bit signed integer, and is refused rather
    // than cut down. The -2 is an ordinary integer and must come through, so it is read with a
    // default of 1.
    WriteFile(R"({"Scan resolution.": "600", "Web Browser File.": 42, "View palette.": false,
        "Preview resolution.": 1.5, "Detail width.": 5000000000, "Output Drag Mode.": -2})");
    EXPECT_EQ(ReadSettingInt(kGroup, u"Scan resolution", 300, 1), 300) << "a text read as an integer";
    EXPECT_EQ(std::u16string(ReadSettingString(kGroup, u"Web Browser File", u"none", 1)), u"none")
        << "a number read as a text";
    EXPECT_FALSE(ReadSettingBool(kGroup, u"View palette", false, 1)) << "a JSON boolean must read as the default";
    EXPECT_EQ(ReadSettingInt(kGroup, u"Preview resolution", 50, 1), 50) << "a fraction read as an integer";
    EXPECT_EQ(ReadSettingInt(kGroup, u"Detail width", 200, 1), 200) << "a number beyond 32 bits was read";
    EXPECT_EQ(ReadSettingInt(kGroup, u"Output Drag Mode", 1, 1), -2) << "a negative integer was not read";

    // An object that is never closed, valid JSON that is not an object, an empty file, and bytes
    // that are not valid UTF-8.
    const char* broken[] = {"{ \"Scan resolution.\": 600", "[600]", "", "\xff\xfe garbage"};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        WriteFile(text);
        LoadGlobalSettings();
        EXPECT_EQ(GlobalSettings.scanResolution, 300) << "a broken file did not give the default";
    }
    // The last broken text is still on disk here. The store must replace it with a proper object
    // rather than refuse to write.
    ASSERT_EQ(WriteSettingInt(kGroup, u"Scan resolution", 720, 1), 1) << "writing over a broken file failed";
    EXPECT_EQ(ReadFile().value("Scan resolution.", 0), 720) << "the store did not write a readable file";
}

// Covers the store's limits on lengths: too long a text or key is cut, not refused.
TEST_F(SettingsFileTest, StringsAreCutTo511UnitsAndDefaultsCopied) {
    const std::string longText(700, 'x');
    WriteFile(Json({{"Long text.", longText}}).dump());
    const char16_t* read = ReadSettingString(kGroup, u"Long text", u"", 1);
    // 700 characters come back as 511, which with the terminator makes 512 units.
    EXPECT_EQ(std::char_traits<char16_t>::length(read), 511u) << "a long text was not cut to 511 units";
    const char16_t* fallback = ReadSettingString(kGroup, u"Missing", u"fallback", 1);
    EXPECT_EQ(std::u16string(fallback), u"fallback") << "a missing key did not give its default";
    // The limit holds for the finished key, so a name of 300 characters gives a key of 255. Two
    // names that differ only past the cut would share one key.
    EXPECT_EQ(SettingKey(std::u16string(300, u'k').c_str()).size(), 255u) << "a key longer than 255 characters";
}
