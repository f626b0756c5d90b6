// The "quendal" module's functions (see module_functions.h). Relies on the scripting host (the Tk root,
// the module object, the script windows, the key queues the outermost leave empties, error reports and
// the FepScripts' shortcuts), the interface's font size and backing scale, the mouse state and the
// separation job's marks of app/fepper/fepper_separation.h. Main thread with the interpreter lock,
// except _update_separate_progress (the separation watcher's thread).
#include "script_api/module_functions.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/fepper/fepper_separation_state.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/script_help_text.h"
#include "platform/backing_scale.h"
#include "platform/folders.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"
#include "script_api/script_error_texts.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_error_report.h"

namespace {

// Answers calls that Python makes into the application through the method table at the end. The
// three Tk event handlers take the interpreter lock and check that the Tk root exists before they
// touch the event. A key press then passes from the widget test through the modifier translation
// and the FepScript shortcuts to an editor key code, which is queued in a shared pending list and
// not acted on here. Separation progress goes into shared atomics instead. The bool helpers return
// false with a Python error already set, so a caller just releases its references and returns
// null.
constexpr ScriptSuffix kReport = ScriptSuffix::Report;

// The handlers' modifier bits.
constexpr uint32_t kStateShift = 1;
constexpr uint32_t kStateCommand = 8;
constexpr uint32_t kStateOption = 16;
constexpr uint32_t kStateButton1 = 0x100;

// Keysyms the key table names.
constexpr uint32_t kKeysymTab = 65289;
constexpr uint32_t kKeysymF1 = 65470;
constexpr uint32_t kKeysymEscape = 65307;
constexpr uint32_t kKeysymControlLeft = 65507;
constexpr uint32_t kKeysymSpace = 32;

// The release code the leave hands to the scripts' bindings as the Command/Control key going up.
constexpr uint32_t kControlReleaseCode = 59;

// The interface's base font size in pixels before the menu fonts exist.
constexpr double kFontSizeBeforeMenuFonts = 12.0;

// The runtime error with the report suffix, unless an error is already set. Returns null.
PyObject* FailUnlessSet(const char* text) {
    // An error already raised by the failing Python call says more than the generic text, so it is
    // kept. The null result lets a caller write "return FailUnlessSet(...)", and the bool helpers
    // compare it with null, which always gives false.
    if (PyErr_Occurred() == nullptr) SetScriptError(PyExc_RuntimeError, text, kReport);
    return nullptr;
}

PyObject* TkMissing() {
    SetScriptError(PyExc_RuntimeError, "tkinter is not initialized", kReport);
    return nullptr;
}

// Holds the interpreter lock for a handler called from Tk's event dispatch.
class InterpreterLock {
public:
    // PyGILState_Ensure may be called whether or not this thread already holds the lock, as long
    // as one Release with the same state matches it. The destructor supplies that match on every
    // early return of a handler.
    InterpreterLock() : state_(PyGILState_Ensure()) {}
    ~InterpreterLock() { PyGILState_Release(state_); }
    // A copy would release the same state a second time, so copying is ruled out.
    InterpreterLock(const InterpreterLock&) = delete;
    InterpreterLock& operator=(const InterpreterLock&) = delete;

private:
    PyGILState_STATE state_;
};

// Divides the menu font's pixel size by the backing scale: 24 pixels at scale 2 give 12, for which
// pixel_scale reports 1.0. Both globals count as unset until they are above zero. The fallbacks of
// 12 and 1.0 then keep the result positive and the division defined.
double FontSize() {
    const double base = MenuFontPixelSize > 0.0f ? MenuFontPixelSize : kFontSizeBeforeMenuFonts;
    const double scale = BackingScaleX > 0.0f ? BackingScaleX : 1.0;
    return base / scale;
}

PyObject* PixelScale(PyObject*, PyObject*) { return PyFloat_FromDouble(FontSize() / 12.0); }

PyObject* FontSizeFunction(PyObject*, PyObject*) { return PyFloat_FromDouble(FontSize()); }

// The str of a call's result, compared on its first 255 characters, into text. False with the error
// named by the three texts (result not a str, not convertible).
bool ResultText(PyObject* result, const char* notString, const char* notConvertible, std::string* text) {
    if (!PyUnicode_Check(result)) return FailUnlessSet(notString) != nullptr;
    // The UTF-8 buffer belongs to the str object, so the text is copied out here before the
    // callers drop their reference to the result.
    const char* utf8 = PyUnicode_AsUTF8(result);
    if (utf8 == nullptr) return FailUnlessSet(notConvertible) != nullptr;
    *text = std::string(utf8).substr(0, 255);
    return true;
}

// Whether the event's widget takes keys itself (release: the key release handler's wider list). False
// with an error set when the widget cannot be asked.
bool WidgetTakesKeys(PyObject* event, bool release, bool* takes) {
    *takes = false;
    PyObject* widget = PyObject_GetAttrString(event, "widget");
    if (widget == nullptr) return FailUnlessSet("Error handling key event (1)") != nullptr;
    PyObject* kind = PyObject_CallMethod(widget, "winfo_class", nullptr);
    if (kind == nullptr) {
        Py_DECREF(widget);
        return FailUnlessSet("Error handling key event (2)") != nullptr;
    }
    std::string className;
    const bool named = ResultText(kind, "Error handling key event (2a)", "Error handling key event (2b)", &className);
    Py_DECREF(kind);
    if (!named) {
        Py_DECREF(widget);
        return false;
    }
    // A Treeview takes keys whatever its state, so it is answered before the state option is asked
    // for.
    if (className == "Treeview") {
        Py_DECREF(widget);
        *takes = true;
        return true;
    }
    static const char* const textTaking[] = {"TCombobox", "TEntry", "Text", "TSpinbox", "TMenubutton", "Listbox"};
    bool listed = false;
    for (const char* name : textTaking) listed = listed || className == name;
    // Radio and check buttons count as taking keys for releases but not for presses. A press on
    // one still reaches the shortcuts and the editor, while a Control release on an enabled one is
    // not queued.
    if (release) listed = listed || className == "TRadiobutton" || className == "TCheckbutton";
    if (!listed) {
        Py_DECREF(widget);
        return true;
    }
    // Reached just for the listed classes. Asking an arbitrary widget for an option it lacks would
    // raise a Tcl error and turn an ordinary key press into a reported failure.
    PyObject* state = PyObject_CallMethod(widget, "cget", "s", "state");
    Py_DECREF(widget);
    if (state == nullptr) return FailUnlessSet("Error handling key event (3)") != nullptr;
    // tkinter may return an option as a Tcl object instead of a str, so it is turned into text
    // before the comparison.
    PyObject* stateText = PyObject_Str(state);
    Py_DECREF(state);
    if (stateText == nullptr) return FailUnlessSet("Error handling key event (3a)") != nullptr;
    std::string value;
    const bool read = ResultText(stateText, "Error handling key event (3b)", "Error handling key event (3c)", &value);
    Py_DECREF(stateText);
    if (!read) return false;
    *takes = value != "disabled";
    return true;
}

// The event's keysym_num and state as integers; false with the handlers' errors.
bool KeyOfEvent(PyObject* event, uint32_t* keysym, uint32_t* state) {
    PyObject* number = PyObject_GetAttrString(event, "keysym_num");
    if (number == nullptr) return FailUnlessSet("Error handling key event (4)") != nullptr;
    const long keysymValue = PyLong_AsLong(number);
    Py_DECREF(number);
    // PyLong_AsLong returns -1 both for a real -1 and for a failure, so the error indicator
    // decides. The outputs are written after both conversions have succeeded, so a false return
    // leaves them as they were.
    if (keysymValue == -1 && PyErr_Occurred() != nullptr) return false;
    PyObject* bits = PyObject_GetAttrString(event, "state");
    if (bits == nullptr) return FailUnlessSet("Error handling key event (5)") != nullptr;
    const long stateValue = PyLong_AsLong(bits);
    Py_DECREF(bits);
    if (stateValue == -1 && PyErr_Occurred() != nullptr) return false;
    *keysym = static_cast<uint32_t>(keysymValue);
    *state = static_cast<uint32_t>(stateValue);
    return true;
}

// Tells the script window list that a window is gone. Events from widgets that are not
// quendal.Window instances are accepted without effect. PyObject_IsInstance returns 1, 0 or -1,
// and the -1 is handed on as an error after both references have been released.
PyObject* CloseHandler(PyObject* module, PyObject* event) {
    InterpreterLock lock;
    if (TkRoot == nullptr) return TkMissing();
    PyObject* widget = PyObject_GetAttrString(event, "widget");
    if (widget == nullptr) return FailUnlessSet("Error closing window (1)");
    PyObject* windowClass = PyObject_GetAttrString(module, "Window");
    if (windowClass == nullptr) {
        Py_DECREF(widget);
        return FailUnlessSet("Error closing window (2)");
    }
    const int isWindow = PyObject_IsInstance(widget, windowClass);
    Py_DECREF(windowClass);
    if (isWindow > 0) ScriptTkWindowClosed(widget);
    Py_DECREF(widget);
    if (isWindow < 0) return nullptr;
    Py_RETURN_NONE;
}

// Decides where a key press goes: to the widget if it takes keys itself, else to a FepScript
// shortcut, else to the editor's pending keys. The order matters, because testing shortcuts first
// would take letters away from someone typing in a text field.
PyObject* KeyHandler(PyObject*, PyObject* event) {
    InterpreterLock lock;
    if (TkRoot == nullptr) return TkMissing();
    bool takes = false;
    if (!WidgetTakesKeys(event, false, &takes)) return nullptr;
    if (takes) Py_RETURN_NONE;
    uint32_t keysym = 0;
    uint32_t tkState = 0;
    if (!KeyOfEvent(event, &keysym, &tkState)) return nullptr;
    uint32_t state = ScriptKeyStateFromTk(tkState);
    // Larger keysyms would lose their upper bits in the cast to char16_t and might then pass for a
    // shifted digit. When a shifted digit is recognised, the keysym becomes the plain digit and
    // Shift is added to the state, so the shortcut lookup sees digit plus Shift.
    if (keysym < 0x10000) {
        auto character = static_cast<char16_t>(keysym);
        if (ShiftedDigitToDigit(&character) != 0) {
            keysym = character;
            state |= kStateShift;
        }
    }
    // The shortcut lookup uses its own bits, 2 for Command and 4 for Shift, so Command+Shift is
    // passed as 6. Option is not passed on.
    int32_t modifiers = 0;
    if ((state & kStateCommand) != 0) modifiers |= 2;
    if ((state & kStateShift) != 0) modifiers |= 4;
    if (FepScriptForShortcut(static_cast<int32_t>(keysym), modifiers, true, nullptr) != nullptr) Py_RETURN_NONE;
    const uint32_t code = ScriptEditorKeyCode(keysym, state);
    // Code 0 means that the key has no meaning for the editor, so nothing is queued for it.
    if (code != 0) AppendPendingScriptKey(&PendingScriptKeys, code);
    Py_RETURN_NONE;
}

PyObject* ReleaseKeyHandler(PyObject*, PyObject* event) {
    InterpreterLock lock;
    if (TkRoot == nullptr) return TkMissing();
    bool takes = false;
    if (!WidgetTakesKeys(event, true, &takes)) return nullptr;
    if (takes) Py_RETURN_NONE;
    uint32_t keysym = 0;
    uint32_t state = 0;
    if (!KeyOfEvent(event, &keysym, &state)) return nullptr;
    // Clearing bit 4 lets one comparison match two keysyms, 65507 and 65511, which are the left
    // Control and left Meta keys in X11. Releases of other keys are ignored.
    if ((keysym & ~4u) == kKeysymControlLeft) AppendPendingScriptKey(&PendingScriptKeyReleases, kControlReleaseCode);
    Py_RETURN_NONE;
}

PyObject* AddWindow(PyObject* module, PyObject* arguments) {
    PyObject* handle = nullptr;
    const char* placement = nullptr;
    int flag = 0;
    PyObject* window = nullptr;
    // The parsed objects are borrowed from the argument tuple and need no release here. The "p"
    // format turns any Python value into 0 or 1 by its truth.
    if (!PyArg_ParseTuple(arguments, "OspO", &handle, &placement, &flag, &window)) return nullptr;
    if (!PyUnicode_Check(handle)) {
        PyErr_SetString(PyExc_TypeError, "_add_window parameter 1 must be a string");
        return nullptr;
    }
    PyObject* windowClass = PyObject_GetAttrString(module, "Window");
    if (windowClass == nullptr) return FailUnlessSet("Error adding window (1)");
    const int isWindow = PyObject_IsInstance(window, windowClass);
    Py_DECREF(windowClass);
    if (isWindow < 0) return nullptr;
    if (isWindow == 0) {
        PyErr_SetString(PyExc_TypeError, "_add_window parameter 2 must be a Window");
        return nullptr;
    }
    // The id is only kept to be compared and handed to Tk and X calls, which check it; never a pointer.
    const char* text = PyUnicode_AsUTF8(handle);
    if (text == nullptr) return nullptr;
    // Reads the id as hexadecimal, with or without a leading 0x. Text that does not start with a
    // hexadecimal number gives 0 and raises no error.
    const uint64_t nativeWindow = std::strtoull(text, nullptr, 16);
    AddScriptTkWindow(nativeWindow, placement, flag != 0, window);
    Py_RETURN_NONE;
}

PyObject* FepScriptsFolder(PyObject*, PyObject*) {
    char16_t path[1024] = {};
    GetFepScriptsPath(path, nullptr);
    size_t length = 0;
    while (length < 1023 && path[length] != 0) ++length;
    // The length is passed in bytes, two for each UTF-16 unit. With "replace", an unpaired
    // surrogate in the path becomes a replacement character instead of raising.
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(path), static_cast<Py_ssize_t>(length * 2), "replace",
                                 nullptr);
}

// Reports an exception that escaped a Tk callback and stops the script it came from. The script's
// name is looked up from the traceback. If that fails, the error is still reported, without a
// name, and no script is stopped.
PyObject* ReportCallbackException(PyObject* module, PyObject* arguments) {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    if (!PyArg_ParseTuple(arguments, "OOO", &type, &value, &traceback)) return nullptr;
    std::u16string name;
    PyObject* scriptName = PyObject_CallMethod(module, "_traceback_scriptname", "O", traceback);
    if (scriptName != nullptr && PyUnicode_Check(scriptName)) {
        PyObject* encoded = PyUnicode_AsUTF16String(scriptName);
        if (encoded != nullptr) {
            // The encoding starts with a byte-order mark.
            const auto* units = reinterpret_cast<const char16_t*>(PyBytes_AsString(encoded)) + 1;
            const Py_ssize_t count = PyBytes_Size(encoded) / 2 - 1;
            name.assign(units, static_cast<size_t>(count < 1023 ? count : 1023));
            Py_DECREF(encoded);
        }
    }
    Py_XDECREF(scriptName);
    // Drops an error left by the name lookup, so that it cannot mix with the exception about to be
    // reported.
    PyErr_Clear();
    // PyErr_Restore takes over one reference to each object, but the parsed arguments are
    // borrowed. Without these increments the caller's objects would be released once too often.
    Py_INCREF(type);
    Py_INCREF(value);
    Py_INCREF(traceback);
    PyErr_Restore(type, value, traceback);
    ReportScriptError(name.empty() ? nullptr : name.c_str(), nullptr);
    if (!name.empty()) {
        QDFepScript* script = FindFepScriptByName(name.c_str());
        if (script != nullptr) StopFepScript(script, false);
    }
    // A function that returns a value while an error is still set makes Python raise a
    // SystemError, so anything left after the report is cleared.
    PyErr_Clear();
    Py_RETURN_NONE;
}

// Copies the help text into the shared buffer in a form limited to character codes up to 255. The
// Option, Command and Shift symbols become words, and other characters above 255 are dropped. Text
// that cannot be encoded leaves the help empty, and the call still returns True.
PyObject* SetInteractiveHelp(PyObject*, PyObject* arguments) {
    PyObject* text = nullptr;
    if (!PyArg_ParseTuple(arguments, "O", &text)) return nullptr;
    if (!PyUnicode_Check(text)) {
        PyErr_SetString(PyExc_TypeError, "_set_interactive_help parameter 1 must be a string");
        return nullptr;
    }
    ScriptInteractiveHelpText[0] = 0;
    PyObject* encoded = PyUnicode_AsUTF16String(text);
    if (encoded == nullptr) {
        PyErr_Clear();
        Py_RETURN_TRUE;
    }
    const auto* units = reinterpret_cast<const char16_t*>(PyBytes_AsString(encoded)) + 1;
    const Py_ssize_t count = PyBytes_Size(encoded) / 2 - 1;
    constexpr uint32_t kRoom = kScriptHelpTextUnits - 1;
    uint32_t used = 0;
    for (Py_ssize_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        std::u16string item;
        if (unit == u'\x2325') {
            item = u"Option";
        } else if (unit == u'\x2318') {
            item = u"Cmd";
        } else if (unit == u'\x21E7') {
            item = u"Shift";
        } else if (unit == u'\n' && (i == 0 || units[i - 1] == u'\n')) {
            item = u" \n";
        } else if (unit <= 255) {
            item.assign(1, unit);
        }
        // Stops before an item that does not fit whole, so a word such as "Option" is never cut in
        // the middle. One unit of the buffer stays reserved for the terminator.
        if (used + item.size() > kRoom) break;
        for (char16_t c : item) ScriptInteractiveHelpText[used++] = c;
    }
    ScriptInteractiveHelpText[used] = 0;
    Py_DECREF(encoded);
    Py_RETURN_TRUE;
}

PyObject* MouseIsDown(PyObject*, PyObject*) { return PyBool_FromLong(CurrentKeyStateSource().IsLeftButtonHeld()); }

// Turns the reported number into the separation job's atomic marks: below 0 means failed and done,
// 0 to 99 is stored as progress, and 100 or more means done. The progress value is not raised to
// 100, so readers must watch the done mark.
PyObject* UpdateSeparateProgress(PyObject*, PyObject* progress) {
    if (!PyLong_Check(progress)) {
        PyErr_SetString(PyExc_TypeError, "Progress should be a number between 1 and 100");
        return nullptr;
    }
    const long value = PyLong_AsLong(progress);
    if (value == -1 && PyErr_Occurred() != nullptr) {
        // Too large for a long: as far past 100 as it gets.
        PyErr_Clear();
        FepperSeparationDone.store(true);
        Py_RETURN_NONE;
    }
    if (value < 0) {
        // The failed mark first, so that a reader who sees the job done also sees it failed.
        FepperSeparationFailed.store(true);
        FepperSeparationDone.store(true);
    } else if (value < 100) {
        FepperSeparationProgress.store(static_cast<int32_t>(value));
    } else {
        FepperSeparationDone.store(true);
    }
    Py_RETURN_NONE;
}

// The Tk root's style call; the scripting side's library puts its own in its place when it starts.
PyObject* TtkStyleInit(PyObject*, PyObject*) { Py_RETURN_NONE; }

}  // namespace

// The flag in each row must fit its function: METH_O passes the argument itself, METH_VARARGS a
// tuple and METH_NOARGS null. Python reads rows up to the null entry, so new functions go before
// it.
PyMethodDef ScriptModuleFunctions[] = {
    {"pixel_scale", PixelScale, METH_NOARGS, ":rtype: float"},
    {"font_size", FontSizeFunction, METH_NOARGS, ":rtype: float"},
    {"_close_handler", CloseHandler, METH_O, nullptr},
    {"_key_handler", KeyHandler, METH_O, nullptr},
    {"_release_key_handler", ReleaseKeyHandler, METH_O, nullptr},
    {"_add_window", AddWindow, METH_VARARGS, nullptr},
    {"_fepscripts_folder", FepScriptsFolder, METH_NOARGS, nullptr},
    {"_report_callback_exception", ReportCallbackException, METH_VARARGS, nullptr},
    {"_set_interactive_help", SetInteractiveHelp, METH_VARARGS, nullptr},
    {"_mouse_is_down", MouseIsDown, METH_NOARGS, nullptr},
    {"_update_separate_progress", UpdateSeparateProgress, METH_O, nullptr},
    {"_ttk_style_init", TtkStyleInit, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The same numbers mean different things on the two sides: Tk's 8 is Mod1 but the handlers' 8 is
// Command, and Tk's 16 is NumLock but here Option. The bits are therefore moved one by one. Shift,
// Control and NumLock together, 1 + 4 + 16 = 21, become 1 + 8 = 9.
uint32_t ScriptKeyStateFromTk(uint32_t tkState) {
    uint32_t state = tkState & (kStateShift | kStateButton1);
    if ((tkState & 4) != 0) state |= kStateCommand;
    if ((tkState & 8) != 0) state |= kStateOption;
    return state;
}

// Gives each accepted modifier combination its own range of letter codes, so they cannot collide.
// For "a" (97), Command gives 1, Shift+Command 257 and Command+Option 513. Letters are recognised
// by their lower-case keysyms.
uint32_t ScriptEditorKeyCode(uint32_t keysym, uint32_t state) {
    const bool shift = (state & kStateShift) != 0;
    const bool command = (state & kStateCommand) != 0;
    const bool option = (state & kStateOption) != 0;
    const bool letter = keysym >= 'a' && keysym <= 'z';
    if (command && !shift && !option) {
        if (letter) return keysym - 96;
        if (keysym == kKeysymTab) return 426;
        return 0;
    }
    if (command && option && !shift) return letter ? keysym + 416 : 0;
    if (shift && command && !option) return letter ? keysym + 160 : 0;
    if (shift && !command && !option) {
        if (keysym == kKeysymF1) return 401;
        return 0;
    }
    // What is left here with a modifier held is Option alone, Shift+Option or all three together,
    // and none of these has an editor code.
    if (shift || command || option) return 0;
    if (keysym == kKeysymF1) return 385;
    if (keysym == kKeysymEscape) return 27;
    // Space is withheld while the left mouse button is held.
    if (keysym == kKeysymSpace && (state & kStateButton1) == 0) return 32;
    return 0;
}
