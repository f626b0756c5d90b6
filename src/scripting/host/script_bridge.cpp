// The bridge to the Python side (see script_bridge.h). The thread table of the string slots is guarded
// by a mutex of its own (created on first use, never held while anything else is taken); each slot's
// buffer belongs to one thread. Relies on the Python C API and scripting/host/python_host.h.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/host/script_bridge.h"

#include <pthread.h>

#include <cstring>
#include <string>

#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/mutex.h"
#include "platform/system_string.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_error_report.h"

namespace {

constexpr uint32_t kPathUnits = 1024;

// One thread's pair of conversion buffers. An entry stays in the table when its thread ends, and a
// later thread with the same pthread_t value finds it again.
struct StringSlotThread {
    pthread_t thread;
    std::u16string slots[2];
};

MutexHandle stringSlotMutex = nullptr;
StringSlotThread stringSlotThreads[kStringSlotThreads];
uint32_t stringSlotThreadCount = 0;

// Counts failures in a row: a good answer or ResetFepScriptAutoCompletions sets it back to 0, and
// at 2 requests stop before they reach Python.
uint32_t completionFailures = 0;
// Copies of the last good answer. The caller gets pointers into these strings, so they stay
// readable after the Python result is released.
std::string completionList;
std::string completionNames;

std::u16string currentFolder;
std::u16string currentName;

// The calling thread's entry; a thread beyond the table takes over the last one.
StringSlotThread& SlotsOfThisThread() {
    const pthread_t self = pthread_self();
    // The search and the append happen under one lock, so two new threads cannot claim the same
    // free entry.
    MutexGuard guard(&stringSlotMutex);
    for (uint32_t index = 0; index < stringSlotThreadCount; ++index) {
        if (pthread_equal(stringSlotThreads[index].thread, self) != 0) return stringSlotThreads[index];
    }
    if (stringSlotThreadCount < kStringSlotThreads) {
        stringSlotThreads[stringSlotThreadCount].thread = self;
        return stringSlotThreads[stringSlotThreadCount++];
    }
    stringSlotThreads[kStringSlotThreads - 1].thread = self;
    return stringSlotThreads[kStringSlotThreads - 1];
}

}  // namespace

const char16_t* PyStrToUtf16(PyObject* object, int32_t slot) {
    std::u16string& buffer = SlotsOfThisThread().slots[slot == 1 ? 1 : 0];
    // Emptied ahead of the checks, so each early return below hands out an empty string and not
    // the text of an earlier conversion.
    buffer = std::u16string();
    if (object == nullptr || !PyUnicode_Check(object)) return buffer.c_str();
    PyObject* encoded = PyUnicode_AsUTF16String(object);
    if (encoded == nullptr) {
        PyErr_Clear();
        return buffer.c_str();
    }
    const char* bytes = PyBytes_AsString(encoded);
    const Py_ssize_t size = PyBytes_Size(encoded);
    // The encoded text starts with a byte-order mark.
    for (Py_ssize_t offset = 2; offset + 1 < size; offset += 2) {
        // The encoder writes units in the machine's byte order, so they are copied as they stand.
        // "ab" encodes to 6 bytes: the loop reads at offsets 2 and 4 and stops at 6. A character
        // above U+FFFF arrives as two units.
        char16_t unit = 0;
        std::memcpy(&unit, bytes + offset, sizeof(unit));
        buffer.push_back(unit);
    }
    Py_DECREF(encoded);
    return buffer.c_str();
}

const char* FepScriptAutoCompletions(const char* text, uint32_t line, uint32_t column, int32_t* replaceLength,
                                     const char** itemNames) {
    if (completionFailures >= 2 || ScriptingModule == nullptr) return nullptr;
    const int32_t gil = ScriptGILEnsure();
    PyObject* result = PyObject_CallMethod(ScriptingModule, "_autocompletions", "OsII",
                                           JediEnvironment != nullptr ? JediEnvironment : Py_None, text, line, column);
    const char* list = nullptr;
    const char* names = nullptr;
    int replace = 0;
    // The tuple test comes first because PyArg_ParseTuple demands a tuple. Its "s" format refuses
    // text with a zero inside, so the names arrive joined by byte 1. The pointers it yields belong
    // to the tuple's strings.
    const bool parsed = result != nullptr && PyTuple_Check(result) && PyArg_ParseTuple(result, "iss", &replace, &list, &names);
    if (parsed) {
        completionFailures = 0;
        completionList = list;
        completionNames = names;
        for (char& byte : completionNames) {
            if (byte == '\x01') byte = 0;
        }
        // Together with the zero that c_str() supplies this makes the double end: ab, 1, cd
        // becomes ab, 0, cd, 0, 0.
        completionNames.push_back(0);
        if (replaceLength != nullptr) *replaceLength = replace;
        if (itemNames != nullptr) *itemNames = completionNames.c_str();
    } else {
        ++completionFailures;
        PyErr_Clear();
        // Only the second failure is reported, since later requests return at the top. The message
        // is raised as a Python exception because ReportScriptError does nothing unless one is
        // pending.
        if (completionFailures == 2) {
            const std::u16string message =
                std::u16string(u"The auto-complete feature is experiencing difficulties and needs to be switched off "
                               u"(restart Quendal to re-enable).\n\nTo help us fix the problem, please email a copy of "
                               u"the FepScript to ") +
                kSupportEmailAddress + u" detailing what you were typing at the time this error occurred.";
            PyErr_SetString(PyExc_RuntimeError, WideToUtf8(message.c_str()).c_str());
            ReportScriptError(nullptr, nullptr);
        }
    }
    Py_XDECREF(result);
    ScriptGILRelease(gil);
    return parsed ? completionList.c_str() : nullptr;
}

void ResetFepScriptAutoCompletions() { completionFailures = 0; }

const char16_t* CurrentFepScriptFolder() {
    currentFolder.clear();
    if (ScriptContextState == kContextNativeCommand) {
        const QDFepScript* script = FindFepScriptById(LastContextScriptId);
        if (script != nullptr) {
            char16_t folder[kPathUnits];
            GetFepScriptsPath(folder, script->name);
            currentFolder = folder;
        }
        return currentFolder.c_str();
    }
    if (ScriptingModule == nullptr) return currentFolder.c_str();
    const int32_t gil = ScriptGILEnsure();
    PyObject* result = PyObject_CallMethod(ScriptingModule, "_fepscript_folder", nullptr);
    if (result == nullptr) {
        PyErr_Clear();
    } else {
        // Copied at once, because the slot's text lasts only until this thread converts into slot
        // 0 again.
        currentFolder = PyStrToUtf16(result, 0);
        Py_DECREF(result);
    }
    ScriptGILRelease(gil);
    return currentFolder.c_str();
}

const char16_t* CurrentFepScriptName() {
    const std::u16string folder = CurrentFepScriptFolder();
    // "/a/Scripts/Tool" gives "Tool"; a text without a slash is taken whole, so an empty folder
    // gives an empty name.
    const size_t slash = folder.rfind(u'/');
    currentName = slash == std::u16string::npos ? folder : folder.substr(slash + 1);
    return currentName.c_str();
}
