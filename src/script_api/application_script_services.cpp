// The methods of quendal.Quendal that reach the application (see application_script_services.h).
// Relies on the progress overlay and the main view's immediate redraw (gui/), the Escape key state
// (platform/key_state.h), the installed FepScripts and their deferred starts (scripting/host/). Main
// thread, interpreter lock held.
#include "script_api/application_script_services.h"

#include <string>

#include "gui/main_opengl_view.h"
#include "gui/progress_overlay.h"
#include "platform/key_state.h"
#include "platform/message_by_key.h"
#include "platform/system_string.h"
#include "script_api/script_error_texts.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"

namespace {

// The virtual key code of Escape.
constexpr int32_t kEscapeKey = 53;
// How long a pop-up shows when no duration is given, in seconds.
constexpr double kPopUpSeconds = 2.0;
// Characters the FepScript store's address keeps at most.
constexpr size_t kStoreAddressUnits = 256;

PyObject* TypeFail(const char* text) {
    SetScriptError(PyExc_TypeError, text, ScriptSuffix::None);
    return nullptr;
}

// The name add_tk_window hands to a new window: "Korvo" during a native command, the last component of
// the running script's folder while the application idles in the Tk loop, else the calling script's.
// Empty when no script is found; null with the error of _fepscript_folder.
PyObject* CallingScriptName() {
    if (ScriptContextState == kContextNativeCommand) return PyUnicode_FromString("Korvo");
    if (ScriptContextState == kContextIdleInTkLoop) {
        PyObject* folder = PyObject_CallMethod(ScriptingModule, "_fepscript_folder", nullptr);
        if (folder == nullptr) return nullptr;
        const char* text = PyUnicode_Check(folder) ? PyUnicode_AsUTF8(folder) : "";
        if (text == nullptr) {
            Py_DECREF(folder);
            return nullptr;
        }
        const std::string path = text;
        Py_DECREF(folder);
        const size_t slash = path.rfind('/');
        return PyUnicode_FromString(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
    }
    const QDFepScript* script = FindFepScriptById(ScriptContextState);
    return PyUnicode_FromString(script != nullptr ? WideToUtf8(script->name).c_str() : "");
}

// add_tk_window(*arguments, **keywords): a new quendal.Window of the hidden Tk root for the calling
// script, made with the caller's arguments; its content frame, or the window when it has none.
PyObject* AddTkWindow(PyObject* /*self*/, PyObject* arguments, PyObject* keywords) {
    if (PyErr_Occurred() != nullptr) return nullptr;
    if (!TkCreateRoot()) return nullptr;
    if (ScriptingModule == nullptr || TkRoot == nullptr) {
        SetScriptError(PyExc_RuntimeError, "Could not add window (3)", ScriptSuffix::Report);
        return nullptr;
    }
    PyObject* windowClass = PyObject_GetAttrString(ScriptingModule, "Window");
    if (windowClass == nullptr) return nullptr;
    if (PyCallable_Check(windowClass) == 0) {
        Py_DECREF(windowClass);
        SetScriptError(PyExc_RuntimeError, "Could not add window (3)", ScriptSuffix::Report);
        return nullptr;
    }
    PyObject* options = keywords != nullptr ? PyDict_Copy(keywords) : PyDict_New();
    if (options == nullptr || PyDict_SetItemString(options, "quendal_tk", TkRoot) != 0) {
        Py_XDECREF(options);
        Py_DECREF(windowClass);
        PyErr_Clear();
        SetScriptError(PyExc_RuntimeError, "Could not add window (4)", ScriptSuffix::Report);
        return nullptr;
    }
    PyObject* name = CallingScriptName();
    if (name == nullptr || PyDict_SetItemString(options, "quendal_script_name", name) != 0) {
        Py_XDECREF(name);
        Py_DECREF(options);
        Py_DECREF(windowClass);
        PyErr_Clear();
        SetScriptError(PyExc_RuntimeError, "Could not add window (5)", ScriptSuffix::Report);
        return nullptr;
    }
    Py_DECREF(name);
    PyObject* window = PyObject_Call(windowClass, arguments, options);
    Py_DECREF(options);
    Py_DECREF(windowClass);
    if (window == nullptr) {
        PyErr_Clear();
        SetScriptError(PyExc_RuntimeError, "Could not add window (6)", ScriptSuffix::Report);
        return nullptr;
    }
    PyObject* content = PyObject_GetAttrString(window, "content");
    if (content == nullptr) {
        Py_DECREF(window);
        PyErr_Clear();
        SetScriptError(PyExc_RuntimeError, "Could not add window (7)", ScriptSuffix::Report);
        return nullptr;
    }
    if (content == Py_None) {
        Py_DECREF(content);
        return window;
    }
    Py_DECREF(window);
    return content;
}

// Sorts the two optional positional arguments of interact and pop_up (a str is the message, a number
// the other value) and then their keywords into *message and *number. False with the TypeError of a
// second message, a second number (numberName names it) or an argument of another kind.
bool SortMessageAndNumber(PyObject* const positional[2], PyObject* messageKeyword, PyObject* numberKeyword,
                          const char* numberName, PyObject** message, PyObject** number) {
    const std::string secondNumber = std::string("Only one '") + numberName + "' can be supplied";
    for (int index = 0; index < 2; ++index) {
        PyObject* value = positional[index];
        if (value == nullptr) continue;
        if (PyUnicode_Check(value)) {
            if (*message != nullptr) return TypeFail("Only one 'message' can be supplied") != nullptr;
            *message = value;
        } else if (PyLong_Check(value) || PyFloat_Check(value)) {
            if (*number != nullptr) return TypeFail(secondNumber.c_str()) != nullptr;
            *number = value;
        } else {
            return TypeFail("Argument must be a string or a number") != nullptr;
        }
    }
    if (messageKeyword != nullptr) {
        if (*message != nullptr) return TypeFail("Only one 'message' can be supplied") != nullptr;
        *message = messageKeyword;
    }
    if (numberKeyword != nullptr) {
        if (*number != nullptr) return TypeFail(secondNumber.c_str()) != nullptr;
        *number = numberKeyword;
    }
    return true;
}

// interact([message or progress], [message or progress], *, message=None, progress=None): shows the
// progress overlay at the percentage of a progress from 0 up to 1, ends it at 1 or more; False while
// Escape is held, else True.
PyObject* Interact(PyObject* /*self*/, PyObject* arguments, PyObject* keywords) {
    PyObject* positional[2] = {nullptr, nullptr};
    PyObject* messageKeyword = nullptr;
    PyObject* progressKeyword = nullptr;
    static const char* names[] = {"", "", "message", "progress", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|OO$UO:interact", const_cast<char**>(names),
                                     &positional[0], &positional[1], &messageKeyword, &progressKeyword)) {
        return nullptr;
    }
    PyObject* message = nullptr;
    PyObject* progress = nullptr;
    if (!SortMessageAndNumber(positional, messageKeyword, progressKeyword, "progress", &message, &progress)) {
        return nullptr;
    }
    double fraction = -1.0;
    if (progress != nullptr) {
        fraction = PyFloat_AsDouble(progress);
        if (fraction == -1.0 && PyErr_Occurred() != nullptr) return nullptr;
    }
    std::u16string text;
    if (message != nullptr) {
        const char* utf8 = PyUnicode_AsUTF8(message);
        if (utf8 == nullptr) return nullptr;
        text = Utf8ToWide(utf8);
    }
    if (fraction >= 0.0 && fraction < 1.0) {
        if (ProgressPercent.load() < 0) BeginProgress(text.c_str(), 0, 0, 0, false, -1);
        SetProgress(static_cast<int32_t>(fraction * 100.0 + 0.5), text.c_str(), false);
    } else if (fraction >= 1.0) {
        EndProgress();
        QDOpenGLView::redrawManually(1);
    }
    ScriptRefreshPending = 1;
    return PyBool_FromLong(IsKeyDown(kEscapeKey, false) == 0 ? 1 : 0);
}

// run_fepscript(name, required=False): stops the installed script of that name when it runs, else marks
// it to start once the current script call has ended (the caller joining its requesters when required).
// False when no installed script has the name.
PyObject* RunFepscript(PyObject* /*self*/, PyObject* arguments, PyObject* keywords) {
    const char* name = nullptr;
    int required = 0;
    static const char* names[] = {"name", "required", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "s|p:run_fepscript", const_cast<char**>(names), &name,
                                     &required)) {
        return nullptr;
    }
    ScriptRefreshPending = 1;
    const std::u16string wide = Utf8ToWide(name);
    const int32_t requester = required != 0 ? CurrentFepScriptId() : -1;
    return PyBool_FromLong(RunFepScriptByName(wide.c_str(), true, requester, true) ? 1 : 0);
}

// fepscript_running(name): True when the installed script of that name runs.
PyObject* FepscriptRunning(PyObject* /*self*/, PyObject* arguments, PyObject* keywords) {
    const char* name = nullptr;
    static const char* names[] = {"name", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "s:fepscript_running", const_cast<char**>(names), &name)) {
        return nullptr;
    }
    const std::u16string wide = Utf8ToWide(name);
    return PyBool_FromLong(IsFepScriptRunning(wide.c_str()) ? 1 : 0);
}


// pop_up([message or duration], [message or duration], *, message=None, duration=None): the library's
// _pop_up shows message for duration seconds (2.0 when none is given).
PyObject* PopUp(PyObject* self, PyObject* arguments, PyObject* keywords) {
    PyObject* positional[2] = {nullptr, nullptr};
    PyObject* messageKeyword = nullptr;
    PyObject* durationKeyword = nullptr;
    static const char* names[] = {"", "", "message", "duration", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|OO$OO:pop_up", const_cast<char**>(names), &positional[0],
                                     &positional[1], &messageKeyword, &durationKeyword)) {
        return nullptr;
    }
    PyObject* message = nullptr;
    PyObject* duration = nullptr;
    if (!SortMessageAndNumber(positional, messageKeyword, durationKeyword, "duration", &message, &duration)) {
        return nullptr;
    }
    double seconds = kPopUpSeconds;
    if (duration != nullptr) {
        seconds = PyFloat_AsDouble(duration);
        if (seconds == -1.0 && PyErr_Occurred() != nullptr) return nullptr;
    }
    if (message == nullptr) return TypeFail("'message' must be supplied");
    if (ScriptingModule == nullptr) {
        SetScriptError(PyExc_RuntimeError, "No scripting module", ScriptSuffix::None);
        return nullptr;
    }
    PyObject* result = PyObject_CallMethod(ScriptingModule, "_pop_up", "OdO", self, seconds, message);
    if (result == nullptr) return nullptr;
    Py_DECREF(result);
    Py_RETURN_NONE;
}

// open_fepscript_store(fepscript_id): shows the address of the script's page in the FepScript store.
PyObject* OpenFepscriptStore(PyObject* /*self*/, PyObject* arguments, PyObject* keywords) {
    unsigned int fepscriptId = 0;
    static const char* names[] = {"fepscript_id", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "I:open_fepscript_store", const_cast<char**>(names),
                                     &fepscriptId)) {
        return nullptr;
    }
    std::u16string address = kFepScriptStoreHost;
    address += u"/fepscripts/?fepscript_id=";
    address += Utf8ToWide(std::to_string(fepscriptId));
    if (address.size() > kStoreAddressUnits) address.resize(kStoreAddressUnits);
    ShowMessageByKey(0, "MGS_QDofflinefepscriptstore", address.c_str());
    Py_RETURN_NONE;
}

}  // namespace

PyMethodDef QuendalMethods[] = {
    {"add_tk_window", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(AddTkWindow)),
     METH_VARARGS | METH_KEYWORDS, ":rtype: quendal.Window"},
    {"interact", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Interact)), METH_VARARGS | METH_KEYWORDS,
     ":param message:\n:type: str\n:param progress:\n:type: float\n:rtype: bool"},
    {"pop_up", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(PopUp)), METH_VARARGS | METH_KEYWORDS,
     ":param message:\n:type: str\n:param duration:\n:type: float\n:rtype: None"},
    {"run_fepscript", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(RunFepscript)),
     METH_VARARGS | METH_KEYWORDS, ":param str name:\n:param bool required:\n:rtype: bool"},
    {"fepscript_running", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(FepscriptRunning)),
     METH_VARARGS | METH_KEYWORDS, ":param str name:\n:rtype: bool"},
    {"open_fepscript_store", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(OpenFepscriptStore)),
     METH_VARARGS | METH_KEYWORDS, ":param int fepscript_id:\n:rtype: None"},
    {nullptr, nullptr, 0, nullptr},
};
