// The embedded interpreter and Tk (see python_host.h). Sections: the search path; start-up, in its
// fixed order; sys.path; tkinter and the root; the run loop; shut-down; the interpreter lock. Relies on
// the Python C API, scripting/host/builtin_module.h for the built-in module, scripting/host/
// script_error_report.h for failures Python reported, scripting/host/command_contexts.h for the
// brackets around the loop and scripting/host/run_loop_timers.h for the platform timers. Main thread.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <SDL.h>
#include <tcl.h>

#include "scripting/host/python_host.h"

#include <filesystem>
#include <string>

#include "engine/fepper/fepper_separation_state.h"
#include "platform/folders.h"
#include "platform/main_window_slots.h"
#include "platform/window_handle.h"
#include "platform/message_box.h"
#include "platform/system_string.h"
#include "scripting/python_library_calls.h"
#include "scripting/host/builtin_module.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/run_loop_timers.h"
#include "scripting/host/script_bridge.h"
#include "scripting/host/script_error_report.h"
#include "scripting/host/tk_interpreter.h"

PyObjectHandle ScriptingModule = nullptr;
PyObjectHandle ScriptingObject = nullptr;
PyObjectHandle TkinterModule = nullptr;
PyObjectHandle TkRoot = nullptr;
PyObjectHandle JediEnvironment = nullptr;

const char16_t* const kFepScriptStoreHost = u"https://korvo.example";

namespace {

constexpr uint32_t kPathUnits = 1024;
// Debian's interpreter: where its compiled standard modules and its standard library are.
constexpr const char* kDebianLibDynload = "/usr/lib/python3.11/lib-dynload";
constexpr const char* kDebianStandardLibrary = "/usr/lib/python3.11";

std::string Utf8Of(const char16_t* text) { return WideToUtf8(text); }

// A numbered start-up message: its first sentence, then the request to reinstall or write to support.
void ShowStartupMessage(const char16_t* firstSentence) {
    std::u16string text = firstSentence;
    text += u"\n\nPlease try reinstalling Korvo or contact ";
    text += kSupportEmailAddress;
    text += u" if this continues to occur.";
    ScriptCallFailed = 1;
    ShowMessage(0, text.c_str(), 0);
}

// Shows the numbered message when Python left no error, else reports the pending one.
void ReportStartupFailure(const char16_t* firstSentence) {
    if (PyErr_Occurred() != nullptr) {
        ReportScriptError(nullptr, nullptr);
        return;
    }
    ShowStartupMessage(firstSentence);
}

// Sets a RuntimeError with the text unless an error is already pending.
void SetRuntimeErrorUnlessPending(const std::u16string& text) {
    if (PyErr_Occurred() != nullptr) return;
    PyErr_SetString(PyExc_RuntimeError, WideToUtf8(text.c_str()).c_str());
}

std::u16string SysPathFailure(const char16_t* number) {
    std::u16string text = u"Python failed to initialise (";
    text += number;
    text += u"). Please try reinstalling Korvo or contact ";
    text += kSupportEmailAddress;
    text += u" if this continues to occur.";
    return text;
}

std::u16string TkinterFailure(const char16_t* number) {
    std::u16string text = u"Could not initialize tkinter (";
    text += number;
    text += u") (please email FepScript to ";
    text += kSupportEmailAddress;
    text += u")";
    return text;
}

void ReleaseScriptingGlobals() {
    Py_CLEAR(ScriptingObject);
    Py_CLEAR(ScriptingModule);
    Py_CLEAR(JediEnvironment);
}

// The library folder of the scripting side: Resources "Python/FepScriptLib" when the resources carry
// it, else the tree's own python/ folder (a program run from its build folder).
std::string FepScriptLibFolder() {
    char16_t path[kPathUnits];
    GetResourcePath(path, u"Python/FepScriptLib");
    const std::string installed = Utf8Of(path);
    std::error_code error;
    if (std::filesystem::is_directory(installed, error)) return installed;
    return std::string(KORVO_SOURCE_DIR) + "/python";
}

// Calls a function of the helper module quendal_additions, which is imported by then.
PyObject* CallAdditions(const char* name) {
    PyObject* additions = PyImport_ImportModule("quendal_additions");
    if (additions == nullptr) return nullptr;
    PyObject* result = PyObject_CallMethod(additions, name, nullptr);
    Py_DECREF(additions);
    return result;
}

}  // namespace

std::string PythonSearchPath() {
    char16_t scripts[kPathUnits];
    GetFepScriptsPath(scripts, nullptr);
    return FepScriptLibFolder() + ":" + kDebianLibDynload + ":" + kDebianStandardLibrary + ":" + Utf8Of(scripts);
}

bool PythonStart() {
    ScriptModuleRegister();
    ScriptingModule = nullptr;
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.module_search_paths_set = 1;
    const std::string searchPath = PythonSearchPath();
    size_t start = 0;
    bool configured = true;
    while (configured && start <= searchPath.size()) {
        const size_t end = searchPath.find(':', start);
        const std::string folder = searchPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        wchar_t* wide = Py_DecodeLocale(folder.c_str(), nullptr);
        configured = wide != nullptr && !PyStatus_Exception(PyWideStringList_Append(&config.module_search_paths, wide));
        PyMem_RawFree(wide);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const PyStatus status = configured ? Py_InitializeFromConfig(&config) : PyStatus_Error("search path");
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) {
        ShowStartupMessage(u"Python failed to initialise (1).");
        return false;
    }

    ScriptingModule = PyImport_ImportModule("quendal");
    if (ScriptingModule == nullptr) {
        ReportStartupFailure(u"Python failed to initialise (1).");
        return false;
    }
    ScriptingObject = PyObject_CallMethod(ScriptingModule, "Quendal", nullptr);
    if (ScriptingObject == nullptr || !IsScriptingObject(ScriptingObject)) {
        ReportStartupFailure(u"Python failed to initialise (2).");
        ReleaseScriptingGlobals();
        return false;
    }
    if (!TkImport()) {
        ReportScriptError(nullptr, nullptr);
        ReleaseScriptingGlobals();
        return false;
    }
    PyObject* additions = PyImport_ImportModule("quendal_additions");
    if (additions == nullptr) {
        ReportStartupFailure(u"Python failed to initialise (3).");
        ReleaseScriptingGlobals();
        TkRelease();
        return false;
    }
    Py_DECREF(additions);
    PyObject* initialised = CallAdditions("initialise");
    if (initialised == nullptr) {
        ReportScriptError(nullptr, nullptr);
        ReleaseScriptingGlobals();
        TkRelease();
        return false;
    }
    Py_DECREF(initialised);
    JediEnvironment = CallAdditions("_create_jedi_environment");
    if (JediEnvironment == nullptr) {
        ReportScriptError(nullptr, nullptr);
        ReleaseScriptingGlobals();
        TkRelease();
        return false;
    }
    // Warms the completion engine up, so that the script editor's first completion answers quickly.
    int32_t warmReplace = 0;
    const char* warmNames = nullptr;
    FepScriptAutoCompletions("impor", 1, 5, &warmReplace, &warmNames);
    if (!PythonSysPathAdd(u"")) {
        ReportStartupFailure(u"Python failed to initialise (4).");
        ScriptCallFailed = 1;
        return true;
    }
    if (!TkCreateRoot()) ReportScriptError(nullptr, nullptr);
    return true;
}

bool PythonSysPathAdd(const char16_t* name) {
    char16_t folder[kPathUnits];
    GetFepScriptsPath(folder, name != nullptr && name[0] != 0 ? name : nullptr);
    const std::string utf8 = Utf8Of(folder);
    PyObject* entry = PyUnicode_DecodeFSDefault(utf8.c_str());
    if (entry == nullptr) {
        SetRuntimeErrorUnlessPending(SysPathFailure(u"6"));
        return false;
    }
    PyObject* sys = PyImport_ImportModule("sys");
    if (sys == nullptr) {
        Py_DECREF(entry);
        SetRuntimeErrorUnlessPending(SysPathFailure(u"7"));
        return false;
    }
    PyObject* path = PyObject_GetAttrString(sys, "path");
    Py_DECREF(sys);
    if (path == nullptr) {
        Py_DECREF(entry);
        SetRuntimeErrorUnlessPending(SysPathFailure(u"8"));
        return false;
    }
    const int contained = PySequence_Contains(path, entry);
    bool added = contained == 1;
    if (contained < 0) {
        SetRuntimeErrorUnlessPending(SysPathFailure(u"9"));
    } else if (contained == 0) {
        PyObject* result = PyObject_CallMethod(path, "append", "O", entry);
        added = result != nullptr;
        Py_XDECREF(result);
    }
    Py_DECREF(path);
    Py_DECREF(entry);
    return added;
}

bool TkImport() {
    TkinterModule = PyImport_ImportModule("tkinter");
    if (TkinterModule == nullptr) {
        if (PyErr_Occurred() == nullptr) ShowStartupMessage(u"Python failed to initialize (10).");
        return false;
    }
    PyObject* sys = PyImport_ImportModule("sys");
    if (sys == nullptr) {
        Py_CLEAR(TkinterModule);
        if (PyErr_Occurred() == nullptr) ShowStartupMessage(u"Python failed to initialize (11).");
        return false;
    }
    // sys.argv is a list of one program name, so that sys.argv[0] reads "Korvo".
    PyObject* argv = Py_BuildValue("[s]", "Korvo");
    if (argv != nullptr) PyObject_SetAttrString(sys, "argv", argv);
    Py_XDECREF(argv);
    Py_DECREF(sys);
    if (PyErr_Occurred() != nullptr) {
        Py_CLEAR(TkinterModule);
        return false;
    }
    return true;
}

// Nothing but a window manager hands a window the keyboard, and Tk takes it only while one of its own
// windows has it (the main window is SDL's). So a Tk top-level window takes the keyboard itself when it
// appears, as a window manager would give it, and Tk hands it on to the field the window asked for; when
// the last one goes, the main window takes it back, so the keys of a box or panel never go to the window
// it blocks and the main window's keys work again after it. Menus and other undecorated windows are left
// alone.
// A window's fields are mapped from the idle queue after the window itself, and Tk hands the keyboard to
// the field a dialog asked for (the file panels' name field) only once that field is on the screen. So
// the window lays out its contents before it takes the keyboard: keys typed the moment it has the
// keyboard then reach the field, where before they went to the bare window and were lost.
constexpr const char* kTopLevelWindowsPassTheKeyboard = R"tcl(
proc ::korvo_other_window_shown {gone} {
    foreach w [winfo children .] {
        if {$w ne $gone && [winfo toplevel $w] eq $w && [winfo ismapped $w] && ![wm overrideredirect $w]} {
            return 1
        }
    }
    return 0
}
bind all <Map> {+catch {if {"%W" eq [winfo toplevel %W] && ![wm overrideredirect %W]} {update idletasks; focus -force %W}}}
foreach event {<Unmap> <Destroy>} {
    bind all $event {+catch {
        if {"%W" eq [winfo toplevel %W] && ![wm overrideredirect %W] && ![::korvo_other_window_shown %W]} {
            ::korvo_main_window_takes_keyboard
        }
    }}
}
)tcl";

// The main window takes the keyboard (Tcl command ::korvo_main_window_takes_keyboard), unless a posted
// menu holds Tk's grab: a window's Unmap arrives after it went, and by then the menu tree F10 posted
// (which holds the grab and the keyboard) may be up; taking the keyboard from it would send its keys to
// the editor.
static int MainWindowTakesKeyboard(ClientData /*data*/, Tcl_Interp* interp, int /*count*/, Tcl_Obj* const* /*words*/) {
    const bool menuHolds =
        Tcl_Eval(interp, "expr {[grab current] ne {} && [winfo class [grab current]] eq {Menu}}") ==
            TCL_OK &&
        std::string(Tcl_GetStringResult(interp)) == "1";
    Tcl_ResetResult(interp);
    if (menuHolds) return TCL_OK;
    if (SDL_Window* window = SDLWindowFromHandle(MainWindowSlots[kMainWindowSlot])) SDL_SetWindowInputFocus(window);
    return TCL_OK;
}

bool TkCreateRoot() {
    if (TkinterModule == nullptr) {
        SetRuntimeErrorUnlessPending(TkinterFailure(u"1"));
        return false;
    }
    if (TkRoot != nullptr) return true;
    PyObject* reporter =
        ScriptingModule != nullptr ? PyObject_GetAttrString(ScriptingModule, "_report_callback_exception") : nullptr;
    PyObject* tkClass = PyObject_GetAttrString(TkinterModule, "Tk");
    if (reporter != nullptr && tkClass != nullptr) PyObject_SetAttrString(tkClass, "report_callback_exception", reporter);
    Py_XDECREF(reporter);
    PyErr_Clear();
    if (tkClass != nullptr) TkRoot = PyObject_CallNoArgs(tkClass);
    Py_XDECREF(tkClass);
    if (TkRoot == nullptr) {
        SetRuntimeErrorUnlessPending(TkinterFailure(u"2"));
        return false;
    }
    PyObject* withdrawn = PyObject_CallMethod(TkRoot, "withdraw", nullptr);
    Py_XDECREF(withdrawn);
    if (ScriptingModule != nullptr) {
        PyObject* styled = PyObject_CallMethod(ScriptingModule, "_ttk_style_init", nullptr);
        Py_XDECREF(styled);
    }
    PyObject* tk = PyObject_GetAttrString(TkRoot, "tk");
    PyObject* address = tk != nullptr ? PyObject_CallMethod(tk, "interpaddr", nullptr) : nullptr;
    if (address != nullptr) TkInterpreter = static_cast<Tcl_Interp*>(PyLong_AsVoidPtr(address));
    Py_XDECREF(address);
    Py_XDECREF(tk);
    if (TkInterpreter != nullptr) {
        Tcl_CreateObjCommand(TkInterpreter, "::korvo_main_window_takes_keyboard", MainWindowTakesKeyboard, nullptr,
                             nullptr);
        Tcl_Eval(TkInterpreter, kTopLevelWindowsPassTheKeyboard);
    }
    return PyErr_Occurred() == nullptr;
}

void TkRelease() {
    TkInterpreter = nullptr;
    if (TkRoot != nullptr) {
        PyObject* destroyed = PyObject_CallMethod(TkRoot, "destroy", nullptr);
        Py_XDECREF(destroyed);
        PyErr_Clear();
    }
    Py_CLEAR(TkRoot);
    Py_CLEAR(TkinterModule);
}

void TkUpdateIdleTasks() {
    if (TkRoot == nullptr) return;
    const PyGILState_STATE state = PyGILState_Ensure();
    PyObject* result = PyObject_CallMethod(TkRoot, "update_idletasks", nullptr);
    if (result == nullptr) PyErr_Clear();
    Py_XDECREF(result);
    PyGILState_Release(state);
}

void TkMainLoop() {
    if (TkRoot == nullptr || TkinterModule == nullptr) return;
    EndAppCommand();
    StartRunLoopTimers();
    PyObject* result = PyObject_CallMethod(TkRoot, "mainloop", nullptr);
    StopRunLoopTimers();
    if (result == nullptr) {
        if (PyErr_ExceptionMatches(PyExc_SystemExit)) {
            PyErr_Clear();
        } else {
            ReportScriptError(nullptr, nullptr);
        }
    }
    Py_XDECREF(result);
    BeginAppCommand(true, false);
}

void TkQuitMainLoop() {
    if (TkRoot == nullptr) return;
    const PyGILState_STATE state = PyGILState_Ensure();
    PyObject* result = PyObject_CallMethod(TkRoot, "quit", nullptr);
    if (result == nullptr) PyErr_Clear();
    Py_XDECREF(result);
    PyGILState_Release(state);
}

bool PythonStop() {
    if (!Py_IsInitialized()) return true;
    // The separation program is run by the scripting module: a running one is cancelled before it goes.
    if (FepperSeparationJob != 0) CancelSeparation();
    StopAllFepScripts();
    Py_CLEAR(ScriptingObject);
    ScriptModuleRelease();
    Py_CLEAR(ScriptingModule);
    Py_CLEAR(JediEnvironment);
    TkRelease();
    if (Py_FinalizeEx() < 0) {
        ScriptCallFailed = 1;
        std::u16string text = u"Python failed to deinitialize.\n\nPlease contact ";
        text += kSupportEmailAddress;
        text += u" if this continues to occur.";
        ShowMessage(0, text.c_str(), 0);
        return false;
    }
    return true;
}

int32_t ScriptGILEnsure() {
    if (!Py_IsInitialized()) return 0;
    return static_cast<int32_t>(PyGILState_Ensure());
}

void ScriptGILRelease(int32_t state) {
    if (!Py_IsInitialized()) return;
    PyGILState_Release(static_cast<PyGILState_STATE>(state));
}

void HideCurrentTooltip() {
    if (TkRoot == nullptr) return;
    const PyGILState_STATE state = PyGILState_Ensure();
    PyObject* result = CallAdditions("_hide_current_tooltip");
    if (result == nullptr) PyErr_Clear();
    Py_XDECREF(result);
    PyGILState_Release(state);
}
