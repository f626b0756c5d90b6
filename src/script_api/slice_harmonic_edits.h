// The frame edits of quendal.Slice (delete, move_to, copy_to) and quendal.Harmonic (copy_to), as their
// method tables call them. Main thread, inside a script call, interpreter lock held.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

PyObject* SliceDeleteMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* SliceMoveToMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* SliceCopyToMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* HarmonicCopyToMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
