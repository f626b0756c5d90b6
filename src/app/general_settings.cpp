// The General and Global settings sequences and the title texts (see general_settings.h). Relies on
// platform/settings_store.h, the shell's tool-window records and start-up flag (app/shell_window_state.h),
// storage's recent files (storage/recent_files.h), LoadString and GetUserDocumentsPath for the default
// folders, and fb_swprintf for the numbered recent-file keys. Main thread only.
#include "app/general_settings.h"

#include <cstring>

#include "app/shell_window_state.h"
#include "platform/folders.h"
#include "platform/message_text.h"
#include "platform/settings_store.h"
#include "platform/wide_format.h"
#include "storage/recent_files.h"

namespace {

// Stored values are found by these group names and by the key texts below. Load and save spell
// each key separately, so a changed spelling has to be made in both or the setting falls back to
// its default at the next start.
constexpr const char16_t* kGeneralGroup = u"General settings";
constexpr const char16_t* kGlobalGroup = u"Global settings";

// Readers and writers of one group, so the tables below read as lists of keys.
void RecentFileKey(char16_t* key, size_t capacity, int32_t index) {
    // Numbering starts at 0, so the five entries use "Recent file 0" to "Recent file 4". Load and
    // save both build the key here, which keeps them in step.
    fb_swprintf(key, capacity, u"Recent file %d", index);
}

// The three tool windows share this reader and differ only in their keys and defaults. The
// defaults matter on a first run, when no placement has been stored yet.
void LoadPlacementOffsets(const SettingsGroup& group, ToolWindowPlacement* placement, const char16_t* xKey,
                          int32_t xDefault, const char16_t* yKey, int32_t yDefault, const char16_t* anchorKey,
                          int32_t anchorDefault) {
    placement->xOffset = group.Int(xKey, xDefault);
    placement->yOffset = group.Int(yKey, yDefault);
    placement->anchorCorner = static_cast<uint8_t>(group.Int(anchorKey, anchorDefault));
}

void SavePlacementOffsets(const SettingsGroup& group, const ToolWindowPlacement& placement, const char16_t* xKey,
                          const char16_t* yKey, const char16_t* anchorKey) {
    group.PutInt(xKey, placement.xOffset);
    group.PutInt(yKey, placement.yOffset);
    group.PutInt(anchorKey, placement.anchorCorner);
}

}  // namespace

void LoadGeneralSettings() {
    const SettingsGroup group{kGeneralGroup};
    // The group is opened before its keys are read and closed again at the end by opening a null
    // name; the other load and save functions here keep to the same bracket, so an early return
    // added between the two would leave the group open.
    OpenSettingsGroup(group.name, kSettingCurrentUser);
    GeneralSettingValues& values = GeneralSettings;
    values.outputDragMode = group.Int(u"Output Drag Mode", 1);
    values.showSplashScreen = group.Bool(u"Splash screen", true);
    values.playbackSystems = group.Bool(u"Playback systems", true);
    values.usePictavoKeypad = group.Bool(u"Use Pictavo Keypad", true);
    values.autoSavePeriod = group.Int(u"Auto save period", 5);
    // A stored period below 1 is treated as unusable and replaced by the default: 0 and -3 both
    // become 5, while 1 is kept. There is no upper limit.
    if (values.autoSavePeriod < 1) {
        values.autoSavePeriod = 5;
    }
    OpenSettingsGroup(nullptr, kSettingCurrentUser);
}

void SaveGeneralSettings() {
    const SettingsGroup group{kGeneralGroup};
    OpenSettingsGroup(group.name, kSettingCurrentUser);
    const GeneralSettingValues& values = GeneralSettings;
    group.PutInt(u"Output Drag Mode", values.outputDragMode);
    group.PutBool(u"Splash screen", values.showSplashScreen);
    group.PutBool(u"Playback systems", values.playbackSystems);
    group.PutBool(u"Use Pictavo Keypad", values.usePictavoKeypad);
    group.PutInt(u"Auto save period", values.autoSavePeriod);
    OpenSettingsGroup(nullptr, kSettingCurrentUser);
}

void LoadGlobalSettings() {
    const SettingsGroup group{kGlobalGroup};
    OpenSettingsGroup(group.name, kSettingCurrentUser);
    GlobalSettingValues& values = GlobalSettings;

    // Sizes are unsigned in the placement records but the store holds signed numbers, so this cast
    // is mirrored by the opposite one in SaveGlobalSettings.
    DetailWindowPlacement.width = static_cast<uint32_t>(group.Int(u"Detail width", 200));
    DetailWindowPlacement.height = static_cast<uint32_t>(group.Int(u"Detail height", 300));
    RhythmErrorsWindowPlacement.width = static_cast<uint32_t>(group.Int(u"Rhythm errors width", 200));
    RhythmErrorsWindowPlacement.height = static_cast<uint32_t>(group.Int(u"Rhythm errors height", 300));
    values.translucentWindows = group.Bool(u"Translucent Windows", true);
    values.openFilter = static_cast<uint8_t>(group.Int(u"Open Filter", 0));
    values.saveFilter = static_cast<uint8_t>(group.Int(u"Save Filter", 0));
    group.Text(u"Open Directory", u"", values.openDirectory, kSettingPathUnits);
    group.Text(u"Save Directory", u"", values.saveDirectory, kSettingPathUnits);
    values.printGuitarTabRhythm = group.Bool(u"Print guitar tab rhythm", true);
    group.Text(u"Web Browser File", u"", values.webBrowserFile, kSettingPathUnits);
    values.viewToolbar = false;
    values.scanningPreviewLeft = group.Int(u"Scanning preview area left", -1);
    values.scanningPreviewRight = group.Int(u"Scanning preview area right", -1);
    values.scanningPreviewTop = group.Int(u"Scanning preview area top", -1);
    values.scanningPreviewBottom = group.Int(u"Scanning preview area bottom", -1);
    values.previewResolution = group.Int(u"Preview resolution", 50);
    values.viewPalette = group.Bool(u"View palette", true);
    group.Bool(u"View full detail", true);
    // The stored value does not decide this flag or the rhythm errors one below: both are false
    // after each load. The palette's flag does follow what was stored.
    values.viewFullDetail = false;
    group.Bool(u"View rhythm errors", true);
    values.viewRhythmErrors = false;
    LoadPlacementOffsets(group, &DetailWindowPlacement, u"Detail x-offset", -16, u"Detail y-offset", 0,
                         u"Detail anchor", 1);
    LoadPlacementOffsets(group, &PaletteWindowPlacement, u"Palette x-offset", -16, u"Palette y-offset", -16,
                         u"Palette anchor", 3);
    LoadPlacementOffsets(group, &RhythmErrorsWindowPlacement, u"Rhythm errors x-offset", 16,
                         u"Rhythm errors y-offset", -16, u"Rhythm errors anchor", 2);
    values.scanInGreyShades = true;
    values.scanResolution = group.Int(u"Scan resolution", 300);
    values.showPBWarningDialog = group.Bool(u"Show PBWarning dialog", true);
    values.showScannedPageWarningDialog = false;
    values.showScanTipsDialog = group.Bool(u"Show ScanTips dialog", true);
    values.installForMacOS9 = group.Bool(u"Install for MacOS9", true);
    values.showTWAINWarningDialog = group.Bool(u"Show TWAIN Warning Dialog", true);
    values.showTigerScanWarningDialog = group.Bool(u"Show Tiger Scan Warning dialog", true);

    // A stored count outside 0..5 keeps the list within its five entries.
    int32_t count = group.Int(u"Number of recent files", 0);
    count = count < 0 ? 0 : (count > kRecentFileLimit ? kRecentFileLimit : count);
    for (int32_t i = 0; i < count; ++i) {
        char16_t key[64];
        RecentFileKey(key, 64, i);
        // A key missing below the count reads as an empty text. The entry then stays in the list
        // as an empty path, and the later ones keep their positions.
        const char16_t* path = ReadSettingString(group.name, key, u"", kSettingCurrentUser);
        const size_t length = std::char_traits<char16_t>::length(path);
        std::memcpy(RecentFilesList.paths[i], path, (length + 1) * sizeof(char16_t));
    }
    // The count is set after the paths are in place, so the list does not claim entries that have
    // not been read yet.
    RecentFilesList.count = count;

    // Loading counts the present run but does not store it; that happens in SaveGlobalSettings.
    // With 7 stored, a load gives 8, and a second load without a save in between gives 8 again. A
    // first run gives 1.
    ProductRunCount = group.Int(u"Product run", 0) + 1;

    // One empty folder is enough to reset both: a stored open folder is replaced as well when only
    // the save folder is missing. The default is a subfolder of the user's documents whose name
    // comes from the message texts.
    if (values.openDirectory[0] == 0 || values.saveDirectory[0] == 0) {
        char16_t subFolder[256];
        LoadString(0, "MGS_FCmyrecordedmusic", subFolder, 256);
        GetUserDocumentsPath(values.openDirectory, subFolder);
        // The whole array is copied, not just the text, which relies on both folders being arrays
        // of the same size. If either became a pointer, sizeof would no longer give the size of
        // the text.
        std::memcpy(values.saveDirectory, values.openDirectory, sizeof(values.saveDirectory));
    }
    OpenSettingsGroup(nullptr, kSettingCurrentUser);
}

void SaveGlobalSettings() {
    const SettingsGroup group{kGlobalGroup};
    OpenSettingsGroup(group.name, kSettingCurrentUser);
    const GlobalSettingValues& values = GlobalSettings;

    group.PutInt(u"Detail width", static_cast<int32_t>(DetailWindowPlacement.width));
    group.PutInt(u"Detail height", static_cast<int32_t>(DetailWindowPlacement.height));
    group.PutInt(u"Rhythm errors width", static_cast<int32_t>(RhythmErrorsWindowPlacement.width));
    group.PutInt(u"Rhythm errors height", static_cast<int32_t>(RhythmErrorsWindowPlacement.height));
    group.PutBool(u"Translucent Windows", values.translucentWindows);
    group.PutInt(u"Open Filter", values.openFilter);
    group.PutInt(u"Save Filter", values.saveFilter);
    group.PutText(u"Open Directory", values.openDirectory);
    group.PutText(u"Save Directory", values.saveDirectory);
    group.PutBool(u"Print guitar tab rhythm", values.printGuitarTabRhythm);
    group.PutText(u"Web Browser File", values.webBrowserFile);
    group.PutBool(u"View toolbar", values.viewToolbar);
    group.PutInt(u"Scanning preview area left", values.scanningPreviewLeft);
    group.PutInt(u"Scanning preview area right", values.scanningPreviewRight);
    group.PutInt(u"Scanning preview area top", values.scanningPreviewTop);
    group.PutInt(u"Scanning preview area bottom", values.scanningPreviewBottom);
    group.PutInt(u"Preview resolution", values.previewResolution);
    group.PutBool(u"View palette", values.viewPalette);
    group.PutBool(u"View full detail", values.viewFullDetail);
    group.PutBool(u"View rhythm errors", values.viewRhythmErrors);
    SavePlacementOffsets(group, DetailWindowPlacement, u"Detail x-offset", u"Detail y-offset", u"Detail anchor");
    SavePlacementOffsets(group, PaletteWindowPlacement, u"Palette x-offset", u"Palette y-offset",
                         u"Palette anchor");
    SavePlacementOffsets(group, RhythmErrorsWindowPlacement, u"Rhythm errors x-offset", u"Rhythm errors y-offset",
                         u"Rhythm errors anchor");
    group.PutBool(u"Scan in grey shades", values.scanInGreyShades);
    group.PutInt(u"Scan resolution", values.scanResolution);
    // This flag belongs to the shell's window state rather than to GlobalSettings, and
    // LoadGlobalSettings does not read it back.
    group.PutBool(u"Show startup dialog", ShowStartupDialogFlag);
    group.PutBool(u"Show PBWarning dialog", values.showPBWarningDialog);
    group.PutBool(u"Show Scanned Page Warning dialog", values.showScannedPageWarningDialog);
    group.PutBool(u"Show ScanTips dialog", values.showScanTipsDialog);
    group.PutBool(u"Show BTWarning dialog", values.showBTWarningDialog);
    group.PutBool(u"Install for MacOS9", values.installForMacOS9);
    group.PutBool(u"Show TWAIN Warning Dialog", values.showTWAINWarningDialog);
    group.PutBool(u"Show Tiger Scan Warning dialog", values.showTigerScanWarningDialog);

    // The count is limited here too, since the list can change while the program runs, and the
    // loop below must not read past its last path.
    const int32_t count = RecentFilesList.count < 0 ? 0
                          : (RecentFilesList.count > kRecentFileLimit ? kRecentFileLimit : RecentFilesList.count);
    group.PutInt(u"Number of recent files", count);
    // Keys beyond the count are not erased. When a list of five shrinks to three, "Recent file 3"
    // and "Recent file 4" stay in the store, but loading stops at the stored count and does not
    // look at them.
    for (int32_t i = 0; i < count; ++i) {
        char16_t key[64];
        RecentFileKey(key, 64, i);
        group.PutText(key, RecentFilesList.paths[i]);
    }
    // Writes the number that loading already raised by one, so saving several times in one run
    // still counts that run once.
    group.PutInt(u"Product run", ProductRunCount);
    OpenSettingsGroup(nullptr, kSettingCurrentUser);
}

void ClearTitleFields() {
    // Each element is a pointer to a title text, so writing through the loop's copy of it reaches
    // the real one. A zero in the first unit is enough to make the text empty; the units after it
    // keep their old content.
    for (char16_t* field : TitleFields) {
        field[0] = 0;
    }
}
