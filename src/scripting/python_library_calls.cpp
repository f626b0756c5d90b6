// The helper calls of the scripting side's library (see python_library_calls.h). Relies on the Python
// C API, scripting/host/python_host.h for the module and the interpreter lock, and
// scripting/host/script_error_report.h for failures.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/python_library_calls.h"

#include <filesystem>
#include <string>

#include "engine/fepper/fepper_separation_state.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_error_report.h"

namespace {

constexpr uint32_t kPathUnits = 1024;

// Null becomes an empty string, because the "s" format would turn a null pointer into None and the
// helpers would then receive None in place of a text.
std::string Utf8(const char16_t* text) { return text != nullptr ? WideToUtf8(text) : std::string(); }

std::string AppFile(const char16_t* name) {
    char16_t path[kPathUnits];
    GetAppFolderPath(path, name);
    return Utf8(path);
}

std::string SharedFile(const char16_t* name) {
    char16_t path[kPathUnits];
    GetSharedFolderPath(path, name);
    return Utf8(path);
}

// Holds the interpreter lock for one call; reports and clears a failure of the call.
class HelperCall {
public:
    // Construct it only after ScriptingModule has been checked, as every caller here does, so that
    // the lock is not asked for without a module.
    HelperCall() : gil_(ScriptGILEnsure()) {}
    // The result is dropped while the lock is still held, since freeing a Python object needs it.
    // The pointer Take returned is therefore valid only until this object goes out of scope.
    ~HelperCall() {
        Py_XDECREF(result_);
        ScriptGILRelease(gil_);
    }
    // A copy would drop the same result and release the same lock a second time.
    HelperCall(const HelperCall&) = delete;
    HelperCall& operator=(const HelperCall&) = delete;

    // Takes the call's result (a new reference); a null result is reported unless silent.
    PyObject* Take(PyObject* result, bool silent = false) {
        // An earlier result is not dropped here, so each HelperCall takes one result; a second
        // Take would leak the first.
        result_ = result;
        if (result == nullptr) {
            if (silent) {
                PyErr_Clear();
            } else {
                ReportScriptError(nullptr, nullptr);
            }
        }
        return result;
    }

private:
    int32_t gil_;
    PyObject* result_ = nullptr;
};

}  // namespace

// Null arguments are passed as None. The call takes its own reference to the list, so the caller
// still owns the one it came with.
int32_t StartPreSeparation(int32_t a, int32_t b, PyObject* arguments) {
    if (ScriptingModule == nullptr) return 0;
    HelperCall call;
    const std::string app = AppFile(u"");
    const std::string numba = SharedFile(u"numba");
    const std::string log = SharedFile(u"preseparation.log");
    PyObject* result = call.Take(PyObject_CallMethod(ScriptingModule, "_separate_start", "iiOsss", a, b,
                                                     arguments != nullptr ? arguments : Py_None, app.c_str(),
                                                     numba.c_str(), log.c_str()));
    if (result == nullptr) return 0;
    const long value = PyLong_AsLong(result);
    // PyLong_AsLong returns -1 both for a failure and for a genuine -1, so only the pending
    // exception tells them apart. A result that is not a number ends as 0 without a report.
    if (PyErr_Occurred() != nullptr) {
        PyErr_Clear();
        return 0;
    }
    return static_cast<int32_t>(value);
}

bool PyListAppendWide(PyObject* list, const std::u16string& text) {
    const std::string utf8 = WideToUtf8(text.c_str());
    PyObject* item = PyUnicode_FromStringAndSize(utf8.data(), static_cast<Py_ssize_t>(utf8.size()));
    if (item == nullptr) {
        PyErr_Clear();
        return false;
    }
    const bool appended = PyList_Append(list, item) == 0;
    // PyList_Append takes its own reference, so this one is dropped whether or not the append
    // succeeded.
    Py_DECREF(item);
    if (!appended) PyErr_Clear();
    return appended;
}

int32_t StartPreSeparationWith(const std::vector<std::u16string>& arguments) {
    if (ScriptingModule == nullptr) return 0;
    // A null list marks failure and also ends the loop: if the third of five texts fails, Py_CLEAR
    // frees the list with its two items, the last two texts are not tried and 0 is returned.
    PyObject* list = nullptr;
    {
        HelperCall call;
        list = PyList_New(0);
        for (size_t i = 0; list != nullptr && i < arguments.size(); ++i) {
            if (!PyListAppendWide(list, arguments[i])) Py_CLEAR(list);
        }
        if (list == nullptr) {
            PyErr_Clear();
            return 0;
        }
    }
    const int32_t job = StartPreSeparation(0, 1, list);
    // The block above gave the lock back before StartPreSeparation took it for itself, so it is
    // taken again here; dropping the last reference frees the list and its strings.
    const int32_t gil = ScriptGILEnsure();
    Py_DECREF(list);
    ScriptGILRelease(gil);
    return job;
}

void CancelSeparation() {
    // The separation's progress path reads the flag; it is raised even when the helper cannot be called.
    FepperSeparationCancelled.store(true);
    if (ScriptingModule == nullptr) return;
    HelperCall call;
    call.Take(PyObject_CallMethod(ScriptingModule, "_cancel_separation", nullptr));
}

void SaveStemContainer(const char16_t* const mediaPaths[5], const char16_t* const names[4],
                       const char16_t* const colours[4], const char16_t* output) {
    if (ScriptingModule == nullptr) return;
    const std::string json = SharedFile(u"FepWaves/__stemfiles__/stems.json");
    {
        // The format's 16 strings reach the helper as six arguments: a text, tuples of five, four
        // and four, then two texts. The temporary strings live until the end of the full
        // expression, so their pointers hold for the whole call.
        HelperCall call;
        call.Take(PyObject_CallMethod(
            ScriptingModule, "_save_stems", "s(sssss)(ssss)(ssss)ss", AppFile(u"MP4Box").c_str(),
            Utf8(mediaPaths[0]).c_str(), Utf8(mediaPaths[1]).c_str(), Utf8(mediaPaths[2]).c_str(),
            Utf8(mediaPaths[3]).c_str(), Utf8(mediaPaths[4]).c_str(), Utf8(names[0]).c_str(), Utf8(names[1]).c_str(),
            Utf8(names[2]).c_str(), Utf8(names[3]).c_str(), Utf8(colours[0]).c_str(), Utf8(colours[1]).c_str(),
            Utf8(colours[2]).c_str(), Utf8(colours[3]).c_str(), json.c_str(), Utf8(output).c_str()));
    }
    std::error_code error;
    // This runs after the lock is released, so Python threads do not wait for the disk, and also
    // after a failed call. With the error code a missing file raises no exception.
    std::filesystem::remove(json, error);
}

bool ConvertSampleRate(const char16_t* source, const char16_t* destination, const char16_t* codec,
                       uint32_t sampleRate, const char16_t* options, bool flag) {
    if (ScriptingModule == nullptr) return false;
    HelperCall call;
    // Any returned object counts as success, even None or False; only a raised exception gives
    // null. "I" matches the unsigned rate, and the flag goes over as a real Python bool.
    return call.Take(PyObject_CallMethod(ScriptingModule, "_convert_sample_rate", "ssssIsO",
                                         AppFile(u"ffmpeg").c_str(), Utf8(source).c_str(), Utf8(destination).c_str(),
                                         Utf8(codec).c_str(), sampleRate, Utf8(options).c_str(),
                                         flag ? Py_True : Py_False)) != nullptr;
}

bool ConvertMp3ToWave(const char16_t* source, const char16_t* destination) {
    if (ScriptingModule == nullptr) return false;
    HelperCall call;
    return call.Take(PyObject_CallMethod(ScriptingModule, "_convert_mp3_to_wave", "sss", AppFile(u"ffmpeg").c_str(),
                                         Utf8(source).c_str(), Utf8(destination).c_str())) != nullptr;
}

void ResetVstCallback() {
    if (ScriptingModule == nullptr) return;
    HelperCall call;
    call.Take(PyObject_CallMethod(ScriptingModule, "_reset_vst_callback", nullptr));
}

bool MpsAvailable() {
    if (ScriptingModule == nullptr) return false;
    HelperCall call;
    PyObject* result = call.Take(PyObject_CallMethod(ScriptingModule, "_mps_available", nullptr));
    if (result == nullptr) return false;
    // PyObject_IsTrue gives 1, 0 or -1; -1 means the test itself raised, which is cleared here and
    // counts as false.
    const int truth = PyObject_IsTrue(result);
    if (truth < 0) PyErr_Clear();
    return truth > 0;
}

bool WindowHasFocus(PyObject* window) {
    if (ScriptingModule == nullptr || window == nullptr) return false;
    HelperCall call;
    // The parentheses in "(O)" keep the window a single argument; with a bare "O", a tuple would
    // be spread out as the argument list.
    PyObject* result =
        call.Take(PyObject_CallMethod(ScriptingModule, "_window_has_focus", "(O)", window), true);
    if (result == nullptr) return false;
    const int truth = PyObject_IsTrue(result);
    if (truth < 0) PyErr_Clear();
    return truth > 0;
}
