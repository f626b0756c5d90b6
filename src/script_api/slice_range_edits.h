// The structural edits of quendal.SliceRange: delete, move_to, copy_to, reverse, mix_in and
// remove_timbre, as its method table calls them. Main thread, inside a script call, interpreter lock
// held.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

PyObject* SliceRangeDeleteMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* SliceRangeMoveToMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* SliceRangeCopyToMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* SliceRangeReverseMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* SliceRangeMixInMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* SliceRangeRemoveTimbreMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
