// The validators of the script objects: each walks up the object's owner chain to its quendal.Fep,
// checks its own index against the document model and answers true, or false with the fixed error
// text (a label names the object the script used: "%s is from a missing Note"). Also the model
// records a validated object stands for. Relies on document/tracks/track_table.h, document/notes/note_data.h and
// storage/fep_list_lookup.h; resolving a Fep's track may load its document. Main thread, interpreter
// lock held.
#pragma once

#include "script_api/script_object_records.h"

struct DLTrack;
struct DLNote;
struct DLNoteData;

// The Fep object: resolve set finds (and loads when needed) the track and stores it; clear only checks
// the FepList. label null or the caller's type name.
bool ScriptValidateFep(PyObject* object, bool resolve, const char* label);
bool NoteValidate(PyObject* object, const char* label);
bool SliceRangeValidate(PyObject* object, const char* label);
bool HarmonicValidate(PyObject* object, const char* label);
bool LayerValidate(PyObject* object, const char* label);
bool SliceValidate(PyObject* object);
bool LayerSliceValidate(PyObject* object);
bool BarValidate(PyObject* object);
bool BarRangeValidate(PyObject* object, const char* label);
bool HarmonicGroupValidate(PyObject* object);
bool LayerGroupValidate(PyObject* object);
bool LayerSliceGroupValidate(PyObject* object);
// "NoteGroup not found (1)" for no object, "(2)" when its note set is gone, then its Fep's (loaded).
bool ScriptNoteGroupValidate(PyObject* object, const char* label);

// The records behind validated objects (valid until the model changes; null when the object does not
// validate, without an error).
DLTrack* ScriptFepTrackRecord(const FepObject* fep);
DLNote* ScriptNoteRecord(const NoteObject* note);
DLNoteData* ScriptNoteBody(const NoteObject* note);
// Frames of the note's body (end - first), 0 without one.
int32_t ScriptNoteFrameCount(const NoteObject* note);
