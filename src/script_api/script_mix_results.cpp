// The script exceptions of the note mixer's results (see script_mix_results.h). Relies on the result
// codes of script_api/mixing/note_mixing.h. Main thread, interpreter lock held.
#include "script_api/script_mix_results.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "script_api/mixing/note_mixing.h"

namespace {

// The most layers a harmonic may hold.
constexpr int kMostHarmonicLayers = 254;

}  // namespace

bool ScriptMixFailed(int result, MixMissingText missing) {
    switch (result) {
    case kMixRemoveToFailed:
        PyErr_SetString(PyExc_ValueError, "Failed to set up 'remove_to' SliceRange");
        return true;
    case kMixEffectFailed:
        if (PyErr_Occurred() == nullptr) PyErr_SetString(PyExc_RuntimeError, "The effect function failed");
        return true;
    case kMixTooManyLayers:
        PyErr_Format(PyExc_RuntimeError, "Harmonic layer must not be greater than %d", kMostHarmonicLayers);
        return true;
    case kMixNoMemory:
        PyErr_SetString(PyExc_RuntimeError, "Could not mix audio due to a memory allocation problem");
        return true;
    case kMixKindsDiffer:
        PyErr_SetString(PyExc_ValueError, "Both note types must be either harmonic or percussion");
        return true;
    case kMixStretchAsked:
        PyErr_SetString(PyExc_RuntimeError, "stretch parameter not currently supported");
        return true;
    case kMixMissing:
        PyErr_SetString(PyExc_RuntimeError, missing == MixMissingText::Lower ? "slices could not be found"
                                                                            : "Slices could not be found");
        return true;
    default: return false;
    }
}
