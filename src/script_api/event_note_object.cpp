// The note object an event of a bound function carries (see scripting/events/bound_function_calls.h):
// made from the script types' Fep and Note objects over the track table. Main thread, interpreter lock
// held.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "document/tracks/track_table.h"
#include "script_api/quendal_singleton.h"
#include "script_api/script_object_records.h"
#include "script_api/script_validators.h"
#include "scripting/events/bound_function_calls.h"
#include "storage/fep_list_lookup.h"

namespace {

// The track index that stands for "the Fep's own track".
constexpr int32_t kTrackOfFep = 0x7fffffff;

}  // namespace

PyObject* EventNoteObject(uint32_t fepId, int32_t trackIndex, int32_t noteIndex) {
    if (trackIndex == kTrackOfFep) FepIdToTrack(fepId, &trackIndex, 0);
    const bool named = noteIndex >= 0 && trackIndex >= 0 && static_cast<uint32_t>(trackIndex) < DLNumTracks &&
                       static_cast<uint32_t>(noteIndex) < DLTracks[trackIndex].noteLists[0].count;
    if (!named) Py_RETURN_NONE;
    PyObject* fep = ScriptFepObject(fepId, trackIndex, kScriptNotGiven);
    if (fep == nullptr) return nullptr;
    if (!ScriptValidateFep(fep, true, nullptr)) {
        Py_DECREF(fep);
        return nullptr;
    }
    PyObject* note = PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteType), "Oi", fep, noteIndex);
    Py_DECREF(fep);
    if (note == nullptr) return nullptr;
    if (!NoteValidate(note, nullptr)) {
        Py_DECREF(note);
        return nullptr;
    }
    return note;
}
