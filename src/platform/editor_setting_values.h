// The values of the editor's and the engine's settings: the record DLSettings that the editor, the
// fepping engine, the track table and undo read, and its start values. The settings sequences of the
// application (app/editor_settings.h) load it at start-up and save it at shut-down; the fepping helper
// process fills the fields it needs from its job. Main thread writes, except the helper process's own
// copy; readers on the fepping workers read fields set before they start.
#pragma once

#include <cstdint>

// Units of the text values, terminator included.
constexpr int32_t kOutputDeviceUnits = 256;
constexpr int32_t kDefaultInstrumentUnits = 128;
constexpr int32_t kSettingFolderUnits = 1024;

// The values of both groups. Each field names its key and its start value; "current" keys are read with
// the field's value as their default, so a first run keeps the start value.
// This is the one record of these values: the editor, the metronome, the meter window and the fepping
// engine read and switch its fields here (the View menu's snap commands switch the two snap fields).
struct DLSettingValues {
    // Editor "General settings".
    bool vstRhythmAnalysis;      // "DL VST Rhythm Analysis", false
    bool drawSmoothLines;        // "DL Draw smooth lines", true
    bool drawTransparencies;     // "DL Draw transparencies", true
    bool drawGradients;          // "DL Draw gradients": read, then false (the option is retired)
    int32_t metronomeState;      // "DL Metronome state", 1
    int32_t metronomeTempo;      // "DL Metronome tempo", 120 beats per minute; below 30 loads as 120
    char16_t outputAudioDevice[kOutputDeviceUnits];  // "DL Output Audio Device"; empty = the system's
    int32_t playbackSampleRate;  // "DL Playback Sample Rate", 0 = the device's rate
    uint8_t snapToBeatMarkers;     // "DL Snap To Beat Markers", 1 (1 on, 0 off)
    uint8_t snapToSemitoneGuides;  // "DL Snap To Semitone Guides", 1 (1 on, 0 off)
    bool autoPitchToScale;       // "DL Auto Pitch To Scale", false

    // Engine "Global settings".
    int32_t noteMode;            // "DL Note Mode": written only, 4 after loading
    int32_t scaleMode;           // "DL Scale Mode": written only, 32 after loading
    int32_t noteScaleMode;       // "DL Note Scale Mode": written only, 32 after loading
    char16_t defaultInstrument[kDefaultInstrumentUnits];  // "DL Default Instrument", "Piano"; 127 units kept
    bool showSpeedWarning;       // "Show DLSpeedWarning dialog", true
    bool boostSpeed;             // "DL Boost speed", false
    int32_t inputWaveQuality;    // "DL Input wave quality", 1
    bool displayMeterWindow;     // "DL Display Meter Window", true
    int32_t saveFilter;          // "DL Save Filter", 0
    char16_t saveDirectory[kSettingFolderUnits];  // "DL Save Directory"; empty loads as the recordings folder
    int32_t saveTiming;          // "DL Save Timing": written only, 2 after loading
    bool sameInstrumentAllTracks;       // "DL Same Instrument All Tracks", false
    bool showSpecsWarning;              // "Show QDSpecsWarning dialog", true
    bool showSpeedOrBackgroundRequest;  // "Show SpeedOrBackground Request", true
    char16_t fepScriptSaveDirectory[kSettingFolderUnits];  // "QD FepScript Save Directory"; empty loads as
                                                           // the user's FepScripts folder
    // The Fep options of the fepping engine.
    uint16_t singleInstrumentChoice;     // "QD Fepper Single Instrument Choice", current (1)
    uint32_t feplinkSeparationChoice;    // "QD Fepper FepLink Separation Engine Choice", current (0)
    uint32_t separationChoice;           // "QD Fepper Separation Engine Choice", current (3)
    bool separateBass;                   // "QD Fepper Multiple Instrument Bass Choice", current (true)
    bool separateDrums;                  // "QD Fepper Multiple Instrument Drums Choice", current (true)
    bool separateVoice;                  // "QD Fepper Multiple Instrument Voice Choice", current (true)
    bool separateOther;                  // "QD Fepper Multiple Instrument Other Choice", current (true)
    bool separateGuitarPiano;            // "QD Fepper Multiple Instrument Guitar Piano Choice", current (false)
    bool downmixToMono;                  // "QD Fepper Downmix to Mono", current (false)
    bool reduceThreads;                  // "QD Fepper Reduce Threads", false
    bool useCloud;                       // "QD Fepper Use Cloud": written only, false after loading
    bool saveStemsOnly;                  // "QD Fepper Save Stems Only", current (false)
    bool useGpu;                         // "QD Fepper Use GPU", current (true)
    int32_t speedQualityChoice;          // "QD Fepper Speed Quality Choice", current (-1 = unset); 0..2 after
                                         // loading a stored value (above 2 loads as 2)
    uint16_t mlEngineVersion;            // "QD Fepper ML Engine Version", current (0); at least 4 after loading
    bool shownHQMessage;                 // "QD Fepper Shown HQ Message", current (false)
    bool showLowCoresWarning;            // "Show DLLowCoresWarning dialog", true
};

extern DLSettingValues DLSettings;

// The values DLSettings holds when the process starts.
DLSettingValues DLSettingStartValues();
