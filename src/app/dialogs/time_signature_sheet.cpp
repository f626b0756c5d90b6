// The time-signature sheet (see time_signature_sheet.h). The Tk presenter builds the Toplevel
// .korvo_timesig with its words as separate Tcl objects (scripting/host/tk_dialogs.h); its buttons call back
// through the Tcl commands of ::korvo::timesig. Main thread only.
#include "app/dialogs/time_signature_sheet.h"

#include <tcl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/dialogs/main_window_sheet.h"
#include "app/dialogs/video_window.h"
#include "scripting/host/tk_dialogs.h"
#include "document/document_changes.h"
#include "document/tracks/track_commands.h"
#include "document/tracks/track_table.h"
#include "editor/view/view_after_restore.h"
#include "platform/status_hooks.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/tk_interpreter.h"
#include "scripting/events/script_windows.h"

// Lets the user give a track a time signature, from radios for the common ones or from two pop-ups
// for a custom one. ShowTimeSignatureSheet ends the attached sheet, loads a new controller from
// the track and presents it through the installed presenter or Tk. The click and OK callbacks
// first bring the Tcl variables into the controller, then run the matching action. OK applies a
// choice only while TimeSigSheetForTrack is 1, and both OK and Cancel reset it to 0, so it must be
// set before each showing that is to edit the track.
uint8_t TimeSigSheetForTrack = 0;
std::unique_ptr<TimeSigDialogWindowController> TimeSigDialog;

namespace {

// The signature each listed radio stands for, and whether it shows as a symbol.
struct RadioSignature {
    uint16_t numerator;
    uint16_t denominator;
    // Tells apart radios with the same numbers, such as 4/4 and Common time.
    bool symbol;
};
// Indexed by radio number, so the order must match the titles in TkPresent: entry 5 is 4/4 as a
// symbol, Common time, and entry 6 is 2/2 as a symbol, Cut time. Custom follows the table and has
// no entry.
constexpr RadioSignature kRadioSignatures[kRadioCustom] = {
    {2, 2, false}, {2, 4, false}, {3, 4, false}, {4, 4, false}, {6, 8, false}, {4, 4, true}, {2, 2, true},
};
// These two lists fill the pop-ups and are also what OK accepts, so a value added here is both
// offered and allowed. 9/8 can be chosen; 5/4 cannot.
constexpr int kNumerators[] = {2, 3, 4, 6, 9};
constexpr int kDenominators[] = {2, 4, 8};


bool sheetOpen = false;
// With all members null the Tk sheet is used. If any member is set, Tk stays out altogether and
// the null members do nothing.
TimeSigSheetPresenter presenter = {};

// The Tk presenter.
constexpr const char* kWindow = ".korvo_timesig";
// Holds the chosen radio's number as text, or empty text when none is chosen.
constexpr const char* kRadioVariable = "::korvo::timesig::radio";
constexpr const char* kTopVariable = "::korvo::timesig::top";
constexpr const char* kBottomVariable = "::korvo::timesig::bottom";
Tcl_Interp* commandsMadeIn = nullptr;

std::string VariableText(const char* variable) {
    std::string value;
    TkEvaluate({"set", variable}, &value);
    return value;
}

// Gives the position of the first equal title, or -1 when the list has none, which the controller
// uses for "nothing selected".
int32_t IndexOfTitle(const std::vector<std::string>& items, const std::string& title) {
    const auto found = std::find(items.begin(), items.end(), title);
    return found == items.end() ? -1 : static_cast<int32_t>(found - items.begin());
}

// Copies the user's choices from the Tcl variables into the controller.
void ReadChoices(TimeSigDialogWindowController* controller) {
    const std::string radio = VariableText(kRadioVariable);
    // Empty text must become -1, because atoi would turn it into 0, the 2/2 radio.
    controller->radio = radio.empty() ? -1 : std::atoi(radio.c_str());
    // A combobox stores its text, not a position, so the text is looked up in the list the box was
    // filled from; a blank box gives -1.
    controller->sigTopSelected = IndexOfTitle(controller->sigTop, VariableText(kTopVariable));
    controller->sigBottomSelected = IndexOfTitle(controller->sigBottom, VariableText(kBottomVariable));
}

int TkClickCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    if (TimeSigDialog == nullptr) return TCL_OK;
    ReadChoices(TimeSigDialog.get());
    TimeSigClickTimeSig(TimeSigDialog.get());
    return TCL_OK;
}

int TkOkCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    if (TimeSigDialog == nullptr) return TCL_OK;
    // The pop-ups have no callback of their own, so a value picked after the last radio click
    // reaches the controller only here.
    ReadChoices(TimeSigDialog.get());
    TimeSigClickOK(TimeSigDialog.get());
    return TCL_OK;
}

int TkCancelCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    // The choices are not read, since Cancel uses none of them.
    if (TimeSigDialog != nullptr) TimeSigClickCancel(TimeSigDialog.get());
    return TCL_OK;
}

// Joins the titles with spaces, so the numerators become "2 3 4 6 9". This is a proper Tcl list
// only because the titles are plain numbers; one with a space or a brace would need quoting.
std::string TclList(const std::vector<std::string>& items) {
    std::string list;
    for (const std::string& item : items) list += (list.empty() ? "" : " ") + item;
    return list;
}

void TkRefresh(const TimeSigDialogWindowController* controller) {
    // "readonly" lets the user pick from the list but not type; "disabled" allows neither.
    const char* state = controller->popUpsEnabled ? "readonly" : "disabled";
    TkEvaluate({std::string(kWindow) + ".top", "configure", "-state", state}, nullptr);
    TkEvaluate({std::string(kWindow) + ".bottom", "configure", "-state", state}, nullptr);
}

void TkDismiss() {
    TkEvaluate({"grab", "release", kWindow}, nullptr);
    TkEvaluate({"destroy", kWindow}, nullptr);
}

void TkPresent(TimeSigDialogWindowController* controller) {
    Tcl_Interp* interp = TkInterpreter;
    if (interp == nullptr) return;
    // The commands are made once per interpreter; the namespace comes first because the sheet's
    // variables live in it.
    if (commandsMadeIn != interp) {
        TkEvaluate({"namespace", "eval", "::korvo::timesig", ""}, nullptr);
        Tcl_CreateObjCommand(interp, "::korvo::timesig::click", TkClickCommand, nullptr, nullptr);
        Tcl_CreateObjCommand(interp, "::korvo::timesig::ok", TkOkCommand, nullptr, nullptr);
        Tcl_CreateObjCommand(interp, "::korvo::timesig::cancel", TkCancelCommand, nullptr, nullptr);
        commandsMadeIn = interp;
    }
    const std::string w = kWindow;
    TkEvaluate({"destroy", w}, nullptr);
    TkEvaluate({"toplevel", w}, nullptr);
    TkEvaluate({"wm", "title", w, "Time Signature"}, nullptr);
    TkEvaluate({"wm", "resizable", w, "0", "0"}, nullptr);
    TkEvaluate({"wm", "attributes", w, "-topmost", "1"}, nullptr);
    TkEvaluate({"wm", "protocol", w, "WM_DELETE_WINDOW", "::korvo::timesig::cancel"}, nullptr);
    // A negative radio becomes empty text, which equals no button's value, so no radio appears
    // chosen.
    TkEvaluate({"set", kRadioVariable, controller->radio < 0 ? "" : std::to_string(controller->radio)}, nullptr);
    const char* const titles[kTimeSigRadioCount] = {"2/2", "2/4", "3/4", "4/4", "6/8", "Common time", "Cut time",
                                                    "Custom"};
    for (int32_t radio = 0; radio < kTimeSigRadioCount; ++radio) {
        const std::string path = w + ".radio" + std::to_string(radio);
        TkEvaluate({"radiobutton", path, "-text", titles[radio], "-variable", kRadioVariable, "-value",
                    std::to_string(radio), "-command", "::korvo::timesig::click"},
                   nullptr);
        TkEvaluate({"grid", path, "-row", std::to_string(radio), "-column", "0", "-columnspan", "2", "-sticky", "w",
                    "-padx", "12"},
                   nullptr);
    }
    // Turns a position back into its title. An index outside the list gives empty text, so a track
    // in 5/4 starts with a blank upper pop-up, as 5 is not offered.
    const auto selected = [](const std::vector<std::string>& items, int32_t index) {
        return index >= 0 && index < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(index)]
                                                                         : std::string();
    };
    TkEvaluate({"set", kTopVariable, selected(controller->sigTop, controller->sigTopSelected)}, nullptr);
    TkEvaluate({"set", kBottomVariable, selected(controller->sigBottom, controller->sigBottomSelected)}, nullptr);
    TkEvaluate({"ttk::combobox", w + ".top", "-width", "3", "-textvariable", kTopVariable, "-values",
                TclList(controller->sigTop)},
               nullptr);
    TkEvaluate({"ttk::combobox", w + ".bottom", "-width", "3", "-textvariable", kBottomVariable, "-values",
                TclList(controller->sigBottom)},
               nullptr);
    // The radios fill rows 0 to kTimeSigRadioCount - 1, the pop-ups take the next row and the
    // buttons the one after.
    const std::string row = std::to_string(kTimeSigRadioCount);
    TkEvaluate({"grid", w + ".top", "-row", row, "-column", "0", "-padx", "12", "-pady", "4"}, nullptr);
    TkEvaluate({"grid", w + ".bottom", "-row", row, "-column", "1", "-padx", "12", "-pady", "4"}, nullptr);
    TkEvaluate({"button", w + ".cancel", "-text", "Cancel", "-command", "::korvo::timesig::cancel"}, nullptr);
    TkEvaluate({"button", w + ".ok", "-text", "OK", "-default", "active", "-command", "::korvo::timesig::ok"},
               nullptr);
    const std::string buttons = std::to_string(kTimeSigRadioCount + 1);
    TkEvaluate({"grid", w + ".cancel", "-row", buttons, "-column", "0", "-padx", "8", "-pady", "12"}, nullptr);
    TkEvaluate({"grid", w + ".ok", "-row", buttons, "-column", "1", "-padx", "8", "-pady", "12"}, nullptr);
    TkEvaluate({"bind", w, "<Return>", "::korvo::timesig::ok"}, nullptr);
    TkEvaluate({"bind", w, "<Escape>", "::korvo::timesig::cancel"}, nullptr);
    // Needs both comboboxes to exist; it gives them their first state from popUpsEnabled.
    TkRefresh(controller);
    PlaceOverMainWindow(w);
    // Tk refuses a grab on a window that is not viewable yet; catch keeps that from counting as an
    // error.
    TkEvaluate({"catch", "grab " + w}, nullptr);
}

void Present(TimeSigDialogWindowController* controller) {
    if (presenter.present != nullptr) {
        presenter.present(controller);
    } else if (presenter.refresh == nullptr && presenter.dismiss == nullptr) {
        TkPresent(controller);
    }
}

void Refresh(const TimeSigDialogWindowController* controller) {
    if (presenter.refresh != nullptr) {
        presenter.refresh(controller);
    } else if (presenter.present == nullptr && presenter.dismiss == nullptr) {
        TkRefresh(controller);
    }
}

// Takes the sheet away; the script windows come back after OK and Cancel.
void EndSheet() {
    if (!sheetOpen) return;
    // Marked closed and detached before the window is taken away, so an ending asked for during
    // the dismissal does nothing.
    sheetOpen = false;
    DetachSheet(EndSheet);
    if (presenter.dismiss != nullptr) {
        presenter.dismiss();
    } else if (presenter.present == nullptr && presenter.refresh == nullptr) {
        TkDismiss();
    }
}

void CloseAfterAnswer() {
    // Reset here and not in EndSheet: a caller sets this to 1 before ShowTimeSignatureSheet, which
    // may first end an earlier sheet through EndSheet, and the new value must survive that.
    TimeSigSheetForTrack = 0;
    EndSheet();
    SetScriptWindowsVisible(true, true);
    VideoWindowShow();
}

DLTrack* SheetTrack() {
    // With no current track (a negative number) the first track stands in. A number past the table
    // gives null, which callers must check.
    const int32_t track = DLCurrentTrack >= 0 ? DLCurrentTrack : 0;
    return track < static_cast<int32_t>(kMaxTracks) ? &DLTracks[track] : nullptr;
}

std::vector<std::string> Titles(const int* values, size_t count) {
    std::vector<std::string> titles;
    for (size_t i = 0; i < count; ++i) {
        // Sixteen characters hold any 32-bit int with its sign and terminator.
        char title[16];
        std::snprintf(title, sizeof title, "%d", values[i]);
        titles.emplace_back(title);
    }
    return titles;
}

}  // namespace

TimeSigSheetPresenter SetTimeSigSheetPresenter(TimeSigSheetPresenter replacement) {
    const TimeSigSheetPresenter previous = presenter;
    presenter = replacement;
    return previous;
}

bool TimeSigSheetOpen() { return sheetOpen; }

void ShowTimeSignatureSheet() {
    // Must come before the new controller is made, since an earlier sheet of this kind uses the
    // same TimeSigDialog and sheetOpen.
    EndAttachedSheet();
    TimeSigDialog = std::make_unique<TimeSigDialogWindowController>();
    TimeSigWindowDidLoad(TimeSigDialog.get());
    // Set before presenting, so a presenter that answers at once can already close the sheet.
    sheetOpen = true;
    AttachSheet(EndSheet);
    Present(TimeSigDialog.get());
}

void TimeSigWindowDidLoad(TimeSigDialogWindowController* controller) {
    // Each BeginAppCommand needs its EndAppCommand on every way out; the early return in
    // TimeSigClickOK has its own.
    BeginAppCommand(true, false);
    SetScriptWindowsVisible(false, true);
    VideoWindowHide();
    const DLTrack* track = SheetTrack();
    // Without a track the signature is 0/0, which matches neither a radio nor a pop-up value.
    const uint16_t numerator = track != nullptr ? track->timeSigNumerator : 0;
    const uint16_t denominator = track != nullptr ? track->timeSigDenominator : 0;
    // The track's time-signature type byte is its symbol flag.
    const bool symbol = track != nullptr && track->timeSigType != 0;
    if (TimeSigSheetForTrack == 1) {
        // Custom stands unless a listed radio matches in numbers and symbol. A plain 9/8 stays
        // Custom, while 4/4 with the symbol flag gives radio 5.
        controller->radio = kRadioCustom;
        for (int32_t radio = 0; radio < kRadioCustom; ++radio) {
            const RadioSignature& signature = kRadioSignatures[radio];
            if (signature.symbol == symbol && signature.numerator == numerator &&
                signature.denominator == denominator) {
                controller->radio = radio;
            }
        }
    }
    controller->sigTop = Titles(kNumerators, std::size(kNumerators));
    controller->sigBottom = Titles(kDenominators, std::size(kDenominators));
    // Preselected for listed signatures too: 6/8 gives positions 3 and 2, so the pop-ups already
    // show 6 and 8 if the user turns to Custom.
    controller->sigTopSelected = IndexOfTitle(controller->sigTop, std::to_string(numerator));
    controller->sigBottomSelected = IndexOfTitle(controller->sigBottom, std::to_string(denominator));
    controller->popUpsEnabled = controller->radio == kRadioCustom;
    if (TimeSigSheetForTrack == 1) {
        controller->invisibleSigOn = false;
        controller->invisibleSigEnabled = false;
        controller->invisibleSigHidden = true;
    }
    EndAppCommand();
}

void TimeSigClickTimeSig(TimeSigDialogWindowController* controller) {
    BeginAppCommand(true, false);
    controller->popUpsEnabled = controller->radio == kRadioCustom;
    Refresh(controller);
    EndAppCommand();
}

// Returns false only when a custom choice is refused; the sheet then stays up with its state kept.
// On true the sheet has been closed, whether or not something was applied.
bool TimeSigClickOK(TimeSigDialogWindowController* controller) {
    BeginAppCommand(true, false);
    bool chosen = false;
    RadioSignature signature{0, 0, false};
    if (controller->radio >= 0 && controller->radio < kRadioCustom) {
        signature = kRadioSignatures[controller->radio];
        chosen = true;
    } else if (controller->radio == kRadioCustom) {
        const auto value = [](const std::vector<std::string>& items, int32_t index) {
            // A missing selection becomes 0, which is in neither list, so a blank pop-up is
            // refused by the check below.
            return index >= 0 && index < static_cast<int32_t>(items.size()) ? std::atoi(items[index].c_str()) : 0;
        };
        const int top = value(controller->sigTop, controller->sigTopSelected);
        const int bottom = value(controller->sigBottom, controller->sigBottomSelected);
        const bool offered = std::find(std::begin(kNumerators), std::end(kNumerators), top) != std::end(kNumerators) &&
                             std::find(std::begin(kDenominators), std::end(kDenominators), bottom) !=
                                 std::end(kDenominators);
        if (!offered) {
            SysBeep(1);
            EndAppCommand();
            return false;
        }
        // A custom choice is never a symbol, so Custom with 4 and 4 is stored as plain 4/4 and the
        // next showing selects the 4/4 radio.
        signature = RadioSignature{static_cast<uint16_t>(top), static_cast<uint16_t>(bottom), false};
        chosen = true;
    }
    // With no radio chosen nothing is applied, but the sheet still closes below.
    if (chosen && TimeSigSheetForTrack == 1) {
        ApplyTimeSignature(signature.numerator, signature.denominator);
        if (DLTrack* track = SheetTrack()) {
            // ApplyTimeSignature is given only the numbers, so the symbol flag is written here: 1
            // for Common time and Cut time, 0 for the rest. It is in place before the change is
            // announced, so listeners see the final state.
            track->timeSigType = signature.symbol ? 1 : 0;
        }
        EditsDoneHookStub();
        AnnounceDocumentChange({DocumentChange::TrackChanged, -1});
    }
    // Must follow the test of TimeSigSheetForTrack above, because it resets that value.
    CloseAfterAnswer();
    EndAppCommand();
    return true;
}

void TimeSigClickCancel(TimeSigDialogWindowController*) {
    BeginAppCommand(true, false);
    // Closes as OK does but leaves the track alone and announces no change.
    CloseAfterAnswer();
    EndAppCommand();
}
