// The time-signature sheet that sets the metre of the current track: its controller record (the
// radios, the custom numerator and denominator pop-ups and the hidden check box), the actions of its
// buttons, and the one sheet shown at a time over the main window. The controls are shown by a
// presenter: a Tk Toplevel that grabs the pointer (the default) or a test's stand-in. Relies on
// document/ (the track's signature, ApplyTimeSignature), scripting/ (the command bracket, the script
// windows), editor/ (the edits-done hook) and platform/status_hooks.h (the beep). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// 1 when the sheet edits the current track's time signature: every opener sets it before
// ShowTimeSignatureSheet; OK and Cancel clear it.
extern uint8_t TimeSigSheetForTrack;

// The sheet's radios in order: 2/2, 2/4, 3/4, 4/4, 6/8, the common-time symbol (4/4), the cut-time
// symbol (2/2) and the custom signature.
enum TimeSigRadio : int32_t {
    kRadio22,
    kRadio24,
    kRadio34,
    kRadio44,
    kRadio68,
    kRadioC44,
    kRadioC22,
    kRadioCustom,
    kTimeSigRadioCount
};

// The controls of one showing of the sheet.
struct TimeSigDialogWindowController {
    int32_t radio = -1;                   // the radio that is on (TimeSigRadio); -1 none
    std::vector<std::string> sigTop;      // the custom numerator pop-up's item titles
    int32_t sigTopSelected = -1;          // index of its selected item; -1 none
    std::vector<std::string> sigBottom;   // the custom denominator pop-up's item titles
    int32_t sigBottomSelected = -1;
    bool popUpsEnabled = false;           // sigTop and sigBottom take clicks
    bool invisibleSigOn = false;          // the check box the sheet keeps hidden
    bool invisibleSigEnabled = true;
    bool invisibleSigHidden = false;
};

// The controller of the sheet shown now (or last shown); null before the first showing.
extern std::unique_ptr<TimeSigDialogWindowController> TimeSigDialog;

// How the sheet's controls reach the screen. present shows a new controller's controls and hands the
// user's clicks to the actions below; refresh shows changed enabled states; dismiss takes the sheet
// away. Null members do nothing.
struct TimeSigSheetPresenter {
    void (*present)(TimeSigDialogWindowController* controller);
    void (*refresh)(const TimeSigDialogWindowController* controller);
    void (*dismiss)();
};

// Installs the presenter (a member left null does nothing; all null: the Tk Toplevel) and returns the
// one it replaces. Start-up or a test.
TimeSigSheetPresenter SetTimeSigSheetPresenter(TimeSigSheetPresenter presenter);

// Ends the sheet attached to the main window, this one or another (response 0: nothing applied),
// makes a new controller in TimeSigDialog, loads it (TimeSigWindowDidLoad) and presents it. Returns at
// once; the buttons act later.
void ShowTimeSignatureSheet();

// Fills the controls from the current track's signature (track 0 when none is current) inside a
// command bracket, with the script windows hidden: while TimeSigSheetForTrack is 1 the matching radio
// (the symbol ones when the track's symbol flag is set), else the custom one; the pop-ups' items "2",
// "3", "4", "6", "9" and "2", "4", "8" with the track's values selected (none when not offered), enabled
// only with the custom radio on; the hidden check box off, disabled and hidden.
void TimeSigWindowDidLoad(TimeSigDialogWindowController* controller);
// A radio was clicked: the pop-ups are enabled exactly when the custom radio is on.
void TimeSigClickTimeSig(TimeSigDialogWindowController* controller);
// OK: the signature of the radio (the custom pop-ups' values, which must be offered ones, else a beep
// and the sheet stays: false). While TimeSigSheetForTrack is 1 the current track takes it after one undo
// step (ApplyTimeSignature), its symbol flag (the track's time-signature type byte) is set for the
// symbol radios and cleared otherwise, the edits-done hook runs and the track's rendering is dropped.
// Then the sheet closes (true). No radio on closes it without a change.
bool TimeSigClickOK(TimeSigDialogWindowController* controller);
// Cancel: the sheet closes without a change.
void TimeSigClickCancel(TimeSigDialogWindowController* controller);

// True while a sheet is up.
bool TimeSigSheetOpen();
