// The Fep options dialog (see fep_options_dialog.h). The Tk runner builds the Toplevel .korvo_fepoptions
// with its words as separate Tcl objects (scripting/host/tk_dialogs.h); every control is bound to a Tcl
// variable of ::korvo::fepoptions, and every change calls one Tcl command that reads the variables into
// the controller, runs the action and shows the controller again. Main thread only.
#include "app/dialogs/fep_options_dialog.h"

#include <tcl.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialogs/video_window.h"
#include "scripting/host/tk_dialogs.h"
#include "app/fepper/fepper_estimate.h"
#include "engine/fepper/fepper_options.h"
#include "app/fepper/fepper_separation.h"
#include "engine/fepping_options.h"
#include "platform/editor_setting_values.h"
#include "platform/file_operations.h"
#include "platform/message_box.h"
#include "platform/system_info.h"
#include "platform/system_string.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/run_loop_timers.h"
#include "scripting/host/tk_interpreter.h"

// Runs the options dialog over one controller object that stands between the controls and the
// settings. ShowFepOptionsDialog creates it, FepOptionsWindowDidLoad fills it from DLSettings and
// FepperChoice, and a runner shows it and blocks until an answer. In the Tk runner a change
// travels through TkRead into the controller, through a FepOptions action into the settings, and
// back to the window through TkShow. Choices are stored as they are made, so OK adds the final
// checks and the positive answer, while Cancel only ends the dialog.
std::unique_ptr<FepOptionsDialogWindowController> FepOptionsDialog;
bool LowMemoryNoteShown = false;

namespace {

// While this is null, ShowFepOptionsDialog uses TkRunDialog.
FepOptionsDialogRunner runner = nullptr;

// The separation program is the Python beside Korvo that the pre-separation starts.
bool SeparationProgramInstalled() {
    // The first word of the command line is the program's path, so an empty command or a missing
    // file both count as not installed.
    const std::vector<std::u16string> command = FepperDemucsArguments(nullptr, false, 4);
    return !command.empty() && FileExists(command.front().c_str()) == 1;
}

// The single-instrument entry in use; a stored choice outside the table reads as an unknown code does.
uint16_t ChosenInstrumentCode() {
    const uint16_t choice = DLSettings.singleInstrumentChoice;
    // The bound is tested before the table is read. 0xFFFF matches no case in
    // FepOptionsSetInstrumentOptions and so ends in its default.
    return choice < kFepperInstrumentRows ? FepperInstrumentTable[choice].instrumentId : 0xFFFF;
}

// A time field: absent when empty, else its text read as a decimal integer (no number reads as 0).
bool FieldValue(const std::u16string& text, float* value) {
    // An empty field leaves value untouched, so callers must go by the returned flag.
    if (text.empty()) return false;
    *value = static_cast<float>(std::atoi(WideToUtf8(text.c_str()).c_str()));
    return true;
}

// Minutes and seconds into seconds; -1 when neither field is present.
float FieldsSeconds(const std::u16string& minutesText, const std::u16string& secondsText) {
    float minutes = 0.0f;
    float seconds = 0.0f;
    const bool hasMinutes = FieldValue(minutesText, &minutes);
    const bool hasSeconds = FieldValue(secondsText, &seconds);
    // Keeps "no time given" apart from time zero: 1 and 30 give 90, an empty minutes field with 45
    // gives 45, a typed 0 gives 0, and two empty fields give -1.
    if (!hasMinutes && !hasSeconds) return -1.0f;
    return (hasMinutes ? minutes * 60.0f : 0.0f) + (hasSeconds ? seconds : 0.0f);
}

// Both OK and Cancel end here. It shows the script windows and the video window again, which
// FepOptionsWindowDidLoad hid, so a new way of closing must come through here too. The Toplevel
// itself is destroyed by the runner once its wait ends.
void CloseWith(FepOptionsDialogWindowController* controller, int32_t response) {
    controller->closed = true;
    controller->response = response;
    SetScriptWindowsVisible(true, true);
    VideoWindowShow();
}

// The Tk runner.
constexpr const char* kWindow = ".korvo_fepoptions";
constexpr const char* kNamespace = "::korvo::fepoptions";
// The interpreter that already has the changed command. A later dialog in the same interpreter
// skips the registration; a different interpreter gets its own.
Tcl_Interp* commandsMadeIn = nullptr;

// The full name is needed because Tk resolves a widget's -variable at global level, not inside the
// namespace.
std::string Variable(const char* name) { return std::string(kNamespace) + "::" + name; }

void SetVariable(const char* name, const std::string& value) { TkEvaluate({"set", Variable(name), value}, nullptr); }
// 1 and 0 are the values a Tk checkbutton uses by default, which is why the boxes are made without
// -onvalue and -offvalue and ReadFlag compares with "1".
void SetFlag(const char* name, bool on) { SetVariable(name, on ? "1" : "0"); }
void SetText(const char* name, const std::u16string& text) { SetVariable(name, WideToUtf8(text.c_str())); }

std::string ReadVariable(const char* name) {
    std::string value;
    TkEvaluate({"set", Variable(name)}, &value);
    return value;
}
bool ReadFlag(const char* name) { return ReadVariable(name) == "1"; }
std::u16string ReadText(const char* name) { return Utf8ToWide(ReadVariable(name)); }

// Hides a widget without destroying it, so its state survives until it is shown again. The grid
// options are passed on each showing, which also covers the first one, when the widget has never
// been placed.
void Show(const std::string& widget, bool shown, const std::vector<std::string>& grid) {
    if (!shown) {
        TkEvaluate({"grid", "remove", widget}, nullptr);
        return;
    }
    std::vector<std::string> words = {"grid", widget};
    words.insert(words.end(), grid.begin(), grid.end());
    TkEvaluate(words, nullptr);
}

void Enable(const std::string& widget, bool enabled) {
    TkEvaluate({widget, "configure", "-state", enabled ? "normal" : "disabled"}, nullptr);
}

// The position is the index into singleRadio, so radioTitles in TkRunDialog must keep the same
// order. The texts are also the values of the "single" variable and the endings of the widget
// names.
constexpr const char* kRadioNames[kSingleInstrumentRadios] = {"Voice", "SFX", "Bass", "Drums", "Other"};

// Shows the controller in the Toplevel.
void TkShow(const FepOptionsDialogWindowController* c) {
    const std::string w = kWindow;
    SetVariable("kind", c->multipleInstruments ? "multiple" : "single");
    // No button has the value "none", so with no radio set in the controller none appears chosen.
    std::string radio = "none";
    for (int32_t k = 0; k < kSingleInstrumentRadios; ++k) {
        if (c->singleRadio[k]) radio = kRadioNames[k];
    }
    SetVariable("single", radio);
    SetFlag("voice", c->multipleVoice);
    SetFlag("other", c->multipleOther);
    SetFlag("bass", c->multipleBass);
    SetFlag("drums", c->multipleDrums);
    SetFlag("guitarPiano", c->multipleGuitarPiano);
    SetFlag("stemsOnly", c->saveStemsOnly);
    SetVariable("quality", std::to_string(c->speedQualitySlider));
    SetText("qualityText", c->qualityDescription);
    SetText("fromM", c->fromM);
    SetText("fromS", c->fromS);
    SetText("toM", c->toM);
    SetText("toS", c->toS);
    // The estimate labels of both boxes share this one variable, so the text is picked by the kind
    // in force.
    SetText("estimate", c->multipleInstruments ? c->description : c->descriptionSingle);
    TkEvaluate({w + ".multiple.guitarPiano", "configure", "-text", WideToUtf8(c->multipleGuitarPianoTitle.c_str())},
               nullptr);
    Enable(w + ".multiple.guitarPiano", c->multipleGuitarPianoEnabled);
    TkEvaluate({w + ".multiple.quality", "configure", "-from", std::to_string(c->speedQualityMinimum), "-to",
                std::to_string(c->speedQualityMaximum)},
               nullptr);
    for (const char* field : {"fromM", "fromS", "toM", "toS"}) Enable(w + ".single.range." + field, c->timeFieldsEnabled);
    // These three widgets are placed only here; TkRunDialog creates them without a grid call. The
    // two boxes share row 1, and the controller shows one of them at a time.
    Show(w + ".kindMultiple", !c->multipleInstrumentsHidden, {"-row", "0", "-column", "1", "-sticky", "w"});
    Show(w + ".multiple", c->multipleInstrumentsBoxShown, {"-row", "1", "-column", "0", "-columnspan", "2"});
    Show(w + ".single", c->singleInstrumentBoxShown, {"-row", "1", "-column", "0", "-columnspan", "2"});
}

// Reads the controls the user can change into the controller.
void TkRead(FepOptionsDialogWindowController* c) {
    // The second flag is derived from the first, so exactly one kind holds. Titles, estimates,
    // visibility and enabled states are not read back, because the controller is their source.
    const std::string kind = ReadVariable("kind");
    c->multipleInstruments = kind == "multiple";
    c->singleInstrument = !c->multipleInstruments;
    const std::string radio = ReadVariable("single");
    for (int32_t k = 0; k < kSingleInstrumentRadios; ++k) c->singleRadio[k] = radio == kRadioNames[k];
    c->multipleVoice = ReadFlag("voice");
    c->multipleOther = ReadFlag("other");
    c->multipleBass = ReadFlag("bass");
    c->multipleDrums = ReadFlag("drums");
    c->multipleGuitarPiano = ReadFlag("guitarPiano");
    c->saveStemsOnly = ReadFlag("stemsOnly");
    // The scale's value arrives as text that may carry a fraction, so it is rounded to a whole
    // step: "1.0" becomes 1.
    c->speedQualitySlider = static_cast<int32_t>(std::lround(std::atof(ReadVariable("quality").c_str())));
    c->fromM = ReadText("fromM");
    c->fromS = ReadText("fromS");
    c->toM = ReadText("toM");
    c->toS = ReadText("toS");
}

// ::korvo::fepoptions::changed what: the control `what` changed.
int TkChangedCommand(ClientData, Tcl_Interp*, int count, Tcl_Obj* const words[]) {
    FepOptionsDialogWindowController* c = FepOptionsDialog.get();
    // The first word is the command's own name, so the control's name is the second. Tk appends
    // the new value to a scale's command; that third word is ignored because TkRead fetches the
    // value.
    if (c == nullptr || count < 2) return TCL_OK;
    const std::string what = Tcl_GetString(words[1]);
    // Read before any action runs, since the actions look only at the controller. This holds for
    // OK too, so text still in the time fields counts.
    TkRead(c);
    if (what == "kind") {
        FepOptionsRecordingType(c);
    } else if (what == "single") {
        FepOptionsSingleInstrumentChoice(c);
    } else if (what == "voice") {
        FepOptionsStemChanged(c, StemCheckBox::Voice);
    } else if (what == "other") {
        FepOptionsStemChanged(c, StemCheckBox::Other);
    } else if (what == "bass") {
        FepOptionsStemChanged(c, StemCheckBox::Bass);
    } else if (what == "drums") {
        FepOptionsStemChanged(c, StemCheckBox::Drums);
    } else if (what == "guitarPiano") {
        FepOptionsStemChanged(c, StemCheckBox::GuitarPiano);
    } else if (what == "stemsOnly") {
        FepOptionsSaveStemsOnly(c);
    } else if (what == "quality") {
        FepOptionsSpeedQuality(c);
    } else if (what == "time") {
        FepOptionsTimeTextChanged(c);
    } else if (what == "ok") {
        FepOptionsClickOK(c);
    } else if (what == "cancel") {
        FepOptionsClickCancel(c);
    }
    // Writing the answer releases the vwait in TkRunDialog. When OK was refused, closed is still
    // false, so the window is refreshed and the wait goes on.
    if (c->closed) {
        SetVariable("answer", std::to_string(c->response));
    } else {
        TkShow(c);
    }
    return TCL_OK;
}

// Gives the two option words that tie a control to the command. Tcl splits the second one again
// when it runs it, so what must be a single word, and one that TkChangedCommand knows.
std::vector<std::string> Changed(const char* what) {
    return {"-command", std::string(kNamespace) + "::changed " + what};
}

void Add(std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    TkEvaluate(words, nullptr);
}

// Builds the window anew for each run, fills it from the controller, waits for the answer and
// destroys it. Only the Tcl command and the namespace variables outlast a run.
int32_t TkRunDialog(FepOptionsDialogWindowController* controller) {
    Tcl_Interp* interp = TkInterpreter;
    // Without a Tk root there is no one to ask: the options stand as they are.
    if (interp == nullptr) {
        FepOptionsClickOK(controller);
        return controller->response;
    }
    if (commandsMadeIn != interp) {
        // The namespace has to exist first, because Tcl refuses to set a variable in a missing
        // one. Evaluating an empty script creates it along with its parent.
        TkEvaluate({"namespace", "eval", kNamespace, ""}, nullptr);
        Tcl_CreateObjCommand(interp, "::korvo::fepoptions::changed", TkChangedCommand, nullptr, nullptr);
        commandsMadeIn = interp;
    }
    const std::string w = kWindow;
    // A window left under this name would make the toplevel command fail; destroying a name that
    // does not exist does nothing.
    TkEvaluate({"destroy", w}, nullptr);
    TkEvaluate({"toplevel", w}, nullptr);
    TkEvaluate({"wm", "title", w, "Fep Options"}, nullptr);
    TkEvaluate({"wm", "resizable", w, "0", "0"}, nullptr);
    TkEvaluate({"wm", "attributes", w, "-topmost", "1"}, nullptr);
    // The window's close button takes the Cancel road. Tk's default would destroy the window
    // without writing the answer, and the vwait below would not end.
    TkEvaluate({"wm", "protocol", w, "WM_DELETE_WINDOW", std::string(kNamespace) + "::changed cancel"}, nullptr);

    Add({"radiobutton", w + ".kindSingle", "-text", "One instrument", "-variable", Variable("kind"), "-value",
         "single"},
        Changed("kind"));
    Add({"radiobutton", w + ".kindMultiple", "-text", "Several instruments (stems)", "-variable", Variable("kind"),
         "-value", "multiple"},
        Changed("kind"));
    // The one-instrument choice is placed once and stays, while the several-instruments choice is
    // left to TkShow, which may have to hide it.
    TkEvaluate({"grid", w + ".kindSingle", "-row", "0", "-column", "0", "-sticky", "w", "-padx", "12", "-pady", "8"},
               nullptr);

    // The single-instrument box.
    const std::string single = w + ".single";
    TkEvaluate({"labelframe", single, "-text", "Instrument", "-padx", "8", "-pady", "6"}, nullptr);
    const char* radioTitles[kSingleInstrumentRadios] = {"Voice", "Sound effects", "Bass", "Drums", "Other"};
    for (int32_t k = 0; k < kSingleInstrumentRadios; ++k) {
        // The "radio" prefix is needed: Tk rejects a window name that begins with a capital
        // letter, as "Voice" does.
        const std::string name = single + ".radio" + kRadioNames[k];
        Add({"radiobutton", name, "-text", radioTitles[k], "-variable", Variable("single"), "-value", kRadioNames[k]},
            Changed("single"));
        TkEvaluate({"grid", name, "-row", std::to_string(k), "-column", "0", "-sticky", "w"}, nullptr);
    }
    const std::string range = single + ".range";
    TkEvaluate({"frame", range}, nullptr);
    TkEvaluate({"label", range + ".from", "-text", "From (min : s)"}, nullptr);
    TkEvaluate({"label", range + ".to", "-text", "To (min : s)"}, nullptr);
    for (const char* field : {"fromM", "fromS", "toM", "toS"}) {
        TkEvaluate({"entry", range + "." + field, "-width", "4", "-textvariable", Variable(field)}, nullptr);
        // On key release the entry has already taken in the key, so its variable holds the new
        // text when the command reads it.
        TkEvaluate({"bind", range + "." + field, "<KeyRelease>", std::string(kNamespace) + "::changed time"}, nullptr);
    }
    // Several widgets in one grid call share a row, and without -row each call takes the next free
    // one: From in row 0, To in row 1.
    TkEvaluate({"grid", range + ".from", range + ".fromM", range + ".fromS", "-padx", "2"}, nullptr);
    TkEvaluate({"grid", range + ".to", range + ".toM", range + ".toS", "-padx", "2"}, nullptr);
    // Rows 5 and 6 follow the five radio buttons in rows 0 to 4; another radio would need both
    // numbers raised.
    TkEvaluate({"grid", range, "-row", "5", "-column", "0", "-sticky", "w", "-pady", "6"}, nullptr);
    TkEvaluate({"label", single + ".estimate", "-textvariable", Variable("estimate")}, nullptr);
    TkEvaluate({"grid", single + ".estimate", "-row", "6", "-column", "0", "-sticky", "w"}, nullptr);

    // The multiple-instruments box.
    const std::string multiple = w + ".multiple";
    TkEvaluate({"labelframe", multiple, "-text", "Stems", "-padx", "8", "-pady", "6"}, nullptr);
    // Each name serves three times: as the widget name, as the Tcl variable that TkShow and TkRead
    // use, and as the word TkChangedCommand compares. A renamed box must change in all of them.
    const struct {
        const char* name;
        const char* title;
    } boxes[] = {{"voice", "Vocals"}, {"bass", "Bass"}, {"drums", "Drums"}, {"other", "Other"},
                 {"guitarPiano", "Separate Guitar & Piano"}, {"stemsOnly", "Save stems only"}};
    int32_t row = 0;
    for (const auto& box : boxes) {
        const std::string name = multiple + "." + box.name;
        Add({"checkbutton", name, "-text", box.title, "-variable", Variable(box.name)}, Changed(box.name));
        // The counter runs on past the loop: the six boxes take rows 0 to 5, then the slider 6,
        // its text 7 and the estimate 8.
        TkEvaluate({"grid", name, "-row", std::to_string(row++), "-column", "0", "-sticky", "w"}, nullptr);
    }
    // The slider's own number is switched off because the label below it describes the chosen
    // quality in words.
    Add({"scale", multiple + ".quality", "-orient", "horizontal", "-showvalue", "0", "-variable", Variable("quality")},
        Changed("quality"));
    TkEvaluate({"label", multiple + ".qualityText", "-textvariable", Variable("qualityText")}, nullptr);
    TkEvaluate({"label", multiple + ".estimate", "-textvariable", Variable("estimate")}, nullptr);
    TkEvaluate({"grid", multiple + ".quality", "-row", std::to_string(row++), "-column", "0", "-sticky", "we"}, nullptr);
    TkEvaluate({"grid", multiple + ".qualityText", "-row", std::to_string(row++), "-column", "0", "-sticky", "w"},
               nullptr);
    TkEvaluate({"grid", multiple + ".estimate", "-row", std::to_string(row++), "-column", "0", "-sticky", "w"}, nullptr);

    Add({"button", w + ".cancel", "-text", "Cancel"}, Changed("cancel"));
    Add({"button", w + ".ok", "-text", "OK", "-default", "active"}, Changed("ok"));
    TkEvaluate({"grid", w + ".cancel", "-row", "2", "-column", "0", "-pady", "12"}, nullptr);
    TkEvaluate({"grid", w + ".ok", "-row", "2", "-column", "1", "-pady", "12"}, nullptr);
    // Events in a child widget also reach the bindings of its Toplevel, so Return and Escape work
    // while a time field has the focus.
    TkEvaluate({"bind", w, "<Return>", std::string(kNamespace) + "::changed ok"}, nullptr);
    TkEvaluate({"bind", w, "<Escape>", std::string(kNamespace) + "::changed cancel"}, nullptr);

    // Fills the variables and places the boxes before the wait starts; until this call the window
    // has neither box in it.
    TkShow(controller);
    PlaceOverMainWindow(w);
    // Clears the answer of an earlier run. It must come before the vwait, which ends on any write
    // to this variable, whatever the value.
    SetVariable("answer", "");
    HeldRunLoopTimers held;
    // A grab fails on a window that is not yet viewable. The catch keeps that from being an error,
    // and the dialog then runs without the grab.
    TkEvaluate({"catch", "grab " + w}, nullptr);
    // Tk's event loop runs inside this call, so TkChangedCommand and the actions it starts are
    // executed here, on top of this function's frame.
    TkEvaluate({"vwait", Variable("answer")}, nullptr);
    const std::string answer = ReadVariable("answer");
    TkEvaluate({"destroy", w}, nullptr);
    // If the wait ended without OK or Cancel, the dialog counts as cancelled and the hidden
    // windows still come back.
    if (!controller->closed) CloseWith(controller, 0);
    return answer == "1" ? 1 : 0;
}

}  // namespace

// Returns the former runner so that a caller can put it back. Passing null restores the Tk dialog.
FepOptionsDialogRunner SetFepOptionsDialogRunner(FepOptionsDialogRunner replacement) {
    const FepOptionsDialogRunner previous = runner;
    runner = replacement;
    return previous;
}

// Answers true only for OK. The controller stays in FepOptionsDialog after the return and is
// replaced at the next call.
bool ShowFepOptionsDialog() {
    // Stems need the separation program; without it only one instrument is offered.
    if (!SeparationProgramInstalled()) {
        // Both values must be set before FepOptionsWindowDidLoad, which reads them to hide the
        // several-instruments choice and to pick the box it shows.
        FepperSingleInstrumentOnly = true;
        *FepperChoice = kFepperChoiceSingle;
    }
    // Stored in the global before the runner starts, because TkChangedCommand finds the controller
    // there.
    FepOptionsDialog = std::make_unique<FepOptionsDialogWindowController>();
    FepOptionsWindowDidLoad(FepOptionsDialog.get());
    const int32_t response =
        runner != nullptr ? runner(FepOptionsDialog.get()) : TkRunDialog(FepOptionsDialog.get());
    return response == 1;
}

void FepOptionsWindowDidLoad(FepOptionsDialogWindowController* c) {
    DialogActionBracket bracket;
    // Hidden for as long as the dialog is open; CloseWith is the counterpart, so a load must be
    // followed by a close.
    SetScriptWindowsVisible(false, true);
    VideoWindowHide();
    const bool multiple = *FepperChoice != kFepperChoiceSingle;
    c->multipleInstruments = multiple;
    c->singleInstrument = !multiple;
    c->multipleInstrumentsHidden = FepperSingleInstrumentOnly;
    if (multiple) {
        // A negative quality and an engine version of 0 stand for "not chosen yet" and are
        // replaced by the defaults before the instrument choice is updated.
        if (DLSettings.speedQualityChoice < 0) DLSettings.speedQualityChoice = FepperDefaultSpeedQuality;
        if (DLSettings.mlEngineVersion == 0) DLSettings.mlEngineVersion = FepperDefaultEngineVersion;
        FepperUpdateInstrumentChoice();
    }
    // The range is not remembered between dialogs: empty fields make FepOptionsSetTime store -1
    // for both ends.
    c->fromM.clear();
    c->fromS.clear();
    c->toM.clear();
    c->toS.clear();
    c->timeFieldsEnabled = !FepperSeveralProcesses;
    FepOptionsSetInstrumentOptions(c, multiple);
    // Both settings are switched off at each opening, whatever was stored, and before the estimate
    // is computed.
    DLSettings.downmixToMono = false;
    DLSettings.reduceThreads = false;
    FepOptionsSetOption(c);
    c->highestQualityHidden = true;
}

// Loads the controls of one kind from the settings and swaps the visible box. FepOptionsSetTime at
// the end goes by FepperChoice and not by the multiple argument, so FepperChoice must already
// match, as FepOptionsRecordingType ensures.
void FepOptionsSetInstrumentOptions(FepOptionsDialogWindowController* c, bool multiple) {
    DialogActionBracket bracket;
    if (multiple) {
        c->multipleVoice = DLSettings.separateVoice;
        c->multipleBass = DLSettings.separateBass;
        c->multipleDrums = DLSettings.separateDrums;
        c->multipleOther = DLSettings.separateOther;
        c->multipleGuitarPiano = DLSettings.separateGuitarPiano;
        // Enough memory overrides the stored choices: the GPU is turned on and the quality set to
        // 0, so the default further down applies only when this branch was not taken.
        if (FepperHasEnoughMemory()) {
            DLSettings.useGpu = true;
            DLSettings.speedQualityChoice = 0;
        }
        c->saveStemsOnly = DLSettings.saveStemsOnly;
        c->speedQualityMinimum = 0;
        c->speedQualityMaximum = 0;
        if (DLSettings.speedQualityChoice < 0) DLSettings.speedQualityChoice = FepperDefaultSpeedQuality;
        c->speedQualitySlider = DLSettings.speedQualityChoice;
        c->qualityDescription = FepperSpeedQualityText(DLSettings.speedQualityChoice);
        if (DLSettings.mlEngineVersion == 0) DLSettings.mlEngineVersion = FepperDefaultEngineVersion;
        c->highestQuality = DLSettings.mlEngineVersion == 4;
        c->singleInstrumentBoxShown = false;
        c->multipleInstrumentsBoxShown = true;
    } else {
        // All radios are cleared first, and each case below sets one, so exactly one is on
        // afterwards.
        for (bool& radio : c->singleRadio) radio = false;
        switch (ChosenInstrumentCode()) {
            case 0xFF00: c->singleRadio[static_cast<int32_t>(SingleInstrumentRadio::Voice)] = true; break;
            case 0xFF02: c->singleRadio[static_cast<int32_t>(SingleInstrumentRadio::Bass)] = true; break;
            case 0xFF03: c->singleRadio[static_cast<int32_t>(SingleInstrumentRadio::SFX)] = true; break;
            case 0xFF05: c->singleRadio[static_cast<int32_t>(SingleInstrumentRadio::Other)] = true; break;
            case 0: c->singleRadio[static_cast<int32_t>(SingleInstrumentRadio::Drums)] = true; break;
            default:
                // An unknown code also rewrites the stored choice, so the setting no longer holds
                // the value that could not be matched.
                DLSettings.singleInstrumentChoice = 1;
                c->singleRadio[static_cast<int32_t>(SingleInstrumentRadio::Voice)] = true;
                break;
        }
        c->multipleInstrumentsBoxShown = false;
        c->singleInstrumentBoxShown = true;
    }
    FepOptionsSetTime(c, false);
}

// Brings FepperChoice in line with the chosen kind. FepOptionsSetTime branches on that value, so
// this has to run before it.
void FepOptionsSetEngineFromControls(FepOptionsDialogWindowController* c) {
    DialogActionBracket bracket;
    if (c->singleInstrument) {
        *FepperChoice = kFepperChoiceSingle;
    } else {
        FepperUpdateInstrumentChoice();
    }
}

// Stores the range from the time fields and answers whether it is acceptable. With check false it
// stays silent, which suits a time still being typed; FepOptionsClickOK passes true.
bool FepOptionsSetTime(FepOptionsDialogWindowController* c, bool check) {
    DialogActionBracket bracket;
    if (*FepperChoice != kFepperChoiceSingle) {
        // The time fields belong to the single-instrument box, so with stems no range applies and
        // text left in them has no effect.
        FepRangeStart = -1.0f;
        FepRangeEnd = -1.0f;
        return true;
    }
    const float start = FieldsSeconds(c->fromM, c->fromS);
    const float end = FieldsSeconds(c->toM, c->toS);
    FepRangeStart = start;
    FepRangeEnd = end;
    // An end must lie at least one second after the start: with a start of 60, an end of 60 is
    // refused and 61 passes. An absent end is -1 and is not checked. The range is already stored
    // when a refusal is given.
    if (check && end >= 0.0f && end < start + 1.0f) {
        ShowMessage(0, kFepRangeTooShort, 0);
        return false;
    }
    return true;
}

std::u16string FepEstimateText(float minutes) {
    std::u16string text = u"Fepping Time Estimate: ";
    if (minutes < 1.0f) return text + u"< 1 min";
    // Adding 0.75 before cutting rounds up from a quarter minute: 2.2 shows 2 and 2.25 shows 3.
    // The floor of 2 keeps the plural right, so 1.0 shows "2 mins".
    const int32_t shown = std::max(2, static_cast<int32_t>(std::trunc(minutes + 0.75f)));
    return text + Utf8ToWide(std::to_string(shown)) + u" mins";
}

// Recomputes what depends on the settings: the estimate, the note-limit code and the guitar and
// piano box. The actions call it after storing their change, since it reads the settings and not
// the controls.
void FepOptionsSetOption(FepOptionsDialogWindowController* c) {
    DialogActionBracket bracket;
    float parts[kFepperEstimateParts] = {};
    const float seconds = FepperEstimateTime(0, parts, FepperPendingMinutes());
    c->description = FepEstimateText(seconds / 60.0f);
    c->descriptionSingle = c->description;
    FepperMaxNotesCode = ChosenInstrumentCode();
    c->multipleGuitarPianoTitle = kGuitarPianoTitle;
    // Guitar and piano can be chosen only while the Other stem is on. Turning Other off disables
    // the box but leaves its stored choice alone.
    c->multipleGuitarPianoEnabled = DLSettings.separateOther;
}

// The order matters: the engine choice comes first because loading the options also stores the
// range according to it, and the estimate comes last because it needs both.
void FepOptionsRecordingType(FepOptionsDialogWindowController* c) {
    DialogActionBracket bracket;
    FepOptionsSetEngineFromControls(c);
    FepOptionsSetInstrumentOptions(c, c->multipleInstruments);
    FepOptionsSetOption(c);
}

void FepOptionsSingleInstrumentChoice(FepOptionsDialogWindowController* c) {
    DialogActionBracket bracket;
    for (int32_t k = 0; k < kSingleInstrumentRadios; ++k) {
        if (c->singleRadio[k]) {
            // Translates the radio's position into a row of the instrument table. With no radio
            // on, the loop ends without a match and the stored choice stays.
            DLSettings.singleInstrumentChoice = kSingleInstrumentRadioChoice[k];
            break;
        }
    }
    FepOptionsSetOption(c);
}

// Stores only the box that changed, then updates the engine choice and the estimate, in that
// order, so both see the new setting.
void FepOptionsStemChanged(FepOptionsDialogWindowController* c, StemCheckBox box) {
    DialogActionBracket bracket;
    switch (box) {
        case StemCheckBox::Voice: DLSettings.separateVoice = c->multipleVoice; break;
        case StemCheckBox::Other: DLSettings.separateOther = c->multipleOther; break;
        case StemCheckBox::Bass: DLSettings.separateBass = c->multipleBass; break;
        case StemCheckBox::Drums: DLSettings.separateDrums = c->multipleDrums; break;
        case StemCheckBox::GuitarPiano: DLSettings.separateGuitarPiano = c->multipleGuitarPiano; break;
    }
    FepOptionsSetEngineFromControls(c);
    FepOptionsSetOption(c);
}

void FepOptionsSaveStemsOnly(FepOptionsDialogWindowController* c) {
    DialogActionBracket bracket;
    DLSettings.saveStemsOnly = c->saveStemsOnly;
    FepOptionsSetOption(c);
}

void FepOptionsSpeedQuality(FepOptionsDialogWindowController* c) {
    DialogActionBracket bracket;
    DLSettings.speedQualityChoice = c->speedQualitySlider;
    c->qualityDescription = FepperSpeedQualityText(DLSettings.speedQualityChoice);
    FepOptionsSetOption(c);
    // Shown at most once while the program runs: the flag is global, so opening the dialog again
    // does not repeat the note.
    if (InstalledMemoryMB < kRecommendedMemoryMB && !LowMemoryNoteShown) {
        LowMemoryNoteShown = true;
        ShowMessage(0, kLowMemoryNote, 0);
    }
}

void FepOptionsTimeTextChanged(FepOptionsDialogWindowController* c) {
    DialogActionBracket bracket;
    FepOptionsSetTime(c, false);
    FepOptionsSetOption(c);
}

// Each refusal returns before CloseWith, so closed stays false and the dialog remains open for a
// correction.
void FepOptionsClickOK(FepOptionsDialogWindowController* c) {
    DialogActionBracket bracket;
    // Guitar and piano is left out of the test because it depends on Other and is no stem choice
    // by itself.
    const bool anyStem =
        DLSettings.separateVoice || DLSettings.separateBass || DLSettings.separateDrums || DLSettings.separateOther;
    if (*FepperChoice != kFepperChoiceSingle && !anyStem) {
        ShowMessage(0, kNothingToFep, 0);
        return;
    }
    FepOptionsSetEngineFromControls(c);
    if (!FepOptionsSetTime(c, true)) return;
    CloseWith(c, 1);
}

// Settings changed while the dialog was open stay changed; only the response tells the caller not
// to go on.
void FepOptionsClickCancel(FepOptionsDialogWindowController* c) {
    DialogActionBracket bracket;
    CloseWith(c, 0);
}
