// The application object's FepList methods and attributes (see application_object.h). Main thread,
// interpreter lock held.
#include "script_api/application_object.h"

#include <cmath>
#include <string>

#include "document/feps/fep_document_info.h"
#include "document/tracks/track_tempo.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/path_strings.h"
#include "platform/wide_string.h"
#include "script_api/fep_list_types.h"
#include "script_api/quendal_singleton.h"
#include "script_api/script_error_texts.h"
#include "scripting/host/python_host.h"
#include "storage/fep_list.h"
#include "storage/fep_list_file.h"
#include "storage/fep_list_save.h"

namespace {

constexpr float kLowestTempo = 1.0f;
constexpr float kHighestTempo = 1000.0f;

QuendalObject* Of(PyObject* object) { return reinterpret_cast<QuendalObject*>(object); }

// Makes the Feplist of path the cached one and returns it (new reference), or null with the error.
PyObject* CacheFeplist(PyObject* self, const char16_t* path) {
    // On failure the previously cached Feplist stays in place.
    PyObject* feplist = ScriptMakeFeplist(path);
    if (feplist == nullptr) return nullptr;
    // The cache takes over the reference just created, and the macro stores the new pointer before
    // it releases the old object. The caller's reference is the separate one added below.
    Py_XSETREF(Of(self)->feplist, feplist);
    Py_INCREF(feplist);
    return feplist;
}

// Returns -1, the failure value of an attribute setter, so a setter can return this call directly.
int Refuse(PyObject* type, const char* text) {
    SetScriptError(type, text, ScriptSuffix::None);
    return -1;
}

// The module's TimeSignature class (new reference), or null with the lookup's error.
PyObject* TimeSignatureClass() {
    if (ScriptingModule == nullptr) {
        SetScriptError(PyExc_RuntimeError, "The quendal module is not available", ScriptSuffix::Report);
        return nullptr;
    }
    return PyObject_GetAttrString(ScriptingModule, "TimeSignature");
}

// An int attribute of value; false with its error.
bool IntAttribute(PyObject* value, const char* name, long* out) {
    PyObject* attribute = PyObject_GetAttrString(value, name);
    if (attribute == nullptr) return false;
    *out = PyLong_AsLong(attribute);
    Py_DECREF(attribute);
    // -1 is also a legitimate value, so only a pending Python error marks a failure. An attribute
    // that really is -1 passes here and is turned down by the caller's list of accepted values.
    return !(*out == -1 && PyErr_Occurred() != nullptr);
}

// ---- attributes

PyObject* GetFeplist(PyObject* self, void*) {
    PyObject* cached = Of(self)->feplist;
    if (cached != nullptr) {
        // A cached Feplist is handed out only while it still validates; otherwise a new one is
        // made below for the current list.
        if (FeplistValidate(cached, nullptr)) {
            Py_INCREF(cached);
            return cached;
        }
        // The error left by the failed validation must go, because a getter that returns an object
        // with an error pending makes the interpreter raise SystemError.
        PyErr_Clear();
    }
    if (FepListPath[0] != 0) return CacheFeplist(self, FepListPath);
    // No FepList file was read or written yet: the list is the default file's.
    char16_t path[kFolderPathCapacity];
    GetFepListsPath(path, u"FepList.feplist");
    return CacheFeplist(self, path);
}

PyObject* GetCurrentView(PyObject*, void*) {
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&ViewType), "I", 0u);
}

PyObject* GetTk(PyObject*, void*) {
    if (!TkCreateRoot()) return nullptr;
    // A getter gives its caller a reference of its own; without this one, the caller's release
    // would use up the one TkRoot holds.
    Py_INCREF(TkRoot);
    return TkRoot;
}

PyObject* GetTimeSignature(PyObject*, void*) {
    PyObject* type = TimeSignatureClass();
    if (type == nullptr) return nullptr;
    PyObject* value = PyObject_CallFunction(type, "II", static_cast<unsigned int>(DefaultTimeSigTop),
                                            static_cast<unsigned int>(DefaultTimeSigBottom));
    Py_DECREF(type);
    return value;
}

int SetTimeSignature(PyObject*, PyObject* value, void*) {
    // Python calls a setter with a null value for a del statement.
    if (value == nullptr) return Refuse(PyExc_AttributeError, "Korvo's default time_signature cannot be deleted");
    PyObject* type = TimeSignatureClass();
    if (type == nullptr) return -1;
    const int isSignature = PyObject_IsInstance(value, type);
    Py_DECREF(type);
    // PyObject_IsInstance has three results, and -1 means that the check itself raised, so that
    // error is passed on instead of the TypeError below.
    if (isSignature < 0) return -1;
    if (isSignature == 0) {
        return Refuse(PyExc_TypeError, "Korvo's default time_signature must be set to a TimeSignature object");
    }
    long beats = 0;
    long unit = 0;
    // Both numbers are read and checked before either default is stored, so a refused signature
    // leaves the old pair whole.
    if (!IntAttribute(value, "beats", &beats) || !IntAttribute(value, "beat_unit", &unit)) return -1;
    if (beats != 2 && beats != 3 && beats != 4 && beats != 6 && beats != 9) {
        return Refuse(PyExc_TypeError, "'beats' must be 2, 3, 4, 6 or 9");
    }
    if (unit != 2 && unit != 4 && unit != 8) return Refuse(PyExc_TypeError, "'beat_unit' must be 2, 4 or 8");
    // The checks above leave only values that fit in uint8_t.
    DefaultTimeSigTop = static_cast<uint8_t>(beats);
    DefaultTimeSigBottom = static_cast<uint8_t>(unit);
    return 0;
}

PyObject* GetTempo(PyObject*, void*) { return PyFloat_FromDouble(DefaultTempo); }

int SetTempo(PyObject*, PyObject* value, void*) {
    if (value == nullptr) return Refuse(PyExc_AttributeError, "Korvo's default tempo cannot be deleted");
    // Python's bool is a subclass of int, so True is accepted and sets a tempo of 1. A numeric
    // string is refused.
    if (!PyLong_Check(value) && !PyFloat_Check(value)) {
        return Refuse(PyExc_TypeError, "Korvo's default tempo must be set to a number");
    }
    const double number = PyFloat_AsDouble(value);
    // A real -1.0 has no error pending and goes on to be raised to the lowest tempo.
    if (number == -1.0 && PyErr_Occurred() != nullptr) return -1;
    const auto tempo = static_cast<float>(number);
    // Numbers outside the range are clamped, not refused: 0.5 becomes 1 and 1500 becomes 1000. NaN
    // is tested separately because fmax ignores a NaN operand and would give the lowest tempo
    // instead of the highest.
    DefaultTempo = std::isnan(tempo) ? kHighestTempo : std::fmin(std::fmax(tempo, kLowestTempo), kHighestTempo);
    return 0;
}

}  // namespace

PyObject* LoadFeplistMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    char16_t file[kFeplistPathUnits];
    if (!ScriptParseFileArgument(arguments, keywords, file)) return nullptr;
    char16_t name[kSplitPathPartCapacity];
    _wsplitpath(file, nullptr, nullptr, name, nullptr);
    // A path that ends in a slash has no name part and is refused here.
    if (name[0] == 0) {
        SetScriptError(PyExc_RuntimeError, "A valid file name must be specified.", ScriptSuffix::None);
        return nullptr;
    }
    char16_t path[kFolderPathCapacity];
    // Only a leading slash makes the path absolute; other names are resolved by GetFepListsPath.
    if (file[0] == u'/') {
        WideCopy(path, kFolderPathCapacity, file);
    } else {
        GetFepListsPath(path, file);
    }
    if (FileAccess(path, 0) != 0) {
        SetScriptError(PyExc_FileNotFoundError, "Feplist could not be loaded - file does not exist", ScriptSuffix::None);
        return nullptr;
    }
    if (FileExists(path) == 0) {
        SetScriptError(PyExc_FileNotFoundError, "Feplist could not be loaded - file cannot be opened",
                       ScriptSuffix::None);
        return nullptr;
    }
    // The current list is saved before another replaces it. The file checks come first, so a
    // missing file ends the call with the current list neither saved nor exchanged.
    FepListSave(nullptr, true);
    // Success is judged afterwards by FepListPath, which must then equal the path requested here.
    OpenFepList(path);
    // A Fep that refuses to close, or a file that cannot be read, leaves another list current.
    if (WideCompare(FepListPath, path) != 0) {
        SetScriptError(PyExc_RuntimeError, "Feplist could not be loaded", ScriptSuffix::None);
        return nullptr;
    }
    return CacheFeplist(self, file);
}

PyObject* NewFeplistMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    char16_t path[kFeplistPathUnits];
    if (!ScriptParseFileArgument(arguments, keywords, path)) return nullptr;
    // The save precedes the attempt to create, so the current list has been through it even when
    // the new name is then refused.
    FepListSave(nullptr, true);
    // An absolute path whose file exists is refused, the FepList left as it was: that file may be
    // another FepList or document, and a Feplist stale from the start would hide the failure.
    if (!FepListCreateNamed(path)) {
        SetScriptError(PyExc_FileExistsError, "Feplist could not be created - file already exists", ScriptSuffix::None);
        return nullptr;
    }
    return CacheFeplist(self, path);
}

// An entry with a null setter is read-only, and assigning to it from a script raises
// AttributeError; only time_signature and tempo can be set. Python finds the end of the table by
// the entry with a null name, so new attributes go before it.
PyGetSetDef QuendalAttributes[] = {
    {"feplist", GetFeplist, nullptr, ":rtype: quendal.Feplist", nullptr},
    {"current_view", GetCurrentView, nullptr, ":rtype: quendal.View", nullptr},
    {"tk", GetTk, nullptr, ":rtype: tkinter.Tk", nullptr},
    {"time_signature", GetTimeSignature, SetTimeSignature, ":rtype: quendal.TimeSignature", nullptr},
    {"tempo", GetTempo, SetTempo, ":rtype: float", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
