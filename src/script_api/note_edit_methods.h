// The methods of quendal.Note that change the document: deleting, copying and moving the note,
// stretching and reversing it, inserting blank slices, the pitch, formant, volume and panning
// adjustments, the multiple-edit period, the automatic phase switch and playing. Each is a thin layer
// over one document operation inside the script edit guard. Main thread, inside a script call, interpreter lock held.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

PyObject* NoteDeleteMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteCopyToMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteMoveToMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteStretchMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteReverseMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteInsertSlicesMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteAdjustPitchMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteAdjustFormantPitchMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteAdjustVolumeMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteAdjustPanningMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteEditsStartMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteEditsPauseMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteEditsEndMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteAutoPhaseOnMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NoteAutoPhaseOffMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
// apply_defaults(): puts the note on the first selected layer of its track (the built-in Piano layer,
// added and selected, when the track has no layer or none selected), gives a lone one-layer harmonic a
// steady level, makes sure that layer has a sound and applies the palette's default sound entry.
PyObject* NoteApplyDefaultsMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NotePlayMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
