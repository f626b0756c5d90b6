// References the interpreter holds for the document model (see script_references.h). Relies on the
// Python C API. Main thread.
#include <Python.h>

#include "scripting/script_references.h"

#include <map>

namespace {

// The handlers kept for waiting Feps, by token.
std::map<uint32_t, void*> KeptFepHandlers;
uint32_t LastFepHandlerToken = 0;

}  // namespace

bool ScriptInterpreterRunning() { return Py_IsInitialized() != 0; }

void ScriptRetainReference(void* object) {
    if (object == nullptr || !Py_IsInitialized()) return;
    const PyGILState_STATE state = PyGILState_Ensure();
    Py_INCREF(static_cast<PyObject*>(object));
    PyGILState_Release(state);
}

void ScriptReleaseReference(void* object) {
    if (object == nullptr || !Py_IsInitialized()) return;
    const PyGILState_STATE state = PyGILState_Ensure();
    Py_DECREF(static_cast<PyObject*>(object));
    PyGILState_Release(state);
}

uint32_t ScriptKeepFepHandler(void* handler) {
    if (handler == nullptr) return 0;
    do {
        ++LastFepHandlerToken;
    } while (LastFepHandlerToken == 0 || KeptFepHandlers.count(LastFepHandlerToken) != 0);
    ScriptRetainReference(handler);
    KeptFepHandlers[LastFepHandlerToken] = handler;
    return LastFepHandlerToken;
}

void* ScriptTakeFepHandler(uint32_t token) {
    const auto kept = KeptFepHandlers.find(token);
    if (kept == KeptFepHandlers.end()) return nullptr;
    void* handler = kept->second;
    KeptFepHandlers.erase(kept);
    return handler;
}
