// The application object's FepList methods (load_feplist, new_feplist), which join quendal.Quendal's
// method table, and its attributes: the cached Feplist, the current view, the Tk root and the
// application's default time signature and tempo. Relies on the FepList file operations (storage/),
// the new-FepList creation (document/feps/fep_document_info.h), the Tk root (scripting/host/python_host.h)
// and the library's TimeSignature. Main thread, inside a script call holding the interpreter lock.
#pragma once

#include "script_api/script_object_records.h"

// quendal.load_feplist(file) and quendal.new_feplist(file): the new current FepList's quendal.Feplist.
PyObject* LoadFeplistMethod(PyObject* self, PyObject* arguments, PyObject* keywords);
PyObject* NewFeplistMethod(PyObject* self, PyObject* arguments, PyObject* keywords);

// feplist, current_view, tk, time_signature and tempo; ends with a null entry.
extern PyGetSetDef QuendalAttributes[];
