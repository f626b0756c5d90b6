// The values of the General and Global settings and the title texts: the records the editor, the panels
// and the importers read. Their start values hold from static initialisation on; the application's
// settings sequences (app/general_settings.h) load them at start-up and save them at shut-down. Main
// thread only.
#pragma once

#include <cstdint>

// Units of the folder and file texts of the Global settings.
constexpr int32_t kSettingPathUnits = 1024;

struct GeneralSettingValues {
    int32_t outputDragMode;   // "Output Drag Mode", 1
    bool showSplashScreen;    // "Splash screen", true
    bool playbackSystems;     // "Playback systems", true
    bool usePictavoKeypad;    // "Use Pictavo Keypad", true
    int32_t autoSavePeriod;   // "Auto save period", 5; a value below 1 loads as 5
};

struct GlobalSettingValues {
    bool translucentWindows;                    // "Translucent Windows", true
    uint8_t openFilter;                         // "Open Filter", 0
    uint8_t saveFilter;                         // "Save Filter", 0
    char16_t openDirectory[kSettingPathUnits];  // "Open Directory"; empty loads as the recordings folder
    char16_t saveDirectory[kSettingPathUnits];  // "Save Directory"; likewise
    bool printGuitarTabRhythm;                  // "Print guitar tab rhythm", true
    char16_t webBrowserFile[kSettingPathUnits]; // "Web Browser File", empty
    bool viewToolbar;                           // "View toolbar": false after loading
    int32_t scanningPreviewLeft;                // "Scanning preview area left", -1
    int32_t scanningPreviewRight;               // "Scanning preview area right", -1
    int32_t scanningPreviewTop;                 // "Scanning preview area top", -1
    int32_t scanningPreviewBottom;              // "Scanning preview area bottom", -1
    int32_t previewResolution;                  // "Preview resolution", 50
    bool viewPalette;                           // "View palette", true
    bool viewFullDetail;                        // "View full detail": false after loading
    bool viewRhythmErrors;                      // "View rhythm errors": false after loading
    bool scanInGreyShades;                      // "Scan in grey shades": true after loading
    int32_t scanResolution;                     // "Scan resolution", 300
    bool showPBWarningDialog;                   // "Show PBWarning dialog", true
    bool showScannedPageWarningDialog;          // "Show Scanned Page Warning dialog": false after loading
    bool showScanTipsDialog;                    // "Show ScanTips dialog", true
    bool showBTWarningDialog;                   // "Show BTWarning dialog": written only, true
    bool installForMacOS9;                      // "Install for MacOS9", true
    bool showTWAINWarningDialog;                // "Show TWAIN Warning Dialog", true
    bool showTigerScanWarningDialog;            // "Show Tiger Scan Warning dialog", true
};

extern GeneralSettingValues GeneralSettings;
extern GlobalSettingValues GlobalSettings;

// The application's run count: the stored "Product run" plus one after loading.
extern int32_t ProductRunCount;

// Eleven title texts of 1024 units; the standard MIDI file import fills four of them with the imported
// file's name.
constexpr int32_t kTitleFieldCount = 11;
extern char16_t TitleFields[kTitleFieldCount][1024];
