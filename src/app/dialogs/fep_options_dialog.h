// The Fep options dialog: how the files waiting in the open-file queue are fepped, as one instrument
// (which one, and a time range) or as several instruments (which stems, stems only, speed/quality),
// with an estimate of the fepping time after every change. It has no options of its own: every control
// writes straight into the stored Fep options (DLSettings' "QD Fepper ..." values, the choice in use
// FepperChoice, FepRangeStart/FepRangeEnd), and Cancel undoes nothing. Its controller record holds the
// controls; a runner shows them and answers the response: a modal Tk Toplevel in a nested Tk loop with
// the run-loop timers held (the default), or a test's stand-in. Relies on engine/fepper/ (options,
// estimate, separation program), the command bracket, the script windows and the video window.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The radios of the single-instrument box, in the order their action looks for the one turned on.
enum class SingleInstrumentRadio : int32_t { Voice, SFX, Bass, Drums, Other };
constexpr int32_t kSingleInstrumentRadios = 5;
// The index of the single-instrument table each radio stores.
constexpr uint16_t kSingleInstrumentRadioChoice[kSingleInstrumentRadios] = {1, 0, 3, 7, 5};

// The stems of the multiple-instruments box.
enum class StemCheckBox : int32_t { Voice, Other, Bass, Drums, GuitarPiano };

// The installed memory below which the first move of the speed/quality slider warns (MB).
constexpr int32_t kRecommendedMemoryMB = 7169;

constexpr const char16_t* kFepRangeTooShort = u"Time range to fep must be at least 1 second.";
constexpr const char16_t* kNothingToFep = u"Please select what you would like to Fep.";
constexpr const char16_t* kLowMemoryNote =
    u"Please note that your device has less than the 8GB RAM recommended to use the High and Highest separation "
    u"quality settings.\n\nYou may experience slow separation speeds, and even crashing if your free disk space is "
    u"below 32 GB.";
constexpr const char16_t* kGuitarPianoTitle = u"Separate Guitar & Piano";

// The controls of one showing of the dialog.
struct FepOptionsDialogWindowController {
    std::u16string description;        // the estimate under the multiple-instruments box
    std::u16string descriptionSingle;  // the same under the single-instrument box
    std::u16string fromM, fromS, toM, toS;  // the time range fields
    bool timeFieldsEnabled = true;
    bool multipleInstrumentsBoxShown = false;
    bool singleInstrumentBoxShown = false;
    bool singleInstrument = false;         // the "one instrument" radio
    bool multipleInstruments = false;      // the "several instruments" radio
    bool multipleInstrumentsHidden = false;
    bool singleRadio[kSingleInstrumentRadios] = {};  // indexed by SingleInstrumentRadio
    bool multipleVoice = false, multipleOther = false, multipleBass = false, multipleDrums = false;
    bool multipleGuitarPiano = false;
    bool multipleGuitarPianoEnabled = false;
    std::u16string multipleGuitarPianoTitle;
    std::u16string qualityDescription;
    int32_t speedQualitySlider = 0;
    int32_t speedQualityMinimum = 0;
    int32_t speedQualityMaximum = 0;
    bool saveStemsOnly = false;
    bool highestQuality = false;
    bool highestQualityHidden = false;
    bool closed = false;    // OK or Cancel closed the window
    int32_t response = 0;   // 1 after OK, 0 after Cancel
};

// The controller of the dialog shown now (or last shown); null before the first showing.
extern std::unique_ptr<FepOptionsDialogWindowController> FepOptionsDialog;
// Set once the low-memory note was shown in this run.
extern bool LowMemoryNoteShown;

// Shows the controller's controls, hands the user's changes to the actions below and answers the
// response (1 OK, 0 Cancel) once the dialog has closed.
using FepOptionsDialogRunner = int32_t (*)(FepOptionsDialogWindowController* controller);

// Installs the runner (null: the Tk dialog) and returns the one it replaces. Start-up or a test.
FepOptionsDialogRunner SetFepOptionsDialogRunner(FepOptionsDialogRunner runner);

// Makes a new controller in FepOptionsDialog, loads it, runs the dialog modally and answers true when
// it closed with OK. Without the separation program beside Korvo only one instrument is offered;
// without a Tk root (no display) the options are taken as they stand, as OK would take them.
bool ShowFepOptionsDialog();

// The actions, each inside a command bracket, changing the options and the controls as the user's
// change asks. Loading: the script windows and the video window are hidden, the radios, boxes, time
// fields (disabled while several Fepper processes share the work) and the estimate set.
void FepOptionsWindowDidLoad(FepOptionsDialogWindowController* controller);
// Shows the multiple-instruments box (check boxes, slider and stems-only from the options) or the
// single-instrument box (the radio of the chosen entry; an entry without a radio becomes Voice).
void FepOptionsSetInstrumentOptions(FepOptionsDialogWindowController* controller, bool multiple);
// The choice in use from the radios: 0 for one instrument, else 3 with Other and Guitar & Piano, or 1.
void FepOptionsSetEngineFromControls(FepOptionsDialogWindowController* controller);
// Reads the time range into FepRangeStart/FepRangeEnd (-1 for an absent end, and both -1 for several
// instruments); with check, a range shorter than 1 second is refused with kFepRangeTooShort.
bool FepOptionsSetTime(FepOptionsDialogWindowController* controller, bool check);
// Refreshes the estimate texts, FepperMaxNotesCode and the Guitar & Piano box.
void FepOptionsSetOption(FepOptionsDialogWindowController* controller);
// The one-or-several radios changed.
void FepOptionsRecordingType(FepOptionsDialogWindowController* controller);
// A single-instrument radio changed: the first radio on stores its entry.
void FepOptionsSingleInstrumentChoice(FepOptionsDialogWindowController* controller);
// A stem check box changed.
void FepOptionsStemChanged(FepOptionsDialogWindowController* controller, StemCheckBox box);
// The stems-only check box changed.
void FepOptionsSaveStemsOnly(FepOptionsDialogWindowController* controller);
// The speed/quality slider moved; the first move on a machine under kRecommendedMemoryMB shows
// kLowMemoryNote once per run.
void FepOptionsSpeedQuality(FepOptionsDialogWindowController* controller);
// A time field's text changed.
void FepOptionsTimeTextChanged(FepOptionsDialogWindowController* controller);
// OK: refused with kNothingToFep when several instruments are chosen without Voice, Bass, Drums or
// Other, or when the time range is too short; otherwise the window closes with response 1. Cancel
// closes it with 0. Closing shows the script windows and the video window again.
void FepOptionsClickOK(FepOptionsDialogWindowController* controller);
void FepOptionsClickCancel(FepOptionsDialogWindowController* controller);

// "Fepping Time Estimate: " and "< 1 min" below one minute, else "%d mins" of max(2, trunc(m + 0.75)).
std::u16string FepEstimateText(float minutes);
