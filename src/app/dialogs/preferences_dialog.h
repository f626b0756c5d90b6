// The preferences window: the audio output device, the playback sample rate, and the folders new Feps
// and exported stems go to. It is not modal and has no OK or Cancel: every choice writes its setting at
// once (DLSettings.outputAudioDevice and .playbackSampleRate, saved with the general settings at quit;
// FepsFolderSetting and StemsFolderSetting, saved with the session status by the folder chooser). One
// controller lives for the rest of the process once the window was first shown; the device rows are
// built then and not again. The window is a Tk Toplevel (or a test's stand-in); the folder chooser is
// tk_chooseDirectory (or a test's stand-in). Relies on the output device list (audio_io/capture/), the
// Fepper processes (engine/fepper/), the session status (storage/) and the command bracket.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr const char16_t* kSystemOutputRow = u"System Setting";
constexpr const char16_t* kFepsFolderBusy = u"Sorry, the Feps folder cannot be changed whilst Fepping.";
constexpr const char16_t* kFepsFolderTitle = u"Select Directory To Output Feps";
constexpr const char16_t* kStemsFolderTitle = u"Select Directory To Output Stems";
// The sample-rate pop-up's items and the rates they store.
constexpr int32_t kSampleRateItems = 3;
constexpr const char* kSampleRateTitles[kSampleRateItems] = {"Same as Source", "44,100 Hz", "48,000 Hz"};
constexpr int32_t kSampleRateValues[kSampleRateItems] = {0, 44100, 48000};

// One row of the output device table.
struct QDPreferencesDialogTableRow {
    std::u16string name;       // shown
    std::u16string deviceUID;  // empty for the system setting
};

// The controls of the window.
struct QDPreferencesDialogWindowController {
    std::vector<QDPreferencesDialogTableRow> rowsArray;
    int32_t selectedRow = -1;     // the table's selected row; -1 none
    int32_t sampleRateItem = 0;   // the pop-up's selected item
    std::u16string fepsFolder;    // the two folder fields' texts
    std::u16string stemsFolder;
};

// The window's controller; null until the window was first shown.
extern std::unique_ptr<QDPreferencesDialogWindowController> PreferencesDialog;

// Shows the controller's controls and hands the user's changes to the actions below; returns at once
// (the window is not modal).
using PreferencesDialogViewer = void (*)(QDPreferencesDialogWindowController* controller);
// Runs the folder chooser with the title, starting in folder; true with *chosen when a folder was
// chosen, false when it was cancelled.
using PreferencesFolderChooser = bool (*)(const char16_t* title, const char16_t* folder, std::u16string* chosen);
// Whether a Fepper process runs now.
using FepperRunningCheck = bool (*)();

// Install stand-ins (null: the Tk window, tk_chooseDirectory, the running Fepper processes) and return
// the ones they replace. Start-up or a test.
PreferencesDialogViewer SetPreferencesDialogViewer(PreferencesDialogViewer viewer);
PreferencesFolderChooser SetPreferencesFolderChooser(PreferencesFolderChooser chooser);
FepperRunningCheck SetPreferencesFepperCheck(FepperRunningCheck check);

// The first call makes the controller and loads it; every call shows the window.
void ShowPreferencesDialog();
// Resets what ShowPreferencesDialog made, so the next call loads a new controller (a test's fresh start).
void ForgetPreferencesDialog();

// Loads the controls: the pop-up from the stored rate ("Same as Source" for any rate but 44100 and
// 48000), the rows ("System Setting", then the output devices in order) with the row of the stored UID
// selected ("System Setting" when none has it; the stored UID stays), the two folders.
void PreferencesWindowDidLoad(QDPreferencesDialogWindowController* controller);
// A click on a row: its UID (at most 255 units) becomes the output device; no row empties it.
void PreferencesSelect(QDPreferencesDialogWindowController* controller);
// The pop-up's item changed: 0, 44100 or 48000 Hz.
void PreferencesSampleRate(QDPreferencesDialogWindowController* controller);
// The Feps folder button: refused with kFepsFolderBusy while a Fepper process runs, before the chooser
// and again after it (the field then shows the old folder); a chosen folder becomes FepsFolderSetting.
void PreferencesChooseFepsFolder(QDPreferencesDialogWindowController* controller);
// The Stems folder button: a chosen folder becomes StemsFolderSetting.
void PreferencesChooseStemsFolder(QDPreferencesDialogWindowController* controller);
