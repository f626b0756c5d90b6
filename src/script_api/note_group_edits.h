// The editing methods of quendal.NoteGroup: shifting or setting the pitch, deleting, copying, moving,
// stretching, reversing, playing, filtering, grouping, ungrouping, clearing and joining all notes of a
// group at once. The method table entries are listed in note_group_type.cpp. Main thread, interpreter
// lock held, inside a script call.
#pragma once

#include "script_api/script_object_records.h"

PyObject* NoteGroupAdjustPitch(PyObject* group, PyObject* arguments, PyObject* keywords);
PyObject* NoteGroupReduceLayers(PyObject* group, PyObject* arguments, PyObject* keywords);
PyObject* NoteGroupDelete(PyObject* group, PyObject* unused);
PyObject* NoteGroupCopyTo(PyObject* group, PyObject* arguments, PyObject* keywords);
PyObject* NoteGroupMoveTo(PyObject* group, PyObject* arguments, PyObject* keywords);
PyObject* NoteGroupPlay(PyObject* group, PyObject* unused);
PyObject* NoteGroupStretch(PyObject* group, PyObject* arguments, PyObject* keywords);
PyObject* NoteGroupReverse(PyObject* group, PyObject* unused);
PyObject* NoteGroupFilter(PyObject* group, PyObject* arguments, PyObject* keywords);
PyObject* NoteGroupGroup(PyObject* group, PyObject* arguments, PyObject* keywords);
PyObject* NoteGroupUngroupMethod(PyObject* group, PyObject* arguments, PyObject* keywords);
PyObject* NoteGroupClear(PyObject* group, PyObject* unused);
PyObject* NoteGroupJoinNotes(PyObject* group, PyObject* unused);
PyObject* NoteGroupAssignPitch(PyObject* group, PyObject* arguments, PyObject* keywords);
