// The new-FepScript dialog: the template rows (the FepScript templates with a leading "_" dropped from
// their names, and "Use existing FepScript"), the chosen template's description, and the proposed name;
// OK hands the template and the name back through the globals below. Its controller record holds the
// controls; a runner shows them and answers the response: a modal Tk Toplevel in a nested Tk loop with
// the run-loop timers held (the default), or a test's stand-in. Relies on
// scripting/host/fep_script_templates.h and the command bracket. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct QDFepScript;

// The sentinel of the "Use existing FepScript" row: the value 1.
extern QDFepScript* const UseExistingTemplate;
// The template of the selected row, or UseExistingTemplate; null before the first selection.
extern QDFepScript* ChosenFepScriptTemplate;
// Units of NewFepScriptName, the terminator included.
constexpr uint32_t kNewFepScriptNameUnits = 256;
// The default name on entry (set by the caller) and the chosen name after OK.
extern char16_t NewFepScriptName[kNewFepScriptNameUnits];
// The row chosen at the last OK, selected again next time; -1 at start.
extern int32_t LastTemplateRow;

// One row of the template table.
struct CreateFepScriptDialogTableRow {
    std::u16string name;     // shown in the table
    QDFepScript* fepScript;  // the template, or UseExistingTemplate
};

// The controls of one showing of the dialog.
struct CreateFepScriptDialogWindowController {
    std::u16string fepScriptName;                         // the name field's text
    bool fepScriptNameEnabled = true;
    std::u16string description;                           // the description field's text
    std::vector<CreateFepScriptDialogTableRow> rowsArray;  // sorted by name
    int32_t selectedRow = -1;                             // the table's selected row; -1 none
};

// The controller of the dialog shown now (or last shown); null before the first showing.
extern std::unique_ptr<CreateFepScriptDialogWindowController> CreateFepScriptDialog;

// Shows the controller's controls, hands the user's changes to the actions below and answers the
// response (1 OK, 0 Cancel) once the dialog has closed.
using CreateFepScriptDialogRunner = int32_t (*)(CreateFepScriptDialogWindowController* controller);

// Installs the runner (null: the Tk dialog) and returns the one it replaces. Start-up or a test.
CreateFepScriptDialogRunner SetCreateFepScriptDialogRunner(CreateFepScriptDialogRunner runner);

// Makes a new controller in CreateFepScriptDialog, loads it, runs the dialog modally and answers true
// when it closed with OK. The caller fills NewFepScriptName before and reads it and
// ChosenFepScriptTemplate after a true answer.
bool ShowCreateFepScriptDialog();

// Loads the controls inside a command bracket: the name field shows NewFepScriptName; the templates
// are loaded again (LoadFepScriptTemplates) and listed; while LastTemplateRow is -1 it takes the list
// position of the first template whose name begins with "_" when the user has no FepScripts of his own,
// else of the first that does not (0 when none fits); the rows are sorted by name (case-sensitive) and
// row LastTemplateRow is selected (CreateFepScriptSetTemplate).
void CreateFepScriptWindowDidLoad(CreateFepScriptDialogWindowController* controller);
// Applies the selected row: ChosenFepScriptTemplate takes its template; "Use existing FepScript"
// explains how to copy a script and disables the name field (its text stays); a template shows its
// description and enables the name field with UniqueFepScriptName of the row's name.
void CreateFepScriptSetTemplate(CreateFepScriptDialogWindowController* controller);
// OK: LastTemplateRow takes the selected row and NewFepScriptName the name field's text (at most 255
// units, even from a disabled field).
void CreateFepScriptClickOK(CreateFepScriptDialogWindowController* controller);
