// quendal.View, a FepScript's handle on the one editing view (view id 0): its record slots, validation,
// control of the view, event binding, edit mode, pointer, spotlight, time and pitch snapping, the current
// Fep and the display settings it writes into editor/view/view_settings.h. Relies on the scripting host
// (control, bindings, the calling script), the editor's mode, cursor, snapping and time range, the scale
// of the current track and the FepList. Main thread, interpreter lock held.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/feps/fep_view_hooks.h"
#include "document/selection/selection_view_state.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "gui/toolkit/guide_view_flags.h"
#include "editor/mouse_cursor.h"
#include "editor/script_time_snap.h"
#include "editor/view/view_furniture_hover.h"
#include "editor/view/view_options.h"
#include "editor/view/view_settings.h"
#include "gui/menu_bar_model.h"
#include "scripting/host/vexmoor_tool_menu.h"
#include "document/timing/musical_scales.h"
#include "notation/scale_segments.h"
#include "platform/editor_setting_values.h"
#include "platform/gui_activity.h"
#include "platform/key_state.h"
#include "script_api/quendal_singleton.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_type_slots.h"
#include "script_api/script_validators.h"
#include "scripting/events/event_bindings.h"
#include "scripting/events/script_control.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "sounds/sounds_panel.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"

// Zeroed here and filled by FillViewType. It stands outside the unnamed namespace so that other
// sources can refer to it, and it is declared this early because the type checks below need its
// address.
PyTypeObject ViewType{};

namespace {

// Short name for the suffix used where an error points to an inconsistent state rather than a
// wrong argument from the script.
constexpr ScriptSuffix kReport = ScriptSuffix::Report;

// The layer id that asks the scale for any layer.
constexpr uint16_t kAnyLayer = 65534;

// Run first by every method and attribute. The number in the text tells the cases apart: (1) not a
// View at all, (2) a View that was created but never initialised, (3) an id other than 0, the one
// view there is.
bool ViewValidate(PyObject* object) {
    if (object == nullptr || !PyObject_TypeCheck(object, &ViewType)) {
        return SetScriptError(PyExc_RuntimeError, "View not found (1)", kReport);
    }
    const uint32_t id = reinterpret_cast<ViewObject*>(object)->scriptId;
    if (id == static_cast<uint32_t>(kScriptNoneIndex)) {
        return SetScriptError(PyExc_RuntimeError, "View not found (2)", kReport);
    }
    if (id != 0) return SetScriptError(PyExc_RuntimeError, "View not found (3)", kReport);
    return true;
}

// Whether the calling script holds control of the view.
bool CallerHasControl() { return ScriptControlId != -1 && ScriptControlId == CurrentFepScriptId(); }

// Gives the caller its own reference to the View, which is what lets take_control, end_control and
// spotlight be chained.
PyObject* Self(PyObject* self) {
    Py_INCREF(self);
    return self;
}

void ChooseCursor() {
    UpdateMouseCursor();
}

bool OptionHeld() { return (GetModifierKeyMask() & kModifierOption) != 0; }

// The module attribute name (new reference), or null with the lookup's error.
PyObject* ModuleAttribute(const char* name) {
    // Names are looked up in the Python module at the time of the call, so scripts get classes and
    // functions defined there. The null test gives a clear error where PyObject_GetAttrString
    // would read through a null module.
    if (ScriptingModule == nullptr) {
        PyErr_SetString(PyExc_RuntimeError, "quendal module not available");
        return nullptr;
    }
    return PyObject_GetAttrString(ScriptingModule, name);
}

// Whether the script is the Vexmoor script; none is not.
bool IsVexmoorScript(const QDFepScript* script) { return script != nullptr && ::IsVexmoorScript(*script); }

// Whether the calling script is the Vexmoor script.
bool CallerIsVexmoor() { return IsVexmoorScript(CurrentFepScript()); }

// Selects the Vexmoor script's tool for the mode in its toolbar menu; true when it did. The mode's tool
// code (1 -> 1, 2 -> 3, 3 -> 4, 4 -> 2, else 0) is looked for, as the command 10000 + code, among the
// items after the first of the first installed Vexmoor script with toolbar items; the item found
// becomes the selected one of its menu.
bool SelectVexmoorTool(uint32_t mode) {
    // Indexed by mode, with modes of 5 and above falling back to code 0. Mode 2 gives code 3, so
    // the item looked for carries kToolbarCommandBase + 3.
    static const uint32_t kToolCodes[] = {0, 1, 3, 4, 2};
    const uint32_t code = mode < 5 ? kToolCodes[mode] : 0;
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (!IsVexmoorScript(script) || script->toolbarItemCount == 0) continue;
        // Caps the stored count at the size of the array, so a larger count cannot take the loop
        // past its end. Item 0 is never compared.
        const uint32_t count = std::min<uint32_t>(script->toolbarItemCount, static_cast<uint32_t>(script->toolbarItems.size()));
        for (uint32_t item = 1; item < count; ++item) {
            if (script->toolbarItems[item].commandId != kToolbarCommandBase + code) continue;
            // The menu's current item and the script's own index are set together; changing one
            // alone would leave the menu and the script disagreeing about the tool.
            SetScriptMenuCurrentItem(script, item);
            script->toolbarSelectedIndex = static_cast<int32_t>(item);
            return true;
        }
        // The first Vexmoor script with toolbar items settles the search. If it lacks the command,
        // later scripts are not tried and the caller sets the mode itself.
        return false;
    }
    return false;
}

// ---- record slots

PyObject* CreateView(PyTypeObject* type, PyObject*, PyObject*) {
    auto* self = reinterpret_cast<ViewObject*>(type->tp_alloc(type, 0));
    if (self == nullptr) {
        SetAllocationError("View");
        return nullptr;
    }
    // tp_alloc returns zeroed memory, and 0 is the id of the real view. Without this line, an
    // object made by __new__ alone would pass ViewValidate and InitView would take it for already
    // initialised.
    self->scriptId = static_cast<uint32_t>(kScriptNoneIndex);
    return reinterpret_cast<PyObject*>(self);
}

int InitView(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<ViewObject*>(object);
    // Any id other than the none value means __init__ has run before. The id is stored before it
    // is validated, so an object refused for an id such as 5 cannot be initialised again and keeps
    // failing with (3).
    if (self->scriptId != static_cast<uint32_t>(kScriptNoneIndex)) return RefuseSecondInit("View");
    unsigned int viewId = 0;
    // An empty name makes the argument positional only: View(0) is accepted, a keyword is not.
    static const char* names[] = {"", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "I", const_cast<char**>(names), &viewId)) return -1;
    self->scriptId = viewId;
    return ViewValidate(object) ? 0 : -1;
}

// A View holds just a number and no references to other objects, so only its memory has to be
// released.
void ReleaseView(PyObject* object) { Py_TYPE(object)->tp_free(object); }

// Returning NotImplemented for orderings and other types lets Python try the other operand and
// then its default, so a View compared with None is unequal instead of an error. Two separate View
// objects with the same id are equal.
PyObject* CompareView(PyObject* left, PyObject* right, int operation) {
    if ((operation != Py_EQ && operation != Py_NE) || !PyObject_TypeCheck(right, &ViewType)) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    const bool equal = reinterpret_cast<ViewObject*>(left)->scriptId == reinterpret_cast<ViewObject*>(right)->scriptId;
    return PyBool_FromLong(operation == Py_EQ ? equal : !equal);
}

// ---- methods

PyObject* TakeControl(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!ViewValidate(self)) return nullptr;
    PyObject* pointer = nullptr;
    static const char* names[] = {"pointer", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|O", const_cast<char**>(names), &pointer)) return nullptr;
    // A script that already has control keeps the pointer it chose through set_pointer. Otherwise
    // the pointer goes back to the first row before control is taken, so the last holder's shape
    // is not inherited.
    if (!CallerHasControl()) {
        ScriptPointer = kScriptCursorRows[0];
        TakeScriptControl();
    }
    ScriptRefreshPending = 1;
    return Self(self);
}

PyObject* EndControl(PyObject* self, PyObject*) {
    if (!ViewValidate(self)) return nullptr;
    // Blocks re-entry: if ending control leads back into end_control, the inner call skips this
    // block and only asks for a refresh. The flag is static because the nested call may come
    // through another View object.
    static bool ending = false;
    if (!ending && CallerHasControl()) {
        ending = true;
        // Control is ended first and the tool menu synchronised afterwards, so the menu is brought
        // in line with the state after the release.
        EndScriptControl(false, -1);
        SyncVexmoorToolMenu();
        ending = false;
    }
    ScriptRefreshPending = 1;
    return Self(self);
}

PyObject* Spotlight(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!ViewValidate(self)) return nullptr;
    // Arguments left out keep kScriptNotGiven or null, and their fields in ViewSpotlight stay
    // unchanged, so successive calls build on each other. The "$" in the format makes all of them
    // keyword only.
    double duration = kScriptNotGiven;
    double fadeIn = kScriptNotGiven;
    double fadeOut = kScriptNotGiven;
    double volume = kScriptNotGiven;
    PyObject* selectedOnly = nullptr;
    const char* noteType = nullptr;
    PyObject* sourceNote = nullptr;
    double sourceTime = kScriptNotGiven;
    static const char* names[] = {"duration",    "fade_in",   "fade_out",    "volume",     "selected_only",
                                  "note_type",   "source_note", "source_time", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|$ddddOsOd", const_cast<char**>(names), &duration, &fadeIn,
                                     &fadeOut, &volume, &selectedOnly, &noteType, &sourceNote, &sourceTime)) {
        return nullptr;
    }
    if (noteType != nullptr) {
        // The text is turned into the number that ViewSpotlight stores: harmonic 0, percussion 1,
        // all 2. An unknown text raises before any field has been written.
        uint32_t kind = 0;
        if (std::strcmp(noteType, "harmonic") == 0) {
            kind = 0;
        } else if (std::strcmp(noteType, "percussion") == 0) {
            kind = 1;
        } else if (std::strcmp(noteType, "all") == 0) {
            kind = 2;
        } else {
            PyErr_SetString(PyExc_RuntimeError, "note_type must be either \"harmonic\", \"percussion\" or \"all\"");
            return nullptr;
        }
        ViewSpotlight.noteType = kind;
    }
    if (duration != kScriptNotGiven) ViewSpotlight.duration = static_cast<float>(duration);
    if (fadeIn != kScriptNotGiven) ViewSpotlight.fadeIn = static_cast<float>(fadeIn);
    if (fadeOut != kScriptNotGiven) ViewSpotlight.fadeOut = static_cast<float>(fadeOut);
    if (volume != kScriptNotGiven) {
        // Decibels become a linear gain, then half of it, capped at 1. 0 dB is gain 1 and gives a
        // brightness of 0.5; a gain of 2, about +6 dB, reaches the cap, and louder values change
        // nothing more.
        ViewSpotlight.brightness = std::min(DecibelsToGain(static_cast<float>(volume)) * 0.5f, 1.0f);
    }
    if (selectedOnly != nullptr) {
        // Any object is accepted for its truth value; its own __bool__ may raise, which shows as
        // -1 and is passed on to the script.
        const int truth = PyObject_IsTrue(selectedOnly);
        if (truth < 0) return nullptr;
        ViewSpotlight.selectedOnly = static_cast<uint8_t>(truth);
    }
    if (sourceNote != nullptr) {
        // None and a missing argument differ: None clears the source by storing id 0, while
        // leaving source_note out keeps the earlier one.
        if (sourceNote == Py_None) {
            ViewSpotlight.sourceBodyId = 0;
        } else if (PyObject_TypeCheck(sourceNote, &NoteType)) {
            if (!NoteValidate(sourceNote, nullptr)) return nullptr;
            // Only the id of the note's body is stored, so the spotlight keeps no reference to the
            // Python Note. NoteValidate has to come first, since the body is dereferenced here.
            ViewSpotlight.sourceBodyId = ScriptNoteBody(reinterpret_cast<NoteObject*>(sourceNote))->id;
        } else {
            PyErr_SetString(PyExc_TypeError, "'source_note' must be a Note or None");
            return nullptr;
        }
    }
    if (sourceTime != kScriptNotGiven) ViewSpotlight.sourceTime = static_cast<float>(sourceTime);
    RecordGuiActivity(0);
    return Self(self);
}

// The texts of ViewBindEvent's results; null for success.
PyObject* BindFailure(uint32_t result) {
    // The result is null in every case, so callers test for kBindDone first. Returning this null
    // to Python for a success would be an error in itself, as no exception is set.
    switch (result) {
    case kBindDone: return nullptr;
    case kBindNoScript: SetScriptError(PyExc_RuntimeError, "FepScript not found", kReport); break;
    case kBindNotRecognised: PyErr_SetString(PyExc_RuntimeError, "Event type not recognized"); break;
    case kBindAllWithFunction: PyErr_SetString(PyExc_RuntimeError, "<All> event can only be used with unbind()"); break;
    case kBindNothingRemoved: PyErr_SetString(PyExc_RuntimeError, "Bind id not recognized for event type"); break;
    default: SetScriptError(PyExc_RuntimeError, "Could not bind", kReport); break;
    }
    return nullptr;
}

PyObject* Bind(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!ViewValidate(self)) return nullptr;
    const char* sequence = nullptr;
    PyObject* function = nullptr;
    PyObject* add = nullptr;
    static const char* names[] = {"sequence", "func", "add", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|sOO", const_cast<char**>(names), &sequence, &function,
                                     &add)) {
        return nullptr;
    }
    // Without a sequence there is nothing to bind, so the call ends quietly with None, whatever
    // function was passed.
    if (sequence == nullptr) Py_RETURN_NONE;
    // None is treated like a missing function. Both reach ViewBindEvent as null, the same value
    // Unbind passes, and skip the callable test.
    if (function == Py_None) function = nullptr;
    if (function != nullptr && PyCallable_Check(function) == 0) {
        PyErr_SetString(PyExc_TypeError, "It is necessary to bind to a valid function");
        return nullptr;
    }
    // Only the exact text "+" asks for adding to the existing bindings. Any other value, True
    // included, raises nothing and counts as not adding.
    const bool adding = add != nullptr && PyUnicode_Check(add) && PyUnicode_CompareWithASCIIString(add, "+") == 0;
    uint32_t id = 0;
    const uint32_t result = ViewBindEvent(self, sequence, function, adding, &id);
    if (result != kBindDone) return BindFailure(result);
    // The id identifies this binding; a script keeps it to pass as funcid to unbind.
    return PyLong_FromUnsignedLong(id);
}

PyObject* Unbind(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!ViewValidate(self)) return nullptr;
    const char* sequence = nullptr;
    unsigned int funcid = 0;
    static const char* names[] = {"sequence", "funcid", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "s|I", const_cast<char**>(names), &sequence, &funcid)) {
        return nullptr;
    }
    // Whether the caller has control is noted before ViewBindEvent runs, because removing all
    // bindings may change the answer. The menu is synchronised only for "<All>" and only if
    // control was held before.
    const bool all = std::strcmp(sequence, "<All>") == 0;
    const bool hadControl = CallerHasControl();
    // The same variable that receives the new id in Bind here carries the id to remove; it is 0
    // when the script gives no funcid.
    uint32_t id = funcid;
    const uint32_t result = ViewBindEvent(self, sequence, nullptr, false, &id);
    if (result != kBindDone) return BindFailure(result);
    if (all && hadControl) SyncVexmoorToolMenu();
    Py_RETURN_NONE;
}

PyObject* SetEditModeMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!ViewValidate(self)) return nullptr;
    unsigned int mode = 0;
    static const char* names[] = {"mode", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "I", const_cast<char**>(names), &mode)) return nullptr;
    // Keeps the index inside the six entries of kEditModes. The "I" format does no overflow check,
    // so -1 arrives as 4294967295 and is refused here too.
    if (mode > 5) {
        PyErr_SetString(PyExc_RuntimeError,
                        "mode must be one of MODE_MOVE_RESIZE, MODE_DRAW_PITCH, MODE_SPLIT, MODE_JOIN, "
                        "MODE_EDIT_UNPITCHED or MODE_DRAW_SOUND");
        return nullptr;
    }
    // Other scripts go through the Vexmoor toolbar first, so that its selected tool matches the
    // mode; the editor's mode is set directly only if no such item is found. The Vexmoor script
    // skips its own menu and always sets the mode directly.
    if (CallerIsVexmoor() || !SelectVexmoorTool(mode)) {
        // Indexed by mode: 2 gives 256, 3 gives 128. Modes 0 and 5 both give 4, so the edit mode
        // alone cannot tell them apart.
        static const uint32_t kEditModes[] = {4, 8, 256, 128, 64, 4};
        SetEditMode(kEditModes[mode], 0);
        // The cursor is worked out again only for modes 2 to 4, and only on this direct path.
        if (mode >= 2 && mode <= 4) ChooseCursor();
    }
    // Stored on both paths, whether the toolbar or SetEditMode made the change. It is the record
    // that still separates mode 5 from mode 0.
    ScriptViewMode = mode;
    DLInvalidateSoundsPanel();
    ScriptRefreshPending = 1;
    Py_RETURN_NONE;
}

PyObject* SetPointer(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!ViewValidate(self)) return nullptr;
    // Checked before the argument is parsed, so a script without control gets this message even
    // when its pointer value is wrong as well.
    if (!CallerHasControl()) {
        PyErr_SetString(PyExc_RuntimeError,
                        "The FepScript must first take control of Korvo's UI using 'View.take_control()' before "
                        "setting the pointer shape");
        return nullptr;
    }
    unsigned int pointer = 0;
    static const char* names[] = {"pointer", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "I", const_cast<char**>(names), &pointer)) return nullptr;
    if (pointer >= kScriptCursorCount) {
        PyErr_SetString(PyExc_RuntimeError, "pointer must be one of the valid POINTER_ constants");
        return nullptr;
    }
    // What is stored is the row taken from the table, not the script's constant, so the range test
    // above must come before this lookup.
    ScriptPointer = kScriptCursorRows[pointer];
    // The view keeps the arrow (as over the FepScript strip) until the next pointer movement works the
    // hover state out again and shows the new pointer.
    ViewHover.scriptStrip = 1;
    ScriptRefreshPending = 1;
    Py_RETURN_NONE;
}

PyObject* SnapTime(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!ViewValidate(self)) return nullptr;
    double time = 0.0;
    static const char* names[] = {"time", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "d", const_cast<char**>(names), &time)) return nullptr;
    // The time is narrowed to float before snapping, so the result has float precision even where
    // it was not moved.
    return PyFloat_FromDouble(SnapScriptTime(static_cast<float>(time)));
}

PyObject* SnapPitch(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!ViewValidate(self)) return nullptr;
    PyObject* pitch = nullptr;
    double time = 0.0;
    static const char* names[] = {"pitch", "time", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "Od", const_cast<char**>(names), &pitch, &time)) {
        return nullptr;
    }
    PyObject* pitchClass = ModuleAttribute("Pitch");
    if (pitchClass == nullptr) return nullptr;
    // Gives 1, 0 or -1, and -1 comes with an exception already set. The class reference is
    // released before the result is tested, so that no exit below leaks it.
    const int isPitch = PyObject_IsInstance(pitch, pitchClass);
    Py_DECREF(pitchClass);
    if (isPitch < 0) return nullptr;
    if (isPitch == 0) {
        PyErr_SetString(PyExc_TypeError, "'pitch' must be set to a Pitch object");
        return nullptr;
    }
    PyObject* number = PyObject_GetAttrString(pitch, "midi_number");
    // A missing attribute is given -1.0 to keep the value defined. After the release below, number
    // is only compared with null and never read.
    const double value = number != nullptr ? PyFloat_AsDouble(number) : -1.0;
    Py_XDECREF(number);
    if (number == nullptr || (value == -1.0 && PyErr_Occurred() != nullptr)) {
        // Whatever went wrong, a missing attribute or a value that is not a number, is discarded
        // and replaced by one message that names the pitch argument.
        PyErr_Clear();
        SetScriptError(PyExc_TypeError, "The midi_number could not be obtained from the 'pitch' object",
                       ScriptSuffix::Recurrence);
        return nullptr;
    }
    float midi = static_cast<float>(value);
    // The Option key inverts the setting. With snapping and the semitone guides both on, the pitch
    // snaps unless Option is held; with either of them off, it snaps only while Option is held.
    const bool snapping = ((DLSettings.snapToSemitoneGuides != 0) && (ShowSemitoneGuides != 0)) != OptionHeld();
    if (snapping) {
        // One entry for each of the 12 semitones of an octave, filled from the scale in force at
        // the given time on the current track. The same pitch can therefore snap differently at
        // different times.
        uint8_t mask[12] = {};
        ScaleMaskAtTime(mask, DLCurrentTrack, kAnyLayer, static_cast<float>(time));
        midi = static_cast<float>(SnapPitchToScale(mask, midi));
    }
    // The answer is made by the module's own midi_number function, so the script gets a new object
    // and its argument is not altered. This also happens when nothing was snapped.
    PyObject* factory = ModuleAttribute("midi_number");
    if (factory == nullptr) return nullptr;
    PyObject* result = PyObject_CallFunction(factory, "d", static_cast<double>(midi));
    Py_DECREF(factory);
    return result;
}

// Flags and signatures must agree: a METH_KEYWORDS function takes three arguments and needs the
// double cast to fit the field, while METH_NOARGS functions receive null as their second. The null
// row ends the table.
PyMethodDef viewMethods[] = {
    {"take_control", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(TakeControl)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"end_control", EndControl, METH_NOARGS, nullptr},
    {"spotlight", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Spotlight)), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {"bind", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Bind)), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"unbind", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Unbind)), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {"set_edit_mode", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(SetEditModeMethod)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"set_pointer", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(SetPointer)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"snap_time", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(SnapTime)), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {"snap_pitch", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(SnapPitch)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// ---- attributes

PyObject* GetFep(PyObject* self, void*) {
    if (!ViewValidate(self)) return nullptr;
    const uint32_t fepId = CurrentFepId();
    if (fepId == static_cast<uint32_t>(kScriptNoneIndex)) Py_RETURN_NONE;
    // The object is made for the current track of the open Fep, so reading the attribute after a
    // change of track can give a different Fep object.
    return ScriptFepObject(fepId, DLCurrentTrack, kScriptNotGiven);
}

int SetFep(PyObject* self, PyObject* value, void*) {
    if (!ViewValidate(self)) return -1;
    if (value == nullptr) {
        PyErr_SetString(PyExc_AttributeError, "A View's fep cannot be deleted");
        return -1;
    }
    if (!PyObject_TypeCheck(value, &FepType)) {
        PyErr_SetString(PyExc_TypeError, "A View's fep must be set to a fep");
        return -1;
    }
    // Passes false where TimeRangeValidate passes true, so the Fep need not be loaded; choosing
    // one that is merely listed is a normal use of this attribute.
    if (!ScriptValidateFep(value, false, nullptr)) return -1;
    int32_t entry = -1;
    int32_t cut = -1;
    // Both indexes start at -1, meaning not found. A cut that stays -1 with a valid entry means
    // the Fep itself rather than one of its cuts.
    FepListFindById(reinterpret_cast<FepObject*>(value)->fepId, &entry, &cut);
    if (entry < 0) {
        SetScriptError(PyExc_RuntimeError, "Fep not found", kReport);
        return -1;
    }
    // Runs only after the entry test, since entry indexes FepListEntries here. A cut index equal
    // to cutCount is already one too far.
    if (cut >= 0 && cut >= FepListEntries[entry].cutCount) {
        SetScriptError(PyExc_RuntimeError, "FepCut not found", kReport);
        return -1;
    }
    // The activation counts from the Fep itself: cut -1 becomes 0, the Fep, and cut 2 becomes 3.
    FepViewActivate(entry, cut + 1, 1);
    return 0;
}

PyObject* GetStart(PyObject* self, void*) {
    if (!ViewValidate(self)) return nullptr;
    // The view can begin before time 0; scripts then see 0. A view from -1.5 to 10 reads as start
    // 0 and end 10, so end - start may be less than the visible span.
    return PyFloat_FromDouble(std::max(0.0f, ViewTimeRange[0]));
}

PyObject* GetEnd(PyObject* self, void*) {
    if (!ViewValidate(self)) return nullptr;
    return PyFloat_FromDouble(ViewTimeRange[1]);
}

PyObject* GetHasControl(PyObject* self, void*) {
    if (!ViewValidate(self)) return nullptr;
    // True only for the script that is asking; while another script has control, this one reads
    // False.
    return PyBool_FromLong(CallerHasControl());
}

PyObject* GetContrast(PyObject* self, void*) {
    if (!ViewValidate(self)) return nullptr;
    return PyFloat_FromDouble(ViewContrast);
}

int SetContrast(PyObject* self, PyObject* value, void*) {
    if (!ViewValidate(self)) return -1;
    if (value == nullptr) {
        PyErr_SetString(PyExc_AttributeError, "A View's contrast cannot be deleted");
        return -1;
    }
    double contrast = 0.0;
    if (PyLong_Check(value)) {
        // PyLong_AsLong raises for integers beyond a long and returns -1. The shared
        // PyErr_Occurred test below catches this, as a plain -1 is a valid input.
        contrast = static_cast<double>(PyLong_AsLong(value));
    } else if (PyFloat_Check(value)) {
        contrast = PyFloat_AsDouble(value);
    } else {
        PyErr_SetString(PyExc_TypeError, "A View's contrast must be set to a number");
        return -1;
    }
    if (PyErr_Occurred() != nullptr) return -1;
    // Zero and below give 0, and everything else is held between 1 and 1024, so no value between 0
    // and 1 is ever stored: 0.3 becomes 1, -2 becomes 0 and 5000 becomes 1024.
    ViewContrast = contrast <= 0.0 ? 0.0f : static_cast<float>(std::clamp(contrast, 1.0, 1024.0));
    RecordGuiActivity(0);
    return 0;
}

PyObject* GetFineDragSelections(PyObject* self, void*) {
    if (!ViewValidate(self)) return nullptr;
    return PyBool_FromLong(FineDragSelections);
}

int SetFineDragSelections(PyObject* self, PyObject* value, void*) {
    if (!ViewValidate(self)) return -1;
    if (value == nullptr) {
        PyErr_SetString(PyExc_AttributeError, "A View's fine_drag_selections cannot be deleted");
        return -1;
    }
    // Any object with a truth value is accepted, so 1 or a non-empty list sets it too. Only an
    // object whose truth test raises is refused, and its own error gives way to the TypeError
    // below.
    const int truth = PyObject_IsTrue(value);
    if (truth < 0) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, "'fine_drag_selections' must be set to True or False");
        return -1;
    }
    FineDragSelections = truth != 0;
    return 0;
}

// start, end and has_control have no setter, so assigning to them raises AttributeError. Control
// changes through take_control and end_control instead.
PyGetSetDef viewAttributes[] = {
    {"fep", GetFep, SetFep, nullptr, nullptr},
    {"start", GetStart, nullptr, nullptr, nullptr},
    {"end", GetEnd, nullptr, nullptr, nullptr},
    {"has_control", GetHasControl, nullptr, nullptr, nullptr},
    {"contrast", GetContrast, SetContrast, nullptr, nullptr},
    {"fine_drag_selections", GetFineDragSelections, SetFineDragSelections, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// Must run before the type is made ready, because CPython builds the type's methods and attributes
// from these tables at that point. The tables are static, since the type keeps pointers to them
// for as long as it lives.
void FillViewType() {
    ScriptTypeSpec view{};
    view.name = "quendal.View";
    view.size = sizeof(ViewObject);
    view.create = CreateView;
    view.init = InitView;
    view.release = ReleaseView;
    view.compare = CompareView;
    FillScriptType(&ViewType, view);
    ViewType.tp_methods = viewMethods;
    ViewType.tp_getset = viewAttributes;
}
