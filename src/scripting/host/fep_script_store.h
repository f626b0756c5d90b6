// Installed FepScripts: one QDFepScript record per script folder (a folder of the user's FepScripts
// folder holding "run.py", not hidden), in the list InstalledFepScripts, built and refreshed from the folder; each
// script's run.py header; the name rules; the block of running scripts kept for the next start and
// the start-up that installs the built-in packages. The command and script contexts read a script's
// id, state, bindings, windows and toolbar menu; the runner starts and stops it. Main thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scripting/events/event_bindings.h"
#include "scripting/events/script_windows.h"

// States of QDFepScript::state.
constexpr uint8_t kFepScriptIdle = 0;
constexpr uint8_t kFepScriptStartPending = 1;
constexpr uint8_t kFepScriptRunning = 2;
constexpr uint8_t kFepScriptControlEnded = 3;  // control ended, not yet delivered
constexpr uint8_t kFepScriptFailed = 4;

// Units of a script's name and version fields, the terminator included.
constexpr uint32_t kFepScriptNameUnits = 128;
constexpr uint32_t kFepScriptVersionUnits = 32;
// Most scripts that may require one script.
constexpr uint16_t kFepScriptDependantCapacity = 32;
// Flag bit of QDFepScript::flags: a built-in package of that name is in the resources.
constexpr uint8_t kFepScriptLocked = 2;
// Flag bit of QDFepScript::flags: an error annotation is shown for the script in the editor.
constexpr uint8_t kFepScriptErrorMark = 4;
// Command ids of scripts: 1100 + id, at most this.
constexpr int32_t kFepScriptCommandBase = 1100;
constexpr int32_t kFepScriptLastCommand = 9998;

// The "Shortcut" header value: modifier mask (1 Option, 2 Command/Control, 4 Shift), binding key code
// (0 = none).
struct QDFepScript_Shortcut {
    int32_t modifiers = 0;
    int32_t key = 0;
};

// A script's toolbar menu: at most this many items; an item's command id is the script's identifier plus
// kToolbarCommandBase; the text fields' capacities in UTF-16 units, terminators included.
constexpr uint16_t kToolbarMenuItemLimit = 128;
constexpr uint32_t kToolbarCommandBase = 10000;
constexpr uint32_t kToolbarItemTextUnits = 128;
constexpr uint32_t kToolbarItemImageUnits = 1024;
constexpr uint32_t kToolbarItemShortcutUnits = 64;
constexpr uint32_t kToolbarItemHelpUnits = 512;

// One item of a script's toolbar menu; made zeroed, filled by add_toolbar_menu.
struct QDFepScript_ToolbarItem {
    uint32_t commandId;                         // the script's item identifier + 10000
    char16_t text[kToolbarItemTextUnits];       // never empty once filled
    char16_t imageFile[kToolbarItemImageUnits];
    uint64_t imageHandle;                       // 0 when made; the toolbar fills it; 0 again when cleared
    char16_t shortcut[kToolbarItemShortcutUnits];
    char16_t help[kToolbarItemHelpUnits];
};

// One installed FepScript.
struct QDFepScript {
    int32_t id;     // unique for the process's life
    uint8_t state;  // a kFepScript state above
    std::vector<QDFepScript_BindEvent> bindings{};  // in the order they were made
    std::vector<QDFepScript_Window> windows{};  // its announced Tk windows, in announcement order
    std::vector<QDFepScript_ToolbarItem> toolbarItems{};  // its toolbar menu's item records, as allocated
    uint16_t toolbarItemCount = 0;    // complete items of toolbarItems, 0..128
    _object* toolbarHandler = nullptr;  // the menu's handler (one reference); null: no toolbar menu
    uint8_t toolbarMenuChanged = 0;   // 1: the toolbar is to rebuild this script's menu
    uint8_t toolbarMenuType = 0;      // 0 picking an item selects it, 1 it runs a command
    int32_t toolbarSelectedIndex = -1;  // the selected item, -1 none
    int32_t toolbarPendingChoice = -1;  // the item chosen in the menu bar, delivered on the next tick; -1 none
    std::vector<uint32_t> undoDisabled{};  // Feps whose script edit bracket is open: no further undo step
    QDFepScript* next = nullptr;      // the next installed script
    QDFepScript* previous = nullptr;
    char16_t name[kFepScriptNameUnits]{};  // the folder name
    std::u16string description{};     // the "Description" header value
    std::u16string levelText{};       // "Programming Level: " and the "Level" header value
    std::u16string category{};        // the "Category" header value, at most 31 units
    char16_t version[kFepScriptVersionUnits]{};
    QDFepScript_Shortcut shortcut{};
    int64_t fileTime = 0;             // run.py's modification stamp (yyyyMMddHHmmss)
    uint32_t dependants[kFepScriptDependantCapacity]{};  // scripts that required this one
    uint16_t dependantCount = 0;
    uint8_t flags = 0;                // kFepScriptLocked, kFepScriptErrorMark
};

// The installed scripts in the order they were first found (null: none).
extern QDFepScript* InstalledFepScripts;
// The id the next record takes; starts at 1.
extern uint32_t FepScriptIdCounter;

// Lists the folder (null: the user's FepScripts folder) and merges its scripts into the list (null:
// InstalledFepScripts): records whose folder is gone are removed (a running one is stopped), new
// folders are appended with the next ids, and every record's header is read again. checkIds: the
// command-id limit applies ("Out of FepScript identifiers." once it is reached).
void RescanFepScripts(bool checkIds, const char16_t* folder, QDFepScript** list);
// The merge of RescanFepScripts for the given folder names.
void MergeFepScriptList(const std::vector<std::u16string>& names, bool checkIds, QDFepScript** list,
                        const char16_t* folder);
// Reads the header of run.py in the script's folder inside folder (null: the FepScripts folder);
// nothing changes when the file does not open. A shortcut is kept only when no other script of list
// has it and the application does not reserve it.
void ReadFepScriptHeader(QDFepScript* instance, const char16_t* folder, QDFepScript* list);
// Unlinks the record from list (an installed one is stopped first) and frees it.
void RemoveFepScriptRecord(QDFepScript* instance, QDFepScript** list);

// Searches of InstalledFepScripts; names compare ignoring case.
QDFepScript* FindFepScriptByName(const char16_t* name);
int32_t FindFepScriptIdByName(const char16_t* name);
QDFepScript* FindFepScriptById(int32_t id);
// Whether a running script (state 2) lists the Fep among its undo-disabled Feps.
bool FepBoundByRunningScript(uint32_t fepId);
// Sets state 4 (failed) on the installed script of that name (null: nothing).
void MarkFepScriptFailed(const char16_t* name);

// The first run of digits with at most one "." in the version text, as a number ("v1.2.3" gives 1.2);
// 0 without a digit.
float FepScriptVersionNumber(const char16_t* version);
// The general name rule: none of \ / ? % * : | " < >. Accepts the empty name.
bool IsValidFepScriptName(const char16_t* name);
// The strict rule of Python file names: only a..z, 0..9 and _, not beginning with a digit. The
// extension, when given, is left out by the caller.
bool IsValidPythonFileName(const char16_t* name);
// False for the names of the application's built-in scripts (Vexmoor only until its closed notice was
// shown), true for any other.
bool IsCustomFepScriptName(const char16_t* name);

// Writes the names of the running scripts except Vexmoor, each a 16-bit string ended by a zero unit,
// then an empty string.
void WriteRunningFepScripts(FILE* file);
// The start-up of the store: the built-in packages of the resource folder "FepScripts" are installed
// when newer, the folder is scanned, Vexmoor is opened and, after a run that ended normally, the
// scripts named in file's running-scripts block (null: none) are started again.
void InstallBuiltInFepScripts(FILE* file);
