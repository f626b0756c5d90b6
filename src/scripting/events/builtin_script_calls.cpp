// Calls into the built-in panels and into scripts' callbacks (see builtin_script_calls.h). Relies on the
// script contexts (command_contexts.h), the scripting object (python_host.h), the call-error check
// (bound_function_calls.h) and the platform timers. Main thread.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/events/builtin_script_calls.h"

#include "editor/view/view_furniture_hover.h"
#include "document/progress_overlay.h"
#include "platform/clocks.h"
#include "platform/wide_format.h"
#include "platform/timers.h"
#include "scripting/events/bound_function_calls.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/script_references.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"

uint32_t HarmonicEditorLastRefresh = 0;
uint32_t HarmonicEditorTimerId = 0;

namespace {

// Inside a call of the running script named name: method() of the scripting object's attribute
// (errors cleared). False when the script does not run or the attribute is missing.
bool CallPanelMethod(const char16_t* name, const char* attribute, const char* method) {
    QDFepScript* script = FindFepScriptByName(name);
    if (script == nullptr || script->state != kFepScriptRunning || ScriptingObject == nullptr) return false;
    const int32_t gil = EnterScriptContext(script, nullptr, true);
    PyObject* panel = PyObject_GetAttrString(ScriptingObject, attribute);
    if (panel != nullptr) {
        PyObject* result = PyObject_CallMethod(panel, method, nullptr);
        Py_XDECREF(result);
    }
    const bool existed = panel != nullptr;
    Py_XDECREF(panel);
    if (PyErr_Occurred() != nullptr) PyErr_Clear();
    LeaveScriptContext(script, gil, true, false, false, true);
    return existed;
}

void HarmonicEditorTimerFired(LoopTimer* /*timer*/, void* /*userData*/) {
    KillTimer(0, kHarmonicEditorTimerId);
    HarmonicEditorTimerId = 0;
    HarmonicEditorRefresh();
}

}  // namespace

bool SoundPaletteValidateSelection() { return CallPanelMethod(u"Sound Palette", "sound_palette", "validate_selection"); }

bool HarmonicEditorRefresh() { return HarmonicEditorRefreshAt(GetTickCount()); }

bool HarmonicEditorRefreshAt(uint32_t nowTicks) {
    const QDFepScript* script = FindFepScriptByName(u"Harmonic Editor");
    if (script == nullptr || script->state != kFepScriptRunning) return false;
    const int32_t wait = static_cast<int32_t>(HarmonicEditorLastRefresh + kHarmonicEditorRefreshMs - nowTicks);
    if (wait >= 1) {
        if (HarmonicEditorTimerId == 0) {
            HarmonicEditorTimerId = SetTimer(0, kHarmonicEditorTimerId, static_cast<uint32_t>(wait), HarmonicEditorTimerFired);
        }
        return true;
    }
    const bool existed = CallPanelMethod(u"Harmonic Editor", "harmonic_editor", "refresh");
    HarmonicEditorLastRefresh = nowTicks;
    return existed;
}

void CallScriptPanelItem(uint32_t scriptId, PyObject* callable, uint32_t itemIndex) {
    QDFepScript* script = FindFepScriptById(static_cast<int32_t>(scriptId));
    if (script == nullptr || callable == nullptr) return;
    // The pointer still stands over the FepScript strip after the call, whatever the script did.
    const uint8_t overStrip = ViewHover.scriptStrip;
    const int32_t gil = EnterScriptContext(script, nullptr, true);
    PyObject* result = PyObject_CallFunction(callable, "I", itemIndex);
    Py_XDECREF(result);
    CheckBindingCallError(callable);
    LeaveScriptContext(script, gil, true, false, false, true);
    ViewHover.scriptStrip = overStrip;
}
