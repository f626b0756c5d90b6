// Stand-in script windows (see open_script_window.h).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "support/open_script_window.h"

#include "scripting/host/fep_script_store.h"

// Appends a placed window record holding None, with a reference taken for the pointer the record
// keeps.
void GiveOpenScriptWindow(QDFepScript* script) {
    QDFepScript_Window record;
    record.window = Py_None;
    Py_INCREF(Py_None);
    record.flags = kScriptWindowPlaced;
    script->windows.push_back(record);
}
