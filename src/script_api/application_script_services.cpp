// The methods of quendal.Quendal that reach the application (see application_script_services.h).
// Relies on the progress overlay and the main view's immediate redraw (gui/), the Escape key state
// (platform/key_state.h), the installed FepScripts and their deferred starts (scripting/host/). Main
// thread, interpreter lock held.
#include "script_api/application_script_services.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gui/main_opengl_view.h"
#include "gui/menu_bar_model.h"
#include "document/progress_overlay.h"
#include "gui/toolkit/toolbar_script_menus.h"
#include "platform/collation.h"
#include "platform/file_operations.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "platform/message_by_key.h"
#include "platform/path_strings.h"
#include "platform/system_string.h"
#include "script_api/application_object.h"
#include "script_api/script_error_texts.h"
#include "scripting/instruments/vst_instrument_host.h"
#include "scripting/instruments/vst_instrument_render.h"
#include "storage/open_file_queue.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_toolbar_menus.h"
#include "storage/fep_list_lookup.h"
#include "scripting/script_references.h"
#include "scripting/events/bound_function_calls.h"
#include "script_api/quendal_singleton.h"
#include "platform/wide_format.h"
#include "document/feps/fep_list_table.h"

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

// The ValueError of a service called outside every FepScript; withStop: the text ends in a full stop.
PyObject* NoScriptRunning(bool withStop) {
    std::string text = "No FepScript running.\n\nPlease contact " + WideToUtf8(kSupportEmailAddress) +
                       " if this continues to occur";
    if (withStop) text += ".";
    PyErr_SetString(PyExc_ValueError, text.c_str());
    return nullptr;
}

// Copies the str value into field (capacity units, terminator included), cut to capacity - 1 units.
// False with the TypeError wrongType or the RuntimeError invalid when value is no str or cannot be read.
bool CopyItemText(PyObject* value, char16_t* field, uint32_t capacity, const char* wrongType, const char* invalid) {
    if (!PyUnicode_Check(value)) return TypeFail(wrongType) != nullptr;
    const char* utf8 = PyUnicode_AsUTF8(value);
    if (utf8 == nullptr) {
        PyErr_Clear();
        SetScriptError(PyExc_RuntimeError, invalid, ScriptSuffix::None);
        return false;
    }
    const std::u16string wide = Utf8ToWide(utf8);
    const size_t kept = std::min<size_t>(wide.size(), capacity - 1);
    wide.copy(field, kept);
    field[kept] = 0;
    return true;
}

// Fills item from one entry of add_toolbar_menu's items; false with the entry's error.
bool FillToolbarItem(PyObject* entry, QDFepScript_ToolbarItem* item) {
    if (PySequence_Check(entry) == 0 || PyUnicode_Check(entry)) {
        return TypeFail("'items' must be a sequence containing sequence values") != nullptr;
    }
    if (PySequence_Size(entry) != 5) {
        PyErr_Clear();
        PyErr_SetString(PyExc_ValueError, "Each item in 'items' must be a sequence containing and int (identifier) "
                                          "and 4 string (text, image file, shortcut & help) values");
        return false;
    }
    PyObject* values[5] = {};
    for (Py_ssize_t index = 0; index < 5; ++index) {
        values[index] = PySequence_GetItem(entry, index);
        if (values[index] == nullptr) {
            for (PyObject* value : values) Py_XDECREF(value);
            return false;
        }
    }
    bool filled = false;
    if (!PyLong_Check(values[0])) {
        TypeFail("The 1st value in an item sequence  must be an int (item identifier)");
    } else {
        item->commandId = static_cast<uint32_t>(PyLong_AsUnsignedLongMask(values[0])) + kToolbarCommandBase;
        filled =
            CopyItemText(values[1], item->text, kToolbarItemTextUnits,
                         "The 2nd value in an item sequence must be a string (item text)",
                         "The 2nd value in an item sequence must be a valid string (item text)") &&
            CopyItemText(values[2], item->imageFile, kToolbarItemImageUnits,
                         "The 3rd value in an item sequence must be a string (item image file)",
                         "The 3rd value in an item sequence must be a valid string (item image file)") &&
            CopyItemText(values[3], item->shortcut, kToolbarItemShortcutUnits,
                         "The 4th value in an item sequence must be a string (item shortcut)",
                         "The 4th value in an item sequence must be a valid string (item shortcut)") &&
            CopyItemText(values[4], item->help, kToolbarItemHelpUnits,
                         "The 5th value in an item sequence must be a string (item help text)",
                         "The 5th value in an item sequence must be a valid string (item help text)");
        if (filled && item->text[0] == 0) {
            SetScriptError(PyExc_RuntimeError, "The 2nd value in an item sequence cannot be an empty string (item text)",
                           ScriptSuffix::None);
            filled = false;
        }
    }
    for (PyObject* value : values) Py_DECREF(value);
    return filled;
}

// add_toolbar_menu(type, items, handler): replaces the calling script's toolbar menu by one of the first
// 128 items; answers 1, the menu's id. A failing item leaves the items before it without a handler.
PyObject* AddToolbarMenu(PyObject* /*self*/, PyObject* arguments, PyObject* keywords) {
    unsigned int type = 0;
    PyObject* items = nullptr;
    PyObject* handler = nullptr;
    static const char* names[] = {"type", "items", "handler", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "IOO:add_toolbar_menu", const_cast<char**>(names), &type,
                                     &items, &handler)) {
        return nullptr;
    }
    if (type > 1) return TypeFail("'type' must be MENU_SELECT_MODE or MENU_RUN_COMMAND");
    if (PyCallable_Check(handler) == 0) return TypeFail("'handler' must be a valid function");
    if (PySequence_Check(items) == 0) return TypeFail("'items' must be a sequence containing sequence values");
    QDFepScript* script = CurrentFepScript();
    if (script == nullptr) return NoScriptRunning(true);
    ClearScriptToolbarMenu(script, 0);
    const Py_ssize_t size = PySequence_Size(items);
    if (size < 0) return nullptr;
    const uint16_t count = static_cast<uint16_t>(std::min<Py_ssize_t>(size, kToolbarMenuItemLimit));
    script->toolbarItems.assign(count, QDFepScript_ToolbarItem{});
    for (uint16_t index = 0; index < count; ++index) {
        PyObject* entry = PySequence_GetItem(items, index);
        if (entry == nullptr) return nullptr;
        const bool filled = FillToolbarItem(entry, &script->toolbarItems[index]);
        Py_DECREF(entry);
        if (!filled) return nullptr;
        script->toolbarItemCount = static_cast<uint16_t>(index + 1);
    }
    Py_INCREF(handler);
    script->toolbarHandler = handler;
    script->toolbarMenuChanged = 1;
    script->toolbarMenuType = static_cast<uint8_t>(type);
    script->toolbarSelectedIndex = -1;
    ToolbarMenusChanged = 1;
    ScriptRefreshPending = 1;
    return PyLong_FromLong(1);
}

// select_toolbar_menu_item(id, index): selects item index of the calling script's menu id (1).
PyObject* SelectToolbarMenuItemMethod(PyObject* /*self*/, PyObject* arguments, PyObject* keywords) {
    unsigned int menuId = 0;
    unsigned int index = 0;
    static const char* names[] = {"id", "index", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "II:select_toolbar_menu_item", const_cast<char**>(names),
                                     &menuId, &index)) {
        return nullptr;
    }
    QDFepScript* script = CurrentFepScript();
    if (script == nullptr) return NoScriptRunning(false);
    if (script->toolbarHandler == nullptr || menuId != 1) {
        return TypeFail("'id' must be a valid menu id returned from Korvo.add_toolbar_menu()");
    }
    if (!SetScriptMenuCurrentItem(script, index)) {
        return TypeFail("Menu item could not be selected because menu or item not found");
    }
    script->toolbarSelectedIndex = static_cast<int32_t>(index);
    Py_RETURN_NONE;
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


// The extensions of the files fep_file accepts, compared ignoring case.
constexpr const char16_t* kFeppableExtensions[] = {u".wav", u".mp3", u".flac", u".ogg", u".oga", u".aif", u".aiff",
                                                   u".m4a", u".aac", u".mp4", u".avi", u".mov", u".qtm", u".qt"};
// The fepper setting of a file queued without one.
constexpr unsigned int kDefaultFepperSetting = 65285;

PyObject* RuntimeFail(const char* text) {
    SetScriptError(PyExc_RuntimeError, text, ScriptSuffix::None);
    return nullptr;
}

// fep_file(file, fep_handler=None, fepper_setting=65285): queues an audio or video file to be opened
// and fepped once the script call has ended; the handler is kept with it for the fepped Fep.
PyObject* FepFile(PyObject* /*self*/, PyObject* arguments, PyObject* keywords) {
    const char* file = nullptr;
    PyObject* handler = nullptr;
    unsigned int setting = kDefaultFepperSetting;
    static const char* names[] = {"file", "fep_handler", "fepper_setting", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "s|OI:fep_file", const_cast<char**>(names), &file, &handler,
                                     &setting)) {
        return nullptr;
    }
    if (handler == Py_None) handler = nullptr;
    if (handler != nullptr && PyCallable_Check(handler) == 0) {
        return TypeFail("It is necessary for fep_handler to be a valid function");
    }
    const std::u16string path = Utf8ToWide(file);
    char16_t name[kSplitPathPartCapacity] = {};
    char16_t extension[kSplitPathPartCapacity] = {};
    _wsplitpath(path.c_str(), nullptr, nullptr, name, extension);
    // A path the queue cannot hold whole is refused rather than cut into another file's name.
    if (path.size() >= kOpenFileQueuePathUnits || (name[0] == 0 && extension[0] == 0)) {
        return RuntimeFail("A valid file name must be specified.");
    }
    bool feppable = false;
    for (const char16_t* known : kFeppableExtensions) feppable = feppable || _wcsicoll(extension, known) == 0;
    if (!feppable) {
        return RuntimeFail("Only files with the following extensions can be fepped - wav, mp3, flac, ogg, oga, aif, "
                           "aiff, mp4, avi, mov, m4a, aac");
    }
    if (FileExists(path.c_str()) != 1) {
        PyErr_SetString(PyExc_FileNotFoundError, "File could not be fepped - it does not exist");
        return nullptr;
    }
    std::FILE* opened = std::fopen(file, "rb");
    if (opened == nullptr) {
        PyErr_SetString(PyExc_FileNotFoundError, "File could not be fepped - it cannot be opened");
        return nullptr;
    }
    std::fclose(opened);
    const int32_t scriptId = CurrentFepScriptId();
    if (!QueueFileToOpen(path.c_str(), nullptr, -1, handler, scriptId > 0 ? static_cast<uint32_t>(scriptId) : 0,
                         static_cast<uint16_t>(setting))) {
        return RuntimeFail("Korvo opens a maximum of 400 files at a time");
    }
    FepperFilesPending = 1;
    ScriptRefreshPending = 1;
    Py_RETURN_NONE;
}

// One fepping setting import_vst_instrument accepts, with the message keys of its name and description.
struct FepperSetting {
    uint16_t id;
    const char* nameKey;
    const char* descriptionKey;
};

// The fepping settings of the fep options, in their order.
constexpr FepperSetting FepperSettings[] = {
    {65286, "MGS_Fepper_MaxNotes_1", "MGS_Fepper_MaxNotes_Desc_1"},
    {65280, "MGS_Fepper_MaxNotes_5", "MGS_Fepper_MaxNotes_Desc_5"},
    {65281, "MGS_Fepper_MaxNotes_6", "MGS_Fepper_MaxNotes_Desc_6"},
    {65282, "MGS_Fepper_MaxNotes_7", "MGS_Fepper_MaxNotes_Desc_7"},
    {65283, "MGS_Fepper_MaxNotes_8", "MGS_Fepper_MaxNotes_Desc_8"},
    {65285, "MGS_Fepper_MaxNotes_9", "MGS_Fepper_MaxNotes_Desc_9"},
    {1, "MGS_Fepper_MaxNotes_1", "MGS_Fepper_MaxNotes_Desc_1"},
    {0, "MGS_Fepper_MaxNotes_4", "MGS_Fepper_MaxNotes_Desc_4"},
};

// init_vst_instrument(vst_plugin): loads the VST3 instrument at that path; whether it loaded.
PyObject* InitVstInstrument(PyObject* /*self*/, PyObject* arguments) {
    PyObject* path = nullptr;
    if (!PyArg_ParseTuple(arguments, "O:init_vst_instrument", &path)) return nullptr;
    if (!PyUnicode_Check(path)) return TypeFail("_init_vst_instrument parameter 1 must be a string");
    const char* utf8 = PyUnicode_AsUTF8(path);
    if (utf8 == nullptr) return nullptr;
    const std::u16string wide = Utf8ToWide(utf8);
    return PyBool_FromLong(DLInitVstInstrument(wide.c_str()) ? 1 : 0);
}

// import_vst_instrument(vst_instrument, pitch_from, pitch_to, pitch_step, fepper_setting): renders the
// loaded instrument's notes and queues them for fepping as sounds; whether that succeeded.
PyObject* ImportVstInstrument(PyObject* /*self*/, PyObject* arguments) {
    PyObject* name = nullptr;
    unsigned int from = 0;
    unsigned int to = 0;
    unsigned int step = 0;
    unsigned int setting = 0;
    if (!PyArg_ParseTuple(arguments, "OIIII:import_vst_instrument", &name, &from, &to, &step, &setting)) {
        return nullptr;
    }
    if (!PyUnicode_Check(name)) return TypeFail("_import_vst_instrument parameter 1 must be a string");
    if (from < 24 || from > 97) return TypeFail("'pitch_from' must be between 24 and 97");
    if (to < 24 || to > 97) return TypeFail("'pitch_to' must be between 24 and 97");
    if (step < 1 || step > 12) return TypeFail("'pitch_step' must be between 1 and 12");
    bool known = false;
    for (const FepperSetting& row : FepperSettings) known = known || row.id == setting;
    if (!known) return TypeFail("'fepper_setting' is not a valid setting");
    const char* utf8 = PyUnicode_AsUTF8(name);
    if (utf8 == nullptr) return nullptr;
    char16_t buffer[kVstNameUnits] = {};
    const std::u16string wide = Utf8ToWide(utf8);
    wide.copy(buffer, std::min<size_t>(wide.size(), kVstNameUnits - 1));
    return PyBool_FromLong(DLRenderVstInstrumentSamples(buffer, from, to, step, setting) ? 1 : 0);
}

// reset_vst_instrument(): releases the loaded VST3 instrument; True.
PyObject* ResetVstInstrument(PyObject* /*self*/, PyObject* /*unused*/) {
    QDVSTReset();
    Py_RETURN_TRUE;
}

}  // namespace

PyMethodDef QuendalMethods[] = {
    {"add_tk_window", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(AddTkWindow)),
     METH_VARARGS | METH_KEYWORDS, ":rtype: quendal.Window"},
    {"add_toolbar_menu", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(AddToolbarMenu)),
     METH_VARARGS | METH_KEYWORDS, ":param int type:\n:param sequence items:\n:param callable handler:\n:rtype: int"},
    {"select_toolbar_menu_item",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(SelectToolbarMenuItemMethod)),
     METH_VARARGS | METH_KEYWORDS, ":param int id:\n:param int index:\n:rtype: None"},
    {"load_feplist", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(LoadFeplistMethod)),
     METH_VARARGS | METH_KEYWORDS, ":param str file:\n:rtype: quendal.Feplist"},
    {"new_feplist", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(NewFeplistMethod)),
     METH_VARARGS | METH_KEYWORDS, ":param str file:\n:rtype: quendal.Feplist"},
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
    {"fep_file", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(FepFile)), METH_VARARGS | METH_KEYWORDS,
     ":param str file:\n:param callable fep_handler:\n:param int fepper_setting:\n:rtype: None"},
    {"init_vst_instrument", InitVstInstrument, METH_VARARGS, ":param str vst_plugin:\n:rtype: bool"},
    {"import_vst_instrument", ImportVstInstrument, METH_VARARGS,
     ":param str vst_instrument:\n:param int pitch_from:\n:param int pitch_to:\n:param int pitch_step:\n"
     ":param int fepper_setting:\n:rtype: bool"},
    {"reset_vst_instrument", ResetVstInstrument, METH_NOARGS, ":rtype: bool"},
    {nullptr, nullptr, 0, nullptr},
};

void CallFepperDoneCallback(uint32_t scriptId, uint32_t handlerToken, uint32_t fepId) {
    PyObject* handler = static_cast<PyObject*>(ScriptTakeFepHandler(handlerToken));
    if (handler == nullptr) return;
    int32_t index = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &index, &cut);
    QDFepScript* script = FindFepScriptById(static_cast<int32_t>(scriptId));
    const FepListEntry* entry = index >= 0 ? FepListEntryAt(index) : nullptr;
    if (entry != nullptr && cut < 0 && script != nullptr) {
        char16_t text[kProgressTextCapacity];
        fb_swprintf(text, kProgressTextCapacity, u"Processing Fep '%s'", entry->name);
        BeginProgress(text, 0, 0, 0, false, index);
        const int32_t gil = EnterScriptContext(script, nullptr, true);
        PyObject* fep = ScriptFepObject(fepId, entry->track, entry->duration);
        PyObject* result = fep != nullptr ? PyObject_CallFunctionObjArgs(handler, fep, nullptr) : nullptr;
        Py_XDECREF(result);
        Py_XDECREF(fep);
        CheckBindingCallError(handler);
        LeaveScriptContext(script, gil, true, false, false, true);
        EndProgress();
    }
    ScriptReleaseReference(handler);
}
