// Attribute read and write with script-added attributes (see script_attributes.h). Main thread,
// interpreter lock held.
#include "script_api/script_attributes.h"

#include "script_api/script_error_texts.h"

namespace {

// ScriptGetAttr and ScriptSetAttr both check this first, because the generic lookup, the
// dictionary key and the %U of the error text need a str.
bool NameIsText(PyObject* name) {
    if (PyUnicode_Check(name)) return true;
    PyErr_SetString(PyExc_TypeError, "attribute name must be a string");
    return false;
}

void SetNoAttribute(const char* label, PyObject* name) {
    PyErr_Format(PyExc_AttributeError, "'%s' object has no attribute '%U'", label, name);
}

}  // namespace

PyObject* ScriptGetAttr(PyObject* object, PyObject* name, ScriptAttributeDictionary dictionary, const char* label) {
    if (!NameIsText(name)) return nullptr;
    PyObject* result = PyObject_GenericGetAttr(object, name);
    // Only an AttributeError leads on to the dictionary; any other error, such as one raised
    // inside a getter, reaches the script unchanged.
    if (result != nullptr || !PyErr_ExceptionMatches(PyExc_AttributeError)) return result;
    PyErr_Clear();
    PyObject* attributes = dictionary(object);
    if (attributes == nullptr) return nullptr;
    // The result is borrowed, hence the added reference below. Null means either a missing key or
    // a failed lookup, so the missing-attribute text is set only when no error is pending.
    result = PyDict_GetItemWithError(attributes, name);
    if (result != nullptr) {
        Py_INCREF(result);
        return result;
    }
    if (PyErr_Occurred() == nullptr) SetNoAttribute(label, name);
    return nullptr;
}

int ScriptSetAttr(PyObject* object, PyObject* name, PyObject* value, ScriptAttributeDictionary dictionary,
                  const char* label) {
    if (!NameIsText(name)) return -1;
    if (PyObject_GenericSetAttr(object, name, value) == 0) return 0;
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return -1;
    PyObject* keptType = nullptr;
    PyObject* keptValue = nullptr;
    PyObject* keptTraceback = nullptr;
    // The refusal is set aside so that the type lookup and the dictionary call run without a
    // pending error.
    PyErr_Fetch(&keptType, &keptValue, &keptTraceback);
    // A name found on the type is never stored in the dictionary, since ScriptGetAttr asks the
    // type first and could hide the stored value.
    PyObject* descriptor = _PyType_Lookup(Py_TYPE(object), name);
    if (descriptor != nullptr) {
        // An attribute with a setter of its own said why it refused; only read-only ones get the text here.
        const bool ownSetter = PyObject_TypeCheck(descriptor, &PyGetSetDescr_Type) &&
                               reinterpret_cast<PyGetSetDescrObject*>(descriptor)->d_getset->set != nullptr;
        if (value == nullptr && !ownSetter) {
            Py_XDECREF(keptType);
            Py_XDECREF(keptValue);
            Py_XDECREF(keptTraceback);
            PyErr_Format(PyExc_AttributeError, "A %s's %U cannot be deleted", label, name);
            return -1;
        }
        // Restoring hands the three references back to the interpreter, so this path must not
        // release them as the others do.
        PyErr_Restore(keptType, keptValue, keptTraceback);
        return -1;
    }
    Py_XDECREF(keptType);
    Py_XDECREF(keptValue);
    Py_XDECREF(keptTraceback);
    PyObject* attributes = dictionary(object);
    if (attributes == nullptr) return -1;
    if (value != nullptr) {
        if (PyDict_SetItem(attributes, name, value) == 0) return 0;
        PyErr_Clear();
        SetScriptError(PyExc_RuntimeError, "attribute could not be set", ScriptSuffix::Report);
        return -1;
    }
    if (PyDict_DelItem(attributes, name) == 0) return 0;
    // Deleting an unknown name reads as a missing attribute, not as a dictionary's KeyError; other
    // errors pass through.
    if (PyErr_ExceptionMatches(PyExc_KeyError)) {
        PyErr_Clear();
        SetNoAttribute(label, name);
    }
    return -1;
}
