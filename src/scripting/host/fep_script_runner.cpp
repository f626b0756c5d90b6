// Starting and stopping FepScripts (see fep_script_runner.h). Relies on the Python C API, the command
// contexts for the script brackets, scripting/host/script_bridge.h for reports and
// scripting/host/python_host.h for the module, the object and Tk. Main thread.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/host/fep_script_runner.h"

#include <cstring>
#include <string>

#include "document/selection/script_note_edits.h"
#include "editor/view/view_settings.h"
#include "platform/collation.h"
#include "platform/folders.h"
#include "platform/key_codes.h"
#include "platform/message_box.h"
#include "platform/mouse_tracking.h"
#include "platform/path_strings.h"
#include "platform/shell_operations.h"
#include "platform/shortcut_text.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/host/script_menu_shortcuts.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "scripting/host/vexmoor_tool_menu.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/script_toolbar_menus.h"
#include "scripting/host/fep_script_name_prompts.h"
#include "scripting/host/fep_scripts_panel.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_bridge.h"
#include "scripting/host/script_error_report.h"

// Set to 1 once StopFepScript has shown its notice that a script has closed; nothing in this file
// sets it back.
uint8_t FepScriptClosedNoticeShown = 0;
// A marker, not a script: FepScriptForShortcut returns its address to say that a key combination
// is reserved. Callers must compare against it before treating the result as an installed script.
QDFepScript FepScriptShortcutTaken{-1, kFepScriptIdle};

namespace {

constexpr uint32_t kPathUnits = 1024;
constexpr int32_t kTabKey = 5029;
constexpr int32_t kOpenFepScriptsFolderCommand = 1000;
constexpr int32_t kNewFepScriptCommand = 1001;
constexpr int32_t kOpenFepScriptEditorCommand = 1004;
constexpr int32_t kFirstFunctionKey = 112;
constexpr int32_t kLastLowFunctionKey = 117;

// Reports a failure without a pending error: the failed mark, nothing else.
void MarkFailedSilently(const char16_t* name) {
    ScriptCallFailed = 1;
    MarkFepScriptFailed(name);
}

// Calls the scripting module's method with one argument; a new reference or null.
PyObject* CallModuleHelper(const char* method, PyObject* argument) {
    // The parentheses make the argument a one-element tuple. With a bare "O", an argument that is
    // itself a tuple would be spread out as the method's arguments.
    return PyObject_CallMethod(ScriptingModule, method, "(O)", argument);
}

}  // namespace

// Prepares Python and Tk, marks the script running, and calls RunFepScriptModule between entering
// and leaving the script context. The state is not set back here when the module's function
// returns, because a script with windows lives on after it; StopFepScript is what makes it idle.
// Success or failure is left in ScriptCallFailed.
void StartFepScript(QDFepScript* instance) {
    if (ScriptStopInProgress != 0 || instance == nullptr) return;
    if (!Py_IsInitialized()) {
        ScriptCallFailed = 1;
        return;
    }
    if (!TkCreateRoot()) {
        // The script context has not been entered yet, so the interpreter lock is taken just for
        // this report.
        const int32_t gil = ScriptGILEnsure();
        ReportScriptError(nullptr, 0);
        ScriptGILRelease(gil);
        return;
    }
    TkUpdateIdleTasks();
    // Set before the script's code runs, so that a question about its state asked from inside that
    // code already gets "running".
    instance->state = kFepScriptRunning;
    // Comes before the module is loaded, since the import reads run.py from disk and not from the
    // editor.
    SaveFepScriptDocuments(instance);
    ClearScriptErrorMarks(instance);
    UpdateFepScriptEditorTitle();
    // The returned lock state must go back through LeaveScriptContext. RunFepScriptModule reports
    // its failures itself and returns normally, so the pair is kept on failure too.
    const int32_t gilState = EnterScriptContext(instance, nullptr, true);
    RunFepScriptModule(instance->name);
    LeaveScriptContext(instance, gilState, true, false, false, true);
    UpdateFepScriptEditorTitle();
    FepScriptsPanelChanged();
}

// Loads the script's run module, by reload if Python already has it and by import otherwise, gives
// it the scripting object and calls its fepscript function. Must run with the interpreter lock
// held, as StartFepScript does. Both branches leave an owned reference in module, which each later
// exit has to release once.
void RunFepScriptModule(const char16_t* name) {
    // Cleared first, so that the value read after the run speaks of this run and not of an earlier
    // one.
    ScriptCallFailed = 0;
    if (ScriptingModule == nullptr || TkinterModule == nullptr) return;
    // The script's folder acts as the package and run.py as the module in it: "Vexmoor" gives
    // "Vexmoor.run".
    const std::string moduleName = WideToUtf8(name) + ".run";
    PyObject* nameObject = PyUnicode_FromString(moduleName.c_str());
    if (nameObject == nullptr) {
        if (PyErr_Occurred() != nullptr) {
            ReportScriptError(name, 0);
        } else {
            MarkFailedSilently(name);
        }
        return;
    }
    PyObject* modules = PyImport_GetModuleDict();
    // Both the dictionary and the entry are borrowed references and are not released here. A null
    // entry has two meanings: with an error pending the lookup failed, without one the module has
    // not been loaded yet.
    PyObject* existing = PyDict_GetItemWithError(modules, nameObject);
    PyObject* module = nullptr;
    if (existing != nullptr) {
        QDFepScript* script = FindFepScriptByName(name);
        if (script != nullptr) {
            char16_t runPath[kPathUnits];
            GetFepScriptsPath(runPath, (std::u16string(name) + u"/run.py").c_str());
            // The stamp is taken before the reload, so a save made while the script runs still
            // gives a different one.
            script->fileTime = GetFileModificationStamp(runPath);
        }
        // A reload runs the code in the module's existing dictionary, where names that the edited
        // script no longer defines would live on; hence the wipe comes first.
        PyObject* wiped = CallModuleHelper("_wipe_module", existing);
        if (wiped != nullptr) module = PyImport_ReloadModule(existing);
        Py_XDECREF(wiped);
        // Runs only if the reload gave a module, so a null here stands for a failure in any of the
        // three steps and the one test below covers them.
        PyObject* magic = module != nullptr ? CallModuleHelper("_insert_magic_into_module", module) : nullptr;
        Py_XDECREF(magic);
        if (magic == nullptr) {
            Py_XDECREF(module);
            Py_DECREF(nameObject);
            ReportScriptError(name, 0);
            return;
        }
    } else {
        if (PyErr_Occurred() != nullptr) {
            Py_DECREF(nameObject);
            ReportScriptError(name, 0);
            return;
        }
        // A script folder made since the last import (a new copy) is found only with fresh caches.
        PyObject* importlib = PyImport_ImportModule("importlib");
        PyObject* invalidated = importlib != nullptr ? PyObject_CallMethod(importlib, "invalidate_caches", nullptr) : nullptr;
        Py_XDECREF(invalidated);
        Py_XDECREF(importlib);
        // A failed cache refresh is not the script's fault. Its error is dropped so that it cannot
        // be taken for an error of the import that follows.
        PyErr_Clear();
        module = PyImport_Import(nameObject);
        if (module == nullptr) {
            Py_DECREF(nameObject);
            if (PyErr_Occurred() != nullptr) {
                ReportScriptError(name, 0);
            } else {
                MarkFailedSilently(name);
                const std::u16string text = u"FepScript '" + std::u16string(name) +
                                            u"' failed to load.\n\nPlease check the code and for any non-standard "
                                            u"symbols in the filename.";
                ShowMessage(0, text.c_str(), 0);
            }
            return;
        }
        PyObject* magic = CallModuleHelper("_insert_magic_into_module", module);
        Py_XDECREF(magic);
        if (magic == nullptr) {
            Py_DECREF(module);
            Py_DECREF(nameObject);
            ReportScriptError(name, 0);
            return;
        }
    }
    Py_DECREF(nameObject);
    // The three names are bound to the same object, so a script may use whichever it likes. This
    // happens after the module's top-level code has run and before fepscript is called.
    for (const char* attribute : {"quendal", "ambrel", "korvo"}) {
        if (PyObject_SetAttrString(module, attribute, ScriptingObject) == 0) continue;
        Py_DECREF(module);
        if (PyErr_Occurred() != nullptr) {
            ReportScriptError(name, 0);
        } else {
            MarkFailedSilently(name);
        }
        return;
    }
    PyObject* result = PyObject_CallMethod(module, "fepscript", nullptr);
    // The call is over, so the module is released before the result is examined, which spares both
    // paths below a release of their own. What fepscript returns is not used.
    Py_DECREF(module);
    if (result == nullptr) {
        if (PyErr_Occurred() != nullptr) {
            ReportScriptError(name, 0);
        } else {
            UnknownScriptError(6, name, 0);
        }
        return;
    }
    Py_DECREF(result);
}

// Takes the script's menus, windows and bindings away, marks it idle, and then stops the scripts
// recorded as requiring it. A null instance means the current script. Returns the script it
// handled, or null when there is none or a stop is already in progress.
QDFepScript* StopFepScript(QDFepScript* instance, bool notify) {
    if (ScriptStopInProgress != 0) return nullptr;
    if (instance == nullptr) instance = CurrentFepScript();
    if (instance == nullptr) return nullptr;
    if (instance->state != kFepScriptIdle) {
        ClearScriptToolbarMenu(instance, 0);
        // Only the script that holds control gives it up; stopping another one leaves the holder
        // and its note edits alone.
        if (ScriptControlId == instance->id) {
            ScriptControlId = -1;
            NoteEditsEnd(-1, -1);
            SyncVexmoorToolMenu();
        }
        // Set before the windows go, so a further stop of the same script that arrives meanwhile
        // skips this whole block.
        instance->state = kFepScriptIdle;
        if (DestroyScriptWindows(instance)) {
            LayoutDockedScriptWindows();
            AskPanelsRefresh();
        }
        RemoveAllBindings(instance);
        instance->undoDisabled.clear();
        LastContextScriptId = instance->id;
        // The notice is limited to these two scripts and to stops that ask for it; stops from
        // shortcuts, commands and dependants pass false.
        if (notify && (_wcsicoll(instance->name, u"Vexmoor") == 0 || _wcsicoll(instance->name, u"Sound Palette") == 0)) {
            const std::u16string text = std::u16string(instance->name) +
                                        u" has closed.\n\nTo reopen it, please select it from the FepScripts menu";
            ShowMessage(0, text.c_str(), 0);
            FepScriptClosedNoticeShown = 1;
        }
    }
    UpdateFepScriptEditorTitle();
    FepScriptsPanelChanged();
    // The dependants leave the list before they are stopped, so a cycle of requirements ends.
    const uint16_t count = instance->dependantCount;
    uint32_t dependants[kFepScriptDependantCapacity];
    // Works from a copy, since the calls below may change the record. If A and B require each
    // other, stopping A empties its list and stops B; B empties its own and stops A again, which
    // is now idle with no dependants, and the recursion ends.
    std::memcpy(dependants, instance->dependants, sizeof(dependants));
    instance->dependantCount = 0;
    for (uint16_t index = 0; index < count; ++index) {
        // Dependants are kept as ids rather than pointers, so one that is no longer installed is
        // just not found.
        QDFepScript* dependant = FindFepScriptById(static_cast<int32_t>(dependants[index]));
        if (dependant != nullptr) StopFepScript(dependant, false);
    }
    return instance;
}

// Scripts whose start is still pending are passed over and do not count for the result. The next
// link is read after the stop, so stopping must leave the installed list intact.
bool StopAllFepScripts() {
    bool anyRunning = false;
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->state != kFepScriptRunning) continue;
        anyRunning = true;
        StopFepScript(script, false);
    }
    return anyRunning;
}

bool IsFepScriptRunning(const char16_t* name) {
    const QDFepScript* script = FindFepScriptByName(name);
    return script != nullptr && script->state == kFepScriptRunning;
}

void StopFepScriptByName(const char16_t* name, bool notify) {
    QDFepScript* script = FindFepScriptByName(name);
    if (script != nullptr && script->state != kFepScriptIdle) StopFepScript(script, notify);
}

// Finds the script, records who requires it, and then starts it, marks it for a later start, or
// puts the windows of a running one back. True means that the script was found, not that its code
// ran without error; ScriptCallFailed tells that.
bool RunFepScriptByName(const char16_t* name, bool deferred, int32_t requiringId, bool toggle) {
    QDFepScript* script = FindFepScriptByName(name);
    if (script == nullptr) return false;
    // Only a running script is toggled off; one whose start is pending goes on below and stays
    // pending.
    if (script->state == kFepScriptRunning && toggle) {
        StopFepScript(script, false);
        return true;
    }
    // Dependants left from an earlier run are dropped before the new one is added, or a later stop
    // would also stop scripts that no longer rely on this one.
    if (script->state == kFepScriptIdle) script->dependantCount = 0;
    // A negative id means that no script requires this one. When the list is full the requirer is
    // not recorded, but the script still starts.
    if (requiringId >= 0 && script->dependantCount < kFepScriptDependantCapacity) {
        bool known = false;
        for (uint16_t index = 0; index < script->dependantCount; ++index) {
            known = known || script->dependants[index] == static_cast<uint32_t>(requiringId);
        }
        if (!known) script->dependants[script->dependantCount++] = static_cast<uint32_t>(requiringId);
    }
    if (script->state == kFepScriptIdle) {
        if (deferred) {
            script->state = kFepScriptStartPending;
        } else {
            // The press that asked for the script (a panel or menu click) must not turn into a drag
            // of the view while the script starts.
            ResetMouseTracking();
            StartFepScript(script);
        }
        return true;
    }
    // Asked for again while it runs: its anchored windows go back to their places, once windows have
    // been placed at all (the editing area is known).
    const bool placedBefore = PrevEditArea.right > PrevEditArea.left;
    if (deferred || !placedBefore) return true;
    for (QDFepScript_Window& record : script->windows) {
        if (record.window != nullptr && (record.flags & kScriptWindowDocked) == 0) PlaceScriptWindow(&record, true);
    }
    return true;
}

// The stop comes first because running a script that is already running only puts its windows
// back; stopping it makes the second call a fresh start.
void OpenChangeTempoScript() {
    StopFepScriptByName(u"Change Tempo", false);
    RunFepScriptByName(u"Change Tempo", false, -1, false);
}

void OpenVexmoorScript() {
    if (InstalledFepScripts == nullptr || IsFepScriptRunning(u"Vexmoor")) return;
    if (!RunFepScriptByName(u"Vexmoor", false, -1, false)) {
        ShowMessage(0, u"Vexmoor not found - please reinstall Korvo", 0);
        return;
    }
    LayoutDockedScriptWindows();
}

// Expects letters in upper case, as FepScriptForShortcut passes them: modifiers 3 with 'S' is
// reserved, with 's' it is not.
bool IsReservedShortcut(int32_t key, int32_t modifiers) {
    const char* reserved = nullptr;
    switch (modifiers) {
        case 0: reserved = "I"; break;
        case 2:
            if (key == kTabKey) return true;
            reserved = "ACDEGJKNORSVWXYZ";
            break;
        case 3: reserved = "AS"; break;
        case 6: reserved = "AGSVZ"; break;
        default: return false;
    }
    // The lower bound matters because strchr also finds the closing zero of the string, so key 0
    // would count as reserved. The upper bound keeps larger codes from being cut down to a letter
    // by the cast.
    return key > 0 && key < 128 && std::strchr(reserved, static_cast<char>(key)) != nullptr;
}

// Serves two uses. With start set it acts on a key press: the matching script is started, or
// stopped if it is not idle. Without start it only looks up who owns the combination, and a
// reserved one gives the address of FepScriptShortcutTaken. A null list means the installed
// scripts; null comes back when nothing matches.
QDFepScript* FepScriptForShortcut(int32_t key, int32_t modifiers, bool start, QDFepScript* list) {
    if (key == 0) return nullptr;
    // Codes 112..117 are the keys F1..F6, not the letters p..u.
    if (key >= 'a' && key <= 'z' && (key < kFirstFunctionKey || key > kLastLowFunctionKey)) key -= 'a' - 'A';
    // The range test makes sure that the cast to one UTF-16 unit keeps the value.
    if (modifiers == 4 && key > 0 && key < 0x10000) {
        char16_t character = static_cast<char16_t>(key);
        ShiftedDigitToDigit(&character);
        key = character;
    }
    // The items of the scripts' toolbar menus are matched first.
    if (start) {
        if (QDFepScript* chosen = FindScriptMenuShortcut(key, modifiers)) return chosen;
    }
    if (IsReservedShortcut(key, modifiers)) return start ? nullptr : &FepScriptShortcutTaken;
    for (QDFepScript* script = list != nullptr ? list : InstalledFepScripts; script != nullptr; script = script->next) {
        // Key and modifiers must both match exactly. If two scripts share a shortcut, the earlier
        // one in the list wins.
        if (script->shortcut.key != key || script->shortcut.modifiers != modifiers) continue;
        if (start) {
            if (script->state == kFepScriptIdle) {
                StartFepScript(script);
            } else {
                StopFepScript(script, false);
            }
        }
        return script;
    }
    return nullptr;
}

void OpenFepScriptsFolder() {
    char16_t folder[kPathUnits];
    GetFepScriptsPath(folder, nullptr);
    ShellOpenFile(folder);
}

bool FepScriptCommandRunning(int32_t commandId) {
    if (commandId < kFepScriptCommandBase) return false;
    const QDFepScript* script = FindFepScriptById(commandId - kFepScriptCommandBase);
    return script != nullptr && script->state == kFepScriptRunning;
}

// A script that is only waiting for its start does not count.
bool AnyFepScriptRunning() {
    for (const QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->state == kFepScriptRunning) return true;
    }
    return false;
}

// The fixed commands do not return by themselves but go on to the test against the base; ids from
// the base upwards mean a script, the base plus 7 being the script with id 7. True means that the
// editor was opened or that the script started without failure, so stopping a script gives false.
bool FepScriptCommand(int32_t commandId, int32_t kind) {
    if (commandId == kOpenFepScriptsFolderCommand) OpenFepScriptsFolder();
    if (commandId == kOpenFepScriptEditorCommand) OpenFepScriptEditor(nullptr, nullptr, -1, -1, nullptr, false);
    if (commandId == kNewFepScriptCommand) NewFepScriptFromTemplate();
    if (commandId < kFepScriptCommandBase) return false;
    QDFepScript* script = FindFepScriptById(commandId - kFepScriptCommandBase);
    if (script == nullptr) {
        const std::u16string text =
            std::u16string(u"FepScript could not be found.\n\nPlease restart Korvo and report error to ") +
            kSupportEmailAddress;
        ShowMessage(0, text.c_str(), 0);
        return false;
    }
    if (kind == 1) {
        OpenFepScriptEditor(script, nullptr, -1, -1, nullptr, false);
        return true;
    }
    if (script->state != kFepScriptIdle) {
        StopFepScript(script, false);
        return false;
    }
    StartFepScript(script);
    return ScriptCallFailed == 0;
}

void FepScriptShortcutText(const QDFepScript* instance, char16_t* text) {
    text[0] = 0;
    if (instance == nullptr || instance->shortcut.key == 0) return;
    // Packs the modifiers into the low half and the key into the high half: key 65 with modifiers
    // 2 gives 0x0000004100000002. Going through unsigned 32-bit values keeps a negative number
    // from spreading its sign into the other half.
    const uint64_t shortcut = static_cast<uint32_t>(instance->shortcut.modifiers) |
                              static_cast<uint64_t>(static_cast<uint32_t>(instance->shortcut.key)) << 32;
    FormatShortcutText(text, shortcut, false);
}
