// The preferences window (see preferences_dialog.h). The Tk viewer builds the Toplevel
// .korvo_preferences once with its words as separate Tcl objects (scripting/host/tk_dialogs.h) and raises it
// on later showings; its controls call back through the Tcl commands of ::korvo::preferences. Main
// thread only.
#include "app/dialogs/preferences_dialog.h"

#include <tcl.h>

#include <algorithm>
#include <string>

#include "app/dialogs/file_panels.h"
#include "gui/toolkit/main_window_state.h"
#include "app/dialogs/video_window.h"
#include "scripting/host/tk_dialogs.h"
#include "audio_io/capture/device_lists.h"
#include "engine/fepper/fepper_processes.h"
#include "platform/editor_setting_values.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/mouse_tracking.h"
#include "platform/pointer_cursors.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/tk_interpreter.h"
#include "storage/session_status.h"

// Lets the user pick the output device, the playback rate and two folders, and writes each choice
// to its setting as it is made. ShowPreferencesDialog loads one controller from the settings and
// shows it. The Tk controls then call one Tcl command with a word naming what changed; it copies
// the widget's state into the controller and runs the matching action. Both folder actions go
// through ChooseFolder and save the session status, while device and rate go only into DLSettings.
// Closing hides the Tk window instead of destroying it, so a later showing finds its controls as
// they were.
std::unique_ptr<QDPreferencesDialogWindowController> PreferencesDialog;

namespace {

PreferencesDialogViewer viewer = nullptr;
PreferencesFolderChooser chooser = nullptr;
FepperRunningCheck fepperCheck = nullptr;

bool FepperRunning() { return fepperCheck != nullptr ? fepperCheck() : FepperHelperCount() != 0; }

// tk_chooseDirectory: an empty answer is a cancel.
bool TkChooseFolder(const char16_t* title, const char16_t* folder, std::u16string* chosen) {
    std::string answer;
    const bool ran = TkEvaluate({"tk_chooseDirectory", "-title", WideToUtf8(title), "-initialdir",
                                 WideToUtf8(folder), "-mustexist", "1"},
                                &answer);
    if (!ran || answer.empty()) return false;
    *chosen = Utf8ToWide(answer);
    return true;
}

// Runs the chooser on the folder buffer; a chosen folder goes into the field and the buffer (at most
// capacity - 1 units). True when one was chosen.
bool ChooseFolder(char16_t* buffer, size_t capacity, std::u16string* field, const char16_t* title) {
    SetArrowCursor();
    // Raised only around the chooser, and lowered before the command bracket below opens.
    ModalPanelOpen = true;
    std::u16string chosen;
    // The buffer serves as the starting folder and the answer comes back in a separate string, so
    // a cancel leaves both buffer and field as they were.
    const bool picked = chooser != nullptr ? chooser(title, buffer, &chosen) : TkChooseFolder(title, buffer, &chosen);
    ModalPanelOpen = false;
    // Made after the chooser has returned and held to the end of the function, so the bracket does
    // not span the wait for the user.
    DialogActionBracket bracket;
    if (picked) {
        *field = chosen;
        WideCopy(buffer, capacity, chosen.c_str());
        ResetMouseTracking();
    }
    // Done after a cancel as well as after a choice.
    SetScriptWindowsVisible(true, true);
    VideoWindowShow();
    return picked;
}

// The Tk viewer.
constexpr const char* kWindow = ".korvo_preferences";
constexpr const char* kNamespace = "::korvo::preferences";
Tcl_Interp* commandsMadeIn = nullptr;

// Gives the full name of a Tcl variable of this window: "rate" becomes ::korvo::preferences::rate.
std::string Variable(const char* name) { return std::string(kNamespace) + "::" + name; }

// The two entries are read-only but follow these variables through -textvariable, so setting the
// variables is enough to change what they show.
void TkShowFolders(const QDPreferencesDialogWindowController* c) {
    TkEvaluate({"set", Variable("fepsFolder"), WideToUtf8(c->fepsFolder.c_str())}, nullptr);
    TkEvaluate({"set", Variable("stemsFolder"), WideToUtf8(c->stemsFolder.c_str())}, nullptr);
}

// ::korvo::preferences::changed what
int TkChangedCommand(ClientData, Tcl_Interp*, int count, Tcl_Obj* const words[]) {
    // The command stays registered after ForgetPreferencesDialog has dropped the controller, so it
    // must accept finding none. An unknown word runs no action and only refreshes the folder
    // fields.
    QDPreferencesDialogWindowController* c = PreferencesDialog.get();
    if (c == nullptr || count < 2) return TCL_OK;
    const std::string what = Tcl_GetString(words[1]);
    if (what == "device") {
        std::string selection;
        TkEvaluate({std::string(kWindow) + ".devices", "curselection"}, &selection);
        // curselection answers with the row's index, such as "2", or with empty text when no row
        // is selected, which becomes -1.
        c->selectedRow = selection.empty() ? -1 : std::atoi(selection.c_str());
        PreferencesSelect(c);
    } else if (what == "rate") {
        std::string rate;
        TkEvaluate({"set", Variable("rate")}, &rate);
        // The pop-up's variable holds the title, so it is matched back to an item: "48,000 Hz"
        // gives item 2, which stores 48000. A text that matches no title leaves the item
        // unchanged.
        for (int32_t item = 0; item < kSampleRateItems; ++item) {
            if (rate == kSampleRateTitles[item]) c->sampleRateItem = item;
        }
        PreferencesSampleRate(c);
    } else if (what == "feps") {
        PreferencesChooseFepsFolder(c);
    } else if (what == "stems") {
        PreferencesChooseStemsFolder(c);
    }
    // Refreshed after the action, so the fields show a newly chosen folder, or the old one again
    // when the Feps action has put it back.
    TkShowFolders(c);
    return TCL_OK;
}

void TkShowWindow(QDPreferencesDialogWindowController* c) {
    Tcl_Interp* interp = TkInterpreter;
    if (interp == nullptr) return;
    const std::string w = kWindow;
    std::string exists;
    // An existing window is only brought forward; the controller is not read again on this path.
    // The interpreter is compared first, so a window is reused only in the interpreter this code
    // made its command in.
    if (commandsMadeIn == interp && TkEvaluate({"winfo", "exists", w}, &exists) && exists == "1") {
        TkEvaluate({"wm", "deiconify", w}, nullptr);
        TkEvaluate({"raise", w}, nullptr);
        return;
    }
    // Done once for each new interpreter. The namespace comes first because the variables set
    // further down live in it.
    if (commandsMadeIn != interp) {
        TkEvaluate({"namespace", "eval", kNamespace, ""}, nullptr);
        Tcl_CreateObjCommand(interp, "::korvo::preferences::changed", TkChangedCommand, nullptr, nullptr);
        commandsMadeIn = interp;
    }
    const std::string changed = std::string(kNamespace) + "::changed ";
    TkEvaluate({"toplevel", w}, nullptr);
    TkEvaluate({"wm", "title", w, "Preferences"}, nullptr);
    TkEvaluate({"wm", "resizable", w, "0", "0"}, nullptr);
    // Withdrawing keeps the widgets alive, which is what lets the next showing find the window by
    // its existence and raise it.
    TkEvaluate({"wm", "protocol", w, "WM_DELETE_WINDOW", "wm withdraw " + w}, nullptr);
    // Escape closes the window as its close button does (it has no Cancel: every choice is kept at once).
    TkEvaluate({"bind", w, "<Escape>", "wm withdraw " + w}, nullptr);
    TkEvaluate({"label", w + ".devicesTitle", "-text", "Audio output"}, nullptr);
    // With -exportselection 0 the chosen row stays selected when text is selected elsewhere, for
    // instance in a folder entry.
    TkEvaluate({"listbox", w + ".devices", "-height", "6", "-width", "40", "-exportselection", "0", "-activestyle",
                "none"},
               nullptr);
    // Inserted in the order of rowsArray, so a listbox index is also an index into rowsArray.
    // TkChangedCommand and PreferencesSelect depend on this.
    for (const QDPreferencesDialogTableRow& row : c->rowsArray) {
        TkEvaluate({w + ".devices", "insert", "end", WideToUtf8(row.name.c_str())}, nullptr);
    }
    if (c->selectedRow >= 0) TkEvaluate({w + ".devices", "selection", "set", std::to_string(c->selectedRow)}, nullptr);
    TkEvaluate({"bind", w + ".devices", "<<ListboxSelect>>", changed + "device"}, nullptr);
    TkEvaluate({"label", w + ".rateTitle", "-text", "Playback sample rate"}, nullptr);
    // Set before the pop-up is made, because tk_optionMenu puts its first title into a variable
    // that does not exist yet.
    TkEvaluate({"set", Variable("rate"), kSampleRateTitles[c->sampleRateItem]}, nullptr);
    TkEvaluate({"tk_optionMenu", w + ".rate", Variable("rate"), kSampleRateTitles[0], kSampleRateTitles[1],
                kSampleRateTitles[2]},
               nullptr);
    // The trace's own arguments follow the comment sign and are ignored.
    TkEvaluate({"trace", "add", "variable", Variable("rate"), "write", changed + "rate ;#"}, nullptr);
    TkEvaluate({"label", w + ".fepsTitle", "-text", "Feps folder"}, nullptr);
    TkEvaluate({"entry", w + ".feps", "-textvariable", Variable("fepsFolder"), "-state", "readonly", "-width", "40"},
               nullptr);
    TkEvaluate({"button", w + ".chooseFeps", "-text", "Choose...", "-command", changed + "feps"}, nullptr);
    TkEvaluate({"label", w + ".stemsTitle", "-text", "Stems folder"}, nullptr);
    TkEvaluate({"entry", w + ".stems", "-textvariable", Variable("stemsFolder"), "-state", "readonly", "-width", "40"},
               nullptr);
    TkEvaluate({"button", w + ".chooseStems", "-text", "Choose...", "-command", changed + "stems"}, nullptr);
    // Both loops share this counter and raise it only in the last call of each pass, so a title
    // and its controls land on one row: device 0, rate 1, Feps 2, stems 3.
    int32_t row = 0;
    for (const auto& pair : {std::pair<const char*, const char*>{".devicesTitle", ".devices"},
                             {".rateTitle", ".rate"}}) {
        TkEvaluate({"grid", w + pair.first, "-row", std::to_string(row), "-column", "0", "-sticky", "nw", "-padx", "8",
                    "-pady", "6"},
                   nullptr);
        TkEvaluate({"grid", w + pair.second, "-row", std::to_string(row++), "-column", "1", "-columnspan", "2",
                    "-sticky", "w", "-pady", "6"},
                   nullptr);
    }
    for (const auto& folder : {std::pair<const char*, const char*>{".feps", ".chooseFeps"}, {".stems", ".chooseStems"}}) {
        // The title's path is built from the field's: ".feps" plus "Title" names the label
        // ".fepsTitle". A renamed widget must keep that pattern.
        const std::string field = w + folder.first;
        TkEvaluate({"grid", field + "Title", "-row", std::to_string(row), "-column", "0", "-sticky", "w", "-padx", "8"},
                   nullptr);
        TkEvaluate({"grid", field, "-row", std::to_string(row), "-column", "1", "-sticky", "w"}, nullptr);
        TkEvaluate({"grid", w + folder.second, "-row", std::to_string(row++), "-column", "2", "-padx", "8", "-pady", "4"},
                   nullptr);
    }
    TkShowFolders(c);
    // Placed once, when first made: a window the user moved stays where it was put.
    PlaceOverMainWindow(w);
}

}  // namespace

// Returns the earlier viewer so that the caller can put it back; the two setters below work the
// same way.
PreferencesDialogViewer SetPreferencesDialogViewer(PreferencesDialogViewer replacement) {
    const PreferencesDialogViewer previous = viewer;
    viewer = replacement;
    return previous;
}

PreferencesFolderChooser SetPreferencesFolderChooser(PreferencesFolderChooser replacement) {
    const PreferencesFolderChooser previous = chooser;
    chooser = replacement;
    return previous;
}

FepperRunningCheck SetPreferencesFepperCheck(FepperRunningCheck replacement) {
    const FepperRunningCheck previous = fepperCheck;
    fepperCheck = replacement;
    return previous;
}

void ShowPreferencesDialog() {
    // Loaded only when there is no controller; later calls hand on the same one, with the choices
    // made since.
    if (PreferencesDialog == nullptr) {
        PreferencesDialog = std::make_unique<QDPreferencesDialogWindowController>();
        PreferencesWindowDidLoad(PreferencesDialog.get());
    }
    if (viewer != nullptr) {
        viewer(PreferencesDialog.get());
    } else {
        TkShowWindow(PreferencesDialog.get());
    }
}

// The window goes along with the controller, because TkShowWindow would otherwise raise the old
// one without reading the new controller.
void ForgetPreferencesDialog() {
    PreferencesDialog.reset();
    std::string exists;
    if (TkInterpreter != nullptr && TkEvaluate({"winfo", "exists", kWindow}, &exists) && exists == "1") {
        TkEvaluate({"destroy", kWindow}, nullptr);
    }
}

void PreferencesWindowDidLoad(QDPreferencesDialogWindowController* c) {
    DialogActionBracket bracket;
    c->sampleRateItem = 0;
    // Starts at 1 because item 0 is the fallback: 48000 selects item 2, while 96000 matches
    // nothing and stays at item 0. The stored rate itself is not changed by loading.
    for (int32_t item = 1; item < kSampleRateItems; ++item) {
        if (DLSettings.playbackSampleRate == kSampleRateValues[item]) c->sampleRateItem = item;
    }
    c->rowsArray.clear();
    c->rowsArray.push_back({kSystemOutputRow, u""});
    std::vector<OutputDeviceEntry> devices;
    enumerateOutputDevices(false, &devices);
    for (const OutputDeviceEntry& device : devices) c->rowsArray.push_back({device.deviceName, device.deviceUID});
    // Row 0 stays selected unless a device's UID equals the stored one, so the search starts at
    // row 1. If two rows carried the same UID, the later one would be selected.
    c->selectedRow = 0;
    for (size_t row = 1; row < c->rowsArray.size(); ++row) {
        if (c->rowsArray[row].deviceUID == DLSettings.outputAudioDevice) c->selectedRow = static_cast<int32_t>(row);
    }
    char16_t folder[kFolderPathCapacity];
    WideCopy(folder, kFolderPathCapacity, FepsFolderSetting);
    c->fepsFolder = folder;
    WideCopy(folder, kFolderPathCapacity, StemsFolderSetting);
    c->stemsFolder = folder;
}

void PreferencesSelect(QDPreferencesDialogWindowController* c) {
    DialogActionBracket bracket;
    const int32_t row = c->selectedRow;
    // The row is checked against the table because it comes from the viewer; -1 or a row past the
    // end empties the setting.
    if (row >= 0 && row < static_cast<int32_t>(c->rowsArray.size())) {
        WideCopy(DLSettings.outputAudioDevice, kOutputDeviceUnits, c->rowsArray[static_cast<size_t>(row)].deviceUID.c_str());
    } else {
        DLSettings.outputAudioDevice[0] = 0;
    }
    // Ends the text inside the array whichever branch ran, so at most kOutputDeviceUnits - 1 units
    // of a UID count.
    DLSettings.outputAudioDevice[kOutputDeviceUnits - 1] = 0;
}

void PreferencesSampleRate(QDPreferencesDialogWindowController* c) {
    // An item outside the table leaves the stored rate alone, unlike an invalid row in
    // PreferencesSelect, which empties the device.
    if (c->sampleRateItem >= 0 && c->sampleRateItem < kSampleRateItems) {
        DLSettings.playbackSampleRate = kSampleRateValues[c->sampleRateItem];
    }
}

// Works on a copy of the setting, so that a chosen folder reaches FepsFolderSetting only after the
// second check for a running Fepper. A cancel returns with the setting untouched and nothing
// saved.
void PreferencesChooseFepsFolder(QDPreferencesDialogWindowController* c) {
    if (FepperRunning()) {
        ShowMessage(0, kFepsFolderBusy, 0);
        return;
    }
    char16_t working[kFepsFolderSettingCapacity];
    WideCopy(working, kFepsFolderSettingCapacity, FepsFolderSetting);
    if (!ChooseFolder(working, kFepsFolderSettingCapacity, &c->fepsFolder, kFepsFolderTitle)) return;
    // Asked again because the chooser may stay open for long, and a Fepper may have started
    // meanwhile.
    if (FepperRunning()) {
        ShowMessage(0, kFepsFolderBusy, 0);
        // ChooseFolder has already put the new folder into the field, so the field is set back to
        // match the unchanged setting.
        c->fepsFolder = FepsFolderSetting;
        return;
    }
    WideCopy(FepsFolderSetting, kFepsFolderSettingCapacity, working);
    // The status file is saved once it holds the new folder.
    SaveSessionStatus();
}

void PreferencesChooseStemsFolder(QDPreferencesDialogWindowController* c) {
    // Passes the setting itself as the buffer, so ChooseFolder has already written the new folder
    // when the status is saved. There is no Fepper check here and so no working copy.
    if (ChooseFolder(StemsFolderSetting, kStemsFolderSettingCapacity, &c->stemsFolder, kStemsFolderTitle)) {
        SaveSessionStatus();
    }
}
