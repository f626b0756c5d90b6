// The new-FepScript dialog (see create_fep_script_dialog.h). The Tk runner builds the Toplevel
// .korvo_newscript with its words as separate Tcl objects (scripting/host/tk_interpreter.h), places it
// over the main window (scripting/host/tk_dialog_placement.h) and waits for its answer in a nested Tk
// loop; its controls call back through the Tcl commands of ::korvo::newscript. Main thread only.
#include "scripting/host/create_fep_script_dialog.h"

#include <tcl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/system_string.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/fep_script_templates.h"
#include "scripting/host/run_loop_timers.h"
#include "scripting/host/tk_dialog_placement.h"
#include "scripting/host/tk_interpreter.h"

// Address 1 stands for no record, so code that reads fields through ChosenFepScriptTemplate or a
// row's fepScript has to compare with this value first, as CreateFepScriptSetTemplate does before
// it reads the description.
QDFepScript* const UseExistingTemplate = reinterpret_cast<QDFepScript*>(uintptr_t{1});
QDFepScript* ChosenFepScriptTemplate = nullptr;
char16_t NewFepScriptName[kNewFepScriptNameUnits] = {};
int32_t LastTemplateRow = -1;
std::unique_ptr<CreateFepScriptDialogWindowController> CreateFepScriptDialog;

namespace {

constexpr const char16_t* kUseExistingName = u"Use existing FepScript";
constexpr const char16_t* kUseExistingText =
    u"When the FepScript Editor opens, right-click on a FepScript folder and choose 'Make Copy...' from the "
    u"menu.";

CreateFepScriptDialogRunner runner = nullptr;

// The Tk runner.
constexpr const char* kWindow = ".korvo_newscript";
// Shared with the entry widget through -textvariable: typing changes this variable and not the
// controller, and setting it changes what the entry shows.
constexpr const char* kNameVariable = "::korvo::newscript::name";
// Empty while the dialog is open, then 1 for OK or 0 for Cancel. Any write to it ends the vwait in
// TkRunDialog, so the controls set it only to close the dialog.
constexpr const char* kAnswerVariable = "::korvo::newscript::answer";
// Tcl commands belong to one interpreter. Remembering which one has them creates them once, and
// again if TkInterpreter is a different one at a later showing.
Tcl_Interp* commandsMadeIn = nullptr;

// Drops a single underscore: "_Demo" becomes "Demo" and "__Demo" becomes "_Demo". An empty name
// stays empty, because its first unit is the terminator.
std::u16string WithoutUnderscore(const char16_t* name) {
    return name[0] == u'_' ? std::u16string(name + 1) : std::u16string(name);
}

// Shows the controller's name field and description in the Toplevel.
void TkShowFields(const CreateFepScriptDialogWindowController* controller) {
    const std::string w = kWindow;
    TkEvaluate({"set", kNameVariable, WideToUtf8(controller->fepScriptName.c_str())}, nullptr);
    TkEvaluate({w + ".name", "configure", "-state", controller->fepScriptNameEnabled ? "normal" : "disabled"},
               nullptr);
    TkEvaluate({w + ".description", "configure", "-text", WideToUtf8(controller->description.c_str())}, nullptr);
}

// Has to run before any action that uses fepScriptName, since the controller does not follow the
// user's typing by itself.
void TkReadName(CreateFepScriptDialogWindowController* controller) {
    std::string name;
    TkEvaluate({"set", kNameVariable}, &name);
    controller->fepScriptName = Utf8ToWide(name);
}

// Runs inside the vwait of TkRunDialog when the user picks a row: the widgets are read into the
// controller, the action is applied to it, and the result is written back to the widgets.
int TkSelectCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    CreateFepScriptDialogWindowController* controller = CreateFepScriptDialog.get();
    if (controller == nullptr) return TCL_OK;
    std::string selection;
    TkEvaluate({std::string(kWindow) + ".rows", "curselection"}, &selection);
    // Without this test atoi would turn an empty selection into 0 and choose the first row.
    if (selection.empty()) return TCL_OK;
    // The typed name is saved first because the "Use existing FepScript" row keeps it, and
    // TkShowFields then writes the controller's text back into the field.
    TkReadName(controller);
    controller->selectedRow = std::atoi(selection.c_str());
    CreateFepScriptSetTemplate(controller);
    TkShowFields(controller);
    return TCL_OK;
}

// Also reached by Return and by a double click on a row. The globals are filled before the answer
// is set, and the vwait returns once this handler has finished.
int TkOkCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    if (CreateFepScriptDialog == nullptr) return TCL_OK;
    TkReadName(CreateFepScriptDialog.get());
    CreateFepScriptClickOK(CreateFepScriptDialog.get());
    TkEvaluate({"set", kAnswerVariable, "1"}, nullptr);
    return TCL_OK;
}

int32_t TkRunDialog(CreateFepScriptDialogWindowController* controller) {
    Tcl_Interp* interp = TkInterpreter;
    if (interp == nullptr) return 0;
    if (commandsMadeIn != interp) {
        TkEvaluate({"namespace", "eval", "::korvo::newscript", ""}, nullptr);
        Tcl_CreateObjCommand(interp, "::korvo::newscript::select", TkSelectCommand, nullptr, nullptr);
        Tcl_CreateObjCommand(interp, "::korvo::newscript::ok", TkOkCommand, nullptr, nullptr);
        commandsMadeIn = interp;
    }
    const std::string w = kWindow;
    // A toplevel cannot be created under a path that is still in use, while destroying a window
    // that does not exist is no error in Tk.
    TkEvaluate({"destroy", w}, nullptr);
    TkEvaluate({"toplevel", w}, nullptr);
    TkEvaluate({"wm", "title", w, "New FepScript"}, nullptr);
    TkEvaluate({"wm", "resizable", w, "0", "0"}, nullptr);
    TkEvaluate({"wm", "attributes", w, "-topmost", "1"}, nullptr);
    // The window's close button must answer like Cancel. Tk's default would destroy the window
    // without writing the variable, and the vwait would go on waiting.
    TkEvaluate({"wm", "protocol", w, "WM_DELETE_WINDOW", std::string("set ") + kAnswerVariable + " 0"}, nullptr);
    TkEvaluate({"entry", w + ".name", "-textvariable", kNameVariable, "-width", "40"}, nullptr);
    // With -exportselection 0 the list keeps its selection when text is selected in the name
    // field; otherwise the two would compete for the one X selection.
    TkEvaluate({"listbox", w + ".rows", "-height", "10", "-exportselection", "0", "-activestyle", "none"}, nullptr);
    // Inserted in the order of rowsArray, so a listbox index is also an index into rowsArray;
    // TkSelectCommand relies on this.
    for (const CreateFepScriptDialogTableRow& row : controller->rowsArray) {
        TkEvaluate({w + ".rows", "insert", "end", WideToUtf8(row.name.c_str())}, nullptr);
    }
    TkEvaluate({"label", w + ".description", "-justify", "left", "-wraplength", "320"}, nullptr);
    TkEvaluate({"button", w + ".cancel", "-text", "Cancel", "-command", std::string("set ") + kAnswerVariable + " 0"},
               nullptr);
    TkEvaluate({"button", w + ".ok", "-text", "OK", "-default", "active", "-command", "::korvo::newscript::ok"},
               nullptr);
    TkEvaluate({"grid", w + ".name", "-row", "0", "-column", "0", "-columnspan", "2", "-padx", "12", "-pady", "8"},
               nullptr);
    TkEvaluate({"grid", w + ".rows", "-row", "1", "-column", "0", "-padx", "12", "-sticky", "ns"}, nullptr);
    TkEvaluate({"grid", w + ".description", "-row", "1", "-column", "1", "-padx", "12", "-sticky", "nw"}, nullptr);
    TkEvaluate({"grid", w + ".cancel", "-row", "2", "-column", "0", "-pady", "12"}, nullptr);
    TkEvaluate({"grid", w + ".ok", "-row", "2", "-column", "1", "-pady", "12"}, nullptr);
    TkEvaluate({"bind", w + ".rows", "<<ListboxSelect>>", "::korvo::newscript::select"}, nullptr);
    TkEvaluate({"bind", w + ".rows", "<Double-1>", "::korvo::newscript::ok"}, nullptr);
    // Bound on the toplevel, these keys also work while a child such as the name field has the
    // focus, because a widget's binding tags include its toplevel.
    TkEvaluate({"bind", w, "<Return>", "::korvo::newscript::ok"}, nullptr);
    TkEvaluate({"bind", w, "<Escape>", std::string("set ") + kAnswerVariable + " 0"}, nullptr);
    // Selecting from a script raises no <<ListboxSelect>>, so TkSelectCommand does not run here;
    // the controller already holds this row's name and description.
    if (controller->selectedRow >= 0) {
        const std::string row = std::to_string(controller->selectedRow);
        TkEvaluate({w + ".rows", "selection", "set", row}, nullptr);
        TkEvaluate({w + ".rows", "see", row}, nullptr);
    }
    TkShowFields(controller);
    PlaceOverMainWindow(w);
    // Cleared before the wait, since vwait returns on any write to the variable, even of an empty
    // string.
    TkEvaluate({"set", kAnswerVariable, ""}, nullptr);
    HeldRunLoopTimers held;
    // Tk refuses a grab on a window that is not viewable yet. The catch absorbs that error, and
    // the dialog then runs without the grab.
    TkEvaluate({"catch", "grab " + w}, nullptr);
    TkEvaluate({"vwait", kAnswerVariable}, nullptr);
    std::string answer;
    TkEvaluate({"set", kAnswerVariable}, &answer);
    TkEvaluate({"destroy", w}, nullptr);
    // Any other content, the 0 of Cancel included, counts as not confirmed.
    return answer == "1" ? 1 : 0;
}

}  // namespace

CreateFepScriptDialogRunner SetCreateFepScriptDialogRunner(CreateFepScriptDialogRunner replacement) {
    const CreateFepScriptDialogRunner previous = runner;
    runner = replacement;
    return previous;
}

bool ShowCreateFepScriptDialog() {
    CreateFepScriptDialog = std::make_unique<CreateFepScriptDialogWindowController>();
    // Loading comes before the runner, which expects the rows, the selection and the fields to be
    // filled. The controller stays in the global after the dialog closes, until the next showing
    // replaces it.
    CreateFepScriptWindowDidLoad(CreateFepScriptDialog.get());
    const int32_t response =
        runner != nullptr ? runner(CreateFepScriptDialog.get()) : TkRunDialog(CreateFepScriptDialog.get());
    return response == 1;
}

void CreateFepScriptWindowDidLoad(CreateFepScriptDialogWindowController* controller) {
    BeginAppCommand(true, false);
    controller->fepScriptName = NewFepScriptName;
    const bool noScriptsOfHisOwn = LoadFepScriptTemplates();
    int32_t position = 0;
    for (QDFepScript* script = FepScriptTemplates; script != nullptr; script = script->next, ++position) {
        // The row owns its shown name but only borrows the template record, which belongs to the
        // FepScriptTemplates list.
        controller->rowsArray.push_back({WithoutUnderscore(script->name), script});
        // The test matches when "begins with _" equals "has no scripts". For a list "_Tour",
        // "Blank", a user without scripts gets position 0 and a user with scripts gets position 1.
        // Once set, the value is no longer -1, so later templates do not change it.
        if (LastTemplateRow == -1 && (script->name[0] == u'_') == noScriptsOfHisOwn) LastTemplateRow = position;
    }
    controller->rowsArray.push_back({kUseExistingName, UseExistingTemplate});
    if (LastTemplateRow < 0) LastTemplateRow = 0;
    // Two templates "_Demo" and "Demo" both show as "Demo"; the stable sort keeps them in list
    // order. Comparison is by code unit, so capitals come before small letters, and the "Use
    // existing FepScript" row is sorted in with the rest.
    std::stable_sort(controller->rowsArray.begin(), controller->rowsArray.end(),
                     [](const CreateFepScriptDialogTableRow& a, const CreateFepScriptDialogTableRow& b) {
                         return a.name < b.name;
                     });
    // The remembered row may lie past the end when fewer templates are found this time: row 7 with
    // 5 rows becomes 4. The appended "Use existing FepScript" row keeps the array from being
    // empty, so the result is at least 0.
    controller->selectedRow =
        std::min(LastTemplateRow, static_cast<int32_t>(controller->rowsArray.size()) - 1);
    // For a template row this replaces the name copied from NewFepScriptName above with a proposal
    // made from the row's name. The copied name survives only when the "Use existing FepScript"
    // row is selected. The bracket opened inside is nested in this one and merely counted.
    CreateFepScriptSetTemplate(controller);
    EndAppCommand();
}

void CreateFepScriptSetTemplate(CreateFepScriptDialogWindowController* controller) {
    BeginAppCommand(true, false);
    const int32_t row = controller->selectedRow;
    // A row outside the array, such as -1 for no selection, leaves the chosen template and all
    // fields as they were.
    if (row >= 0 && row < static_cast<int32_t>(controller->rowsArray.size())) {
        const CreateFepScriptDialogTableRow& chosen = controller->rowsArray[static_cast<size_t>(row)];
        ChosenFepScriptTemplate = chosen.fepScript;
        if (chosen.fepScript == UseExistingTemplate) {
            controller->description = kUseExistingText;
            controller->fepScriptNameEnabled = false;
        } else {
            controller->description = chosen.fepScript->description;
            controller->fepScriptNameEnabled = true;
            controller->fepScriptName = UniqueFepScriptName(chosen.name);
        }
    }
    EndAppCommand();
}

void CreateFepScriptClickOK(CreateFepScriptDialogWindowController* controller) {
    BeginAppCommand(true, false);
    LastTemplateRow = controller->selectedRow;
    // One unit is kept for the terminator: a text of 300 units is cut to 255 and the zero goes to
    // index 255.
    const size_t units = std::min(controller->fepScriptName.size(), static_cast<size_t>(kNewFepScriptNameUnits - 1));
    std::copy_n(controller->fepScriptName.begin(), units, NewFepScriptName);
    NewFepScriptName[units] = 0;
    EndAppCommand();
}
