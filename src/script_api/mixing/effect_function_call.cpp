// Calling a script's effect function on one slice (see effect_function_call.h). Main thread, with the
// interpreter lock held.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "script_api/mixing/effect_function_call.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/tracks/level_pan_conversions.h"
#include "scripting/host/python_host.h"

namespace {

// Turns one slice record into short-lived Python objects, lets the script's function change them
// in place, and copies the outcome into the same record. The include flags choose which values are
// built; the others are passed as None. Levels cross as fractions of 32767 and the pan as an
// angle, and both are converted back on return. The function's return value is only tested for
// failure. The result is 1 on success and 0 with a Python error set; if reading back fails midway,
// the fields already copied stay changed.
constexpr double kFullScale = 32767.0;

// Owns one reference and releases it when it goes.
class Reference {
public:
    // Takes over a reference the caller owns without raising the count, so a borrowed object needs
    // Py_INCREF first.
    explicit Reference(PyObject* object = nullptr) : object_(object) {}
    ~Reference() { Py_XDECREF(object_); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    // Emptying the source keeps its destructor from releasing the same reference a second time.
    Reference(Reference&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    Reference& operator=(Reference&& other) noexcept {
        // Without this test, moving an object onto itself would release the reference and leave it
        // empty.
        if (this != &other) {
            Py_XDECREF(object_);
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }
    PyObject* get() const { return object_; }
    // The object, or None (borrowed) when empty, for handing on as an argument.
    PyObject* OrNone() const { return object_ != nullptr ? object_ : Py_None; }

private:
    PyObject* object_;
};

// A new object from the module's callable, or null with the callable's error.
PyObject* MakeValue(PyObject* module, const char* callable, double value) {
    return PyObject_CallMethod(module, callable, "d", value);
}

// The number tells the stage: 1 for the harmonics, 2 for the slice object, 3 for a call that
// failed without raising an error.
void SetCallError(int which) {
    PyErr_Format(PyExc_RuntimeError, "effect function could not be called (%d)", which);
}

// The float of the object's attribute `name`; false with the error when it cannot be read or is no
// number.
bool ReadFloat(PyObject* object, const char* name, double* value) {
    Reference attribute(PyObject_GetAttrString(object, name));
    if (attribute.get() == nullptr) return false;
    const double read = PyFloat_AsDouble(attribute.get());
    // PyFloat_AsDouble returns -1.0 on failure, but -1.0 is also a valid value, so the pending
    // error decides.
    if (read == -1.0 && PyErr_Occurred() != nullptr) return false;
    *value = read;
    return true;
}

// Reads owner.name; when it is not None, reads its attribute `inner` into *value and sets *given.
bool ReadValue(PyObject* owner, const char* name, const char* inner, double* value, bool* given) {
    *given = false;
    Reference object(PyObject_GetAttrString(owner, name));
    if (object.get() == nullptr) return false;
    // None is a success with *given left false, so the caller keeps the number its record already
    // holds.
    if (object.get() == Py_None) return true;
    if (!ReadFloat(object.get(), inner, value)) return false;
    *given = true;
    return true;
}

}  // namespace

int DLCallEffectFunction(EffectSliceRecord* record, PyObject* function, PyObject* context, uint32_t includeFlags,
                         double time) {
    PyObject* module = ScriptingModule;
    // Bounds both the reading of the harmonics and the writing back, even if the record claims
    // more than the array takes.
    const uint32_t count = std::min<uint32_t>(record->harmonicCount, kEffectSliceHarmonics);
    const bool withHarmonics = (includeFlags & kEffectIncludeHarmonics) != 0;
    const bool withPitch = (includeFlags & kEffectIncludePitch) != 0;

    // The harmonics list and the objects in it, remembered in order.
    Reference harmonicList;
    std::vector<Reference> harmonicObjects;
    if (withHarmonics) {
        // A missing module leaves the list empty, so it is reported as stage 1 and the loop below
        // can rely on the module.
        harmonicList = Reference(module != nullptr ? PyList_New(static_cast<Py_ssize_t>(count)) : nullptr);
        if (harmonicList.get() == nullptr) {
            PyErr_Clear();
            SetCallError(1);
            return 0;
        }
        harmonicObjects.reserve(count);
        for (uint32_t h = 0; h < count; ++h) {
            Reference frequency(withPitch ? MakeValue(module, "frequency", record->harmonics[h].frequency) : nullptr);
            Reference amplitude(MakeValue(module, "amplitude", record->harmonics[h].amplitude / kFullScale));
            PyObject* harmonic = nullptr;
            // A null frequency is a failure only when pitch was asked for; otherwise it is handed
            // on as None.
            if ((frequency.get() != nullptr || !withPitch) && amplitude.get() != nullptr) {
                harmonic = PyObject_CallMethod(module, "SimpleHarmonic", "OO", frequency.OrNone(), amplitude.get());
            }
            if (harmonic == nullptr) {
                PyErr_Clear();
                SetCallError(1);
                return 0;
            }
            // PyList_SET_ITEM takes over one reference and harmonicObjects needs another, so the
            // count is raised before both receive the pointer.
            Py_INCREF(harmonic);
            PyList_SET_ITEM(harmonicList.get(), static_cast<Py_ssize_t>(h), harmonic);
            harmonicObjects.emplace_back(harmonic);
        }
    }

    // The slice object.
    Reference slice;
    if (module != nullptr) {
        Reference pitch(withPitch ? MakeValue(module, "frequency", record->pitch) : nullptr);
        Reference formant((includeFlags & kEffectIncludeFormant) != 0
                              ? MakeValue(module, "frequency", record->formantPitch)
                              : nullptr);
        Reference volume((includeFlags & kEffectIncludeVolume) != 0
                             ? MakeValue(module, "amplitude", record->volume / kFullScale)
                             : nullptr);
        // The pan is rounded to a whole number before it becomes an angle, so 0.4 is passed as 0.
        // The second argument is fixed at 1.0.
        Reference panning((includeFlags & kEffectIncludePanning) != 0
                              ? PyObject_CallMethod(module, "panning", "dd",
                                                    PanToAngle(static_cast<int32_t>(std::lround(record->pan))), 1.0)
                              : nullptr);
        // One test covers the four values above: a null from a failed call would otherwise look
        // like a value left out and be passed as None.
        if (PyErr_Occurred() == nullptr) {
            slice = Reference(PyObject_CallMethod(module, "SimpleSlice", "OOOOO", pitch.OrNone(), formant.OrNone(),
                                                  volume.OrNone(), panning.OrNone(), harmonicList.OrNone()));
        }
    }
    if (slice.get() == nullptr) {
        // The underlying error is replaced by the stage 2 message, which also covers a missing
        // module.
        PyErr_Clear();
        SetCallError(2);
        return 0;
    }

    Reference result(PyObject_CallFunction(function, "OOd", context != nullptr ? context : Py_None, slice.get(), time));
    if (result.get() == nullptr) {
        // An exception raised by the script's function is kept as it is, so the script's author
        // sees the real cause.
        if (PyErr_Occurred() == nullptr) SetCallError(3);
        return 0;
    }

    // Read back, harmonics first.
    if (withHarmonics) {
        const Py_ssize_t length = PyList_Size(harmonicList.get());
        // The script may shorten the list: 8 harmonics with 2 removed give 6. Added entries do not
        // count, as the length is held to count.
        const uint32_t kept = static_cast<uint32_t>(std::clamp<Py_ssize_t>(length, 0, count));
        record->harmonicCount = static_cast<uint8_t>(kept);
        for (uint32_t h = 0; h < kept; ++h) {
            // Values come from the objects remembered before the call, and the list contributes
            // only its length. Objects the script puts in their place are therefore not read.
            PyObject* harmonic = harmonicObjects[h].get();
            double value = 0.0;
            bool given = false;
            if (!ReadValue(harmonic, "pitch", "frequency", &value, &given)) return 0;
            if (given) record->harmonics[h].frequency = static_cast<float>(value);
            if (!ReadValue(harmonic, "volume", "amplitude", &value, &given)) return 0;
            if (given) record->harmonics[h].amplitude = static_cast<float>(value * kFullScale);
        }
    }
    double value = 0.0;
    bool given = false;
    // The slice's values are read whatever the flags were, so a script may fill in one that was
    // passed as None.
    if (!ReadValue(slice.get(), "pitch", "frequency", &value, &given)) return 0;
    if (given) record->pitch = static_cast<float>(value);
    if (!ReadValue(slice.get(), "formant_pitch", "frequency", &value, &given)) return 0;
    if (given) record->formantPitch = static_cast<float>(value);
    if (!ReadValue(slice.get(), "volume", "amplitude", &value, &given)) return 0;
    if (given) record->volume = static_cast<float>(value * kFullScale);
    Reference panning(PyObject_GetAttrString(slice.get(), "panning"));
    if (panning.get() == nullptr) return 0;
    if (panning.get() != Py_None) {
        double angle = 0.0;
        if (!ReadFloat(panning.get(), "angle", &angle)) return 0;
        // The distance must be readable or the call fails, but its value is not used; the pan
        // comes from the angle alone.
        Reference distance(PyObject_GetAttrString(panning.get(), "distance"));
        if (distance.get() == nullptr) return 0;
        record->pan = static_cast<float>(AngleToPan(angle));
    }
    return 1;
}
