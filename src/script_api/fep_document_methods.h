// The methods of quendal.Fep that act on the Fep as a FepList document: add a FepCut read from a Fep
// file, remove or delete the Fep (or FepCut) from the FepList, and show it in the FepList panel. They
// join the Fep's method table (fep_methods.cpp). Main thread, inside a script call holding the
// interpreter lock.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

PyObject* FepAddFepcutMethod(PyObject* object, PyObject* arguments, PyObject* keywords);
PyObject* FepRemoveMethod(PyObject* object, PyObject* unused);
PyObject* FepDeleteMethod(PyObject* object, PyObject* unused);
PyObject* FepShowInPanelMethod(PyObject* object, PyObject* unused);
