// The start values of the editor's and the engine's settings record (see editor_setting_values.h).
// DLSettings holds them from static initialisation on, before the settings sequences load the stored
// values. No locks.
#include "platform/editor_setting_values.h"

#include <cstring>

// Builds the start record from zeros and then sets the fields one by one, so the texts not
// assigned here, the output device and the two save folders, begin as empty terminated strings.
// The result is a fresh copy: calling the function again yields the start values without touching
// DLSettings, which is filled from one such call.
DLSettingValues DLSettingStartValues() {
    DLSettingValues values{};
    values.vstRhythmAnalysis = false;
    values.drawSmoothLines = true;
    values.drawTransparencies = true;
    values.drawGradients = true;
    values.metronomeState = 1;
    values.metronomeTempo = 120;
    values.playbackSampleRate = 0;
    values.snapToBeatMarkers = 1;
    values.snapToSemitoneGuides = 1;
    values.autoPitchToScale = false;

    values.noteMode = 4;
    values.scaleMode = 32;
    values.noteScaleMode = 32;
    // Copies 12 bytes, the five letters and the terminator at two bytes each; the rest of the 128
    // units stays zero.
    std::memcpy(values.defaultInstrument, u"Piano", sizeof(u"Piano"));
    values.showSpeedWarning = true;
    values.boostSpeed = false;
    values.inputWaveQuality = 1;
    values.displayMeterWindow = true;
    values.saveFilter = 0;
    values.saveTiming = 2;
    values.sameInstrumentAllTracks = false;
    values.showSpecsWarning = true;
    values.showSpeedOrBackgroundRequest = true;
    values.singleInstrumentChoice = 1;
    values.feplinkSeparationChoice = 0;
    values.separationChoice = 3;
    values.separateBass = true;
    values.separateDrums = true;
    values.separateVoice = true;
    values.separateOther = true;
    values.separateGuitarPiano = false;
    values.downmixToMono = false;
    values.reduceThreads = false;
    values.useCloud = false;
    values.saveStemsOnly = false;
    values.useGpu = true;
    values.speedQualityChoice = -1;
    values.mlEngineVersion = 0;
    values.shownHQMessage = false;
    values.showLowCoresWarning = true;
    return values;
}

// Filled before main runs; static initialisers of other source files have no guaranteed order
// against this one.
DLSettingValues DLSettings = DLSettingStartValues();
