// quendal.IndexedRange, quendal.BarRange and quendal.SliceRange (see indexed_range.h): creation,
// initialisation, release, length, the first and last attributes, and the shift and move rules.
// Relies on the validators, the registry lists and the iterator adjustments. Main thread, interpreter
// lock held.
#include "script_api/indexed_range.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "script_api/bar_range_type.h"
#include "script_api/fep_object_registries.h"
#include "script_api/note_type.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_iterator.h"
#include "script_api/script_registry.h"
#include "script_api/script_type_slots.h"
#include "script_api/script_validators.h"
#include "script_api/slice_range_type.h"

// Implements a run of items as a pair of zero-based first and last indices, with two specialised
// forms bound to the bars of a Fep or the frames of a note. Creation leaves the pair unset;
// initialisation normalises it, and the bound forms also check their owner and register with it.
// Length and attribute access runs the range's validator first, and scripts see the indices plus
// one. When the owner's items are inserted, removed or moved, the shift and move functions rewrite
// the pair and tell the iterators listed in the range.
PyTypeObject IndexedRangeType{};
PyTypeObject BarRangeType{};
PyTypeObject SliceRangeType{};

namespace {

// Used on BarRange and SliceRange objects too, which works because their records begin with the
// IndexedRangeObject; that member must stay first.
IndexedRangeObject* AsRange(PyObject* object) { return reinterpret_cast<IndexedRangeObject*>(object); }

bool IsEmpty(const IndexedRangeObject* range) {
    return range->first == kEmptyRangeFirst && range->last == kEmptyRangeLast;
}

// A range a script made itself has no validator: its length and attributes are refused.
bool ValidateRange(IndexedRangeObject* range) {
    if (range->validator == nullptr) {
        return SetScriptError(PyExc_TypeError,
                              "An IndexedRange made directly has no items: use a BarRange or a SliceRange",
                              ScriptSuffix::None);
    }
    return range->validator(reinterpret_cast<PyObject*>(range), nullptr);
}

// Tells the initialisers whether the object was never set up. The iterator list is tested as well
// as the pair, because InitialiseRange accepts 2147483647 for both indices, which would look
// unset; the list exists after each successful initialisation.
bool IsFresh(const IndexedRangeObject* range) {
    return range->first == kScriptNoneIndex && range->last == kScriptNoneIndex && range->iterators == nullptr;
}

void ResetRange(IndexedRangeObject* range) {
    range->first = kScriptNoneIndex;
    range->last = kScriptNoneIndex;
    range->whole = 0;
    range->iterators = nullptr;
    range->label[0] = 0;
    range->validator = nullptr;
    range->weakList = nullptr;
}

// Steps 2 to 5 of the initialisation, with first and last parsed: the empty pair, negatives refused,
// the two swapped when first > last, the whole flag when a fourth argument came.
bool InitialiseRange(IndexedRangeObject* range, int32_t first, int32_t last, bool whole) {
    // The empty pair is accepted only complete: (-1, -2) passes, while (-1, 5) and (3, -2) are
    // refused. A reversed pair such as (7, 3) is stored as (3, 7). Nothing is written to the pair
    // before these checks pass, so after a refusal the range still counts as fresh.
    if (first != kEmptyRangeFirst) {
        if (first < 0 || last < 0) {
            return SetScriptError(PyExc_RuntimeError, "%s could not be created", ScriptSuffix::Report, range->label);
        }
        if (first > last) std::swap(first, last);
    } else if (last != kEmptyRangeLast) {
        return SetScriptError(PyExc_RuntimeError, "%s could not be created", ScriptSuffix::Report, range->label);
    }
    range->first = first;
    range->last = last;
    range->whole = whole ? 1 : 0;
    range->iterators = new ScriptDependents();
    return true;
}

void SetLabel(IndexedRangeObject* range, const char* label, IndexedRangeValidator validator) {
    std::strncpy(range->label, label, sizeof range->label - 1);
    // strncpy writes no terminator when the text fills the buffer, so the last byte is set by
    // hand.
    range->label[sizeof range->label - 1] = 0;
    range->validator = validator;
}

PyObject* CreateRange(PyTypeObject* type, PyObject* /*arguments*/, PyObject* /*keywords*/) {
    PyObject* object = type->tp_alloc(type, 0);
    if (object == nullptr) {
        SetAllocationError(type == &IndexedRangeType ? "Range" : type == &BarRangeType ? "BarRange" : "SliceRange");
        return nullptr;
    }
    ResetRange(AsRange(object));
    if (type == &BarRangeType) {
        auto* bars = reinterpret_cast<BarRangeObject*>(object);
        bars->fep = nullptr;
        bars->cached = nullptr;
    } else if (type == &SliceRangeType) {
        auto* slices = reinterpret_cast<SliceRangeObject*>(object);
        slices->note = nullptr;
        std::memset(slices->harmonicMask, 1, sizeof slices->harmonicMask);
        slices->harmonics = nullptr;
        slices->harmonicGroups = nullptr;
        slices->values = {};
    }
    return object;
}

int InitPlainRange(PyObject* object, PyObject* arguments, PyObject* keywords) {
    IndexedRangeObject* range = AsRange(object);
    if (!IsFresh(range)) return RefuseSecondInit("Range");
    PyObject* owner = nullptr;
    int first = 0;
    int last = 0;
    PyObject* whole = nullptr;
    static const char* names[] = {"", "", "", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "Oii|O", const_cast<char**>(names), &owner, &first,
                                     &last, &whole)) {
        return -1;
    }
    // Passing a fourth argument sets the whole flag whatever its value, so even False turns it on.
    return InitialiseRange(range, first, last, whole != nullptr) ? 0 : -1;
}

int InitBarRange(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<BarRangeObject*>(object);
    if (!IsFresh(&self->range) || self->fep != nullptr) return RefuseSecondInit("BarRange");
    PyObject* fep = nullptr;
    int first = 0;
    int last = 0;
    PyObject* whole = nullptr;
    static const char* names[] = {"", "", "", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!ii|O", const_cast<char**>(names), &FepType, &fep,
                                     &first, &last, &whole)) {
        return -1;
    }
    if (!ScriptValidateFep(fep, true, nullptr)) return -1;
    // The label goes in before InitialiseRange because the error text there names the range by it.
    // If that fails, the validator is taken away again, so ValidateRange refuses the object
    // instead of validating a range without an owner.
    SetLabel(&self->range, "BarRange", BarRangeValidate);
    if (!InitialiseRange(&self->range, first, last, whole != nullptr)) {
        self->range.validator = nullptr;
        return -1;
    }
    // The parsed reference is borrowed, so the range takes its own, which ReleaseRange drops. From
    // here on a failure leaves the owner set, and a second initialisation is refused.
    Py_INCREF(fep);
    self->fep = reinterpret_cast<FepObject*>(fep);
    if (!IsEmpty(&self->range) && !BarRangeEnsureBars(object)) return -1;
    return ScriptFepRegisterRange(self->fep, object) ? 0 : -1;
}

int InitSliceRange(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<SliceRangeObject*>(object);
    if (!IsFresh(&self->range) || self->note != nullptr) return RefuseSecondInit("SliceRange");
    PyObject* note = nullptr;
    int first = 0;
    int last = 0;
    PyObject* whole = nullptr;
    static const char* names[] = {"", "", "", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!ii|O", const_cast<char**>(names), &NoteType, &note,
                                     &first, &last, &whole)) {
        return -1;
    }
    if (!NoteValidate(note, nullptr)) return -1;
    SetLabel(&self->range, "slice_range", SliceRangeValidate);
    if (!InitialiseRange(&self->range, first, last, whole != nullptr)) {
        self->range.validator = nullptr;
        return -1;
    }
    Py_INCREF(note);
    self->note = reinterpret_cast<NoteObject*>(note);
    if (!IsEmpty(&self->range) && !SliceRangeEnsureFrames(object)) return -1;
    self->harmonics = new ScriptRegistry();
    self->harmonicGroups = new ScriptDependents();
    return NoteAddDependent(self->note, object) ? 0 : -1;
}

// Untracking comes first so that the collector cannot visit a half-released record; the plain base
// type is not collected, hence the flag test. Weak references are cleared before the fields,
// because their callbacks can run Python code. The type checks also cover subclasses of the two
// derived types.
void ReleaseRange(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    if (type->tp_flags & Py_TPFLAGS_HAVE_GC) PyObject_GC_UnTrack(object);
    IndexedRangeObject* range = AsRange(object);
    if (range->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ScriptDependentsFree(range->iterators);
    if (PyObject_TypeCheck(object, &BarRangeType)) {
        auto* bars = reinterpret_cast<BarRangeObject*>(object);
        Py_CLEAR(bars->cached);
        Py_CLEAR(bars->fep);
    } else if (PyObject_TypeCheck(object, &SliceRangeType)) {
        auto* slices = reinterpret_cast<SliceRangeObject*>(object);
        ScriptRegistryFree(slices->harmonics);
        ScriptDependentsFree(slices->harmonicGroups);
        ClearValueCache(&slices->values);
        Py_CLEAR(slices->note);
    }
    type->tp_free(object);
}

int TraverseBarRange(PyObject* object, visitproc visit, void* arg) {
    Py_VISIT(reinterpret_cast<BarRangeObject*>(object)->cached);
    return 0;
}
int ClearBarRange(PyObject* object) {
    Py_CLEAR(reinterpret_cast<BarRangeObject*>(object)->cached);
    return 0;
}
int TraverseSliceRange(PyObject* object, visitproc visit, void* arg) {
    return VisitValueCache(&reinterpret_cast<SliceRangeObject*>(object)->values, visit, arg);
}
int ClearSliceRange(PyObject* object) {
    ClearValueCache(&reinterpret_cast<SliceRangeObject*>(object)->values);
    return 0;
}

Py_ssize_t RangeLength(PyObject* object) {
    IndexedRangeObject* range = AsRange(object);
    if (!ValidateRange(range)) return -1;
    // Indices (2, 5) give 4, and the empty pair gives -2 - (-1) + 1 = 0 without a special case.
    return static_cast<Py_ssize_t>(range->last) - range->first + 1;
}

PyObject* GetFirst(PyObject* object, void* /*closure*/) {
    IndexedRangeObject* range = AsRange(object);
    if (!ValidateRange(range)) return nullptr;
    return PyLong_FromLong(static_cast<long>(range->first) + 1);
}

PyObject* GetLast(PyObject* object, void* /*closure*/) {
    IndexedRangeObject* range = AsRange(object);
    if (!ValidateRange(range)) return nullptr;
    return PyLong_FromLong(static_cast<long>(range->last) + 1);
}

// The checks both writers share; the 1-based value held to 1 .. 2147483646 in *number.
bool ReadWrittenNumber(IndexedRangeObject* range, PyObject* value, const char* which, long* number) {
    if (!ValidateRange(range)) return false;
    if (value == nullptr) {
        const std::string text = std::string("A %s's ") + which + " attribute cannot be deleted";
        return SetScriptError(PyExc_AttributeError, text.c_str(), ScriptSuffix::None, range->label);
    }
    if (!PyLong_Check(value)) {
        const std::string text = std::string("A %s's ") + which + " attribute must be set to an integer number";
        return SetScriptError(PyExc_TypeError, text.c_str(), ScriptSuffix::None, range->label);
    }
    const long read = PyLong_AsLong(value);
    // -1 is also a legal input, so the error state decides. A number too large for a long raises
    // OverflowError instead of being clamped, while -5 is clamped to 1.
    if (read == -1 && PyErr_Occurred() != nullptr) return false;
    *number = std::clamp<long>(read, 1, kScriptNoneIndex - 1);
    return true;
}

int SetFirst(PyObject* object, PyObject* value, void* /*closure*/) {
    IndexedRangeObject* range = AsRange(object);
    long number = 0;
    if (!ReadWrittenNumber(range, value, "first", &number)) return -1;
    // Moving first beyond last drags last along: indices (2, 5) with 9 written become (8, 8), and
    // an empty range with 4 written becomes (3, 3).
    range->first = static_cast<int32_t>(number - 1);
    range->last = std::max(range->last, range->first);
    return 0;
}

// A value below 1 is held to 1, as for first, so that the range stays well formed.
int SetLast(PyObject* object, PyObject* value, void* /*closure*/) {
    IndexedRangeObject* range = AsRange(object);
    long number = 0;
    if (!ReadWrittenNumber(range, value, "last", &number)) return -1;
    range->last = static_cast<int32_t>(number - 1);
    range->first = std::min(range->first, range->last);
    return 0;
}

PyGetSetDef rangeAttributes[] = {
    {"first", GetFirst, SetFirst, nullptr, nullptr},
    {"last", GetLast, SetLast, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// A bar range's iteration: quendal.Bar objects from first to last, progress (p - first) / length.
bool BarRangeEnded(PyObject* owner, int32_t* position) {
    if (*position < 0 || !BarRangeValidate(owner, nullptr)) return true;
    const IndexedRangeObject* range = AsRange(owner);
    return range->last == kScriptNoneIndex || *position > range->last;
}

PyObject* BarRangeItem(PyObject* owner, int32_t* position) {
    const IndexedRangeObject* range = AsRange(owner);
    // Held in double so that the division keeps its fraction: position 5 in indices (4, 7) gives 1
    // / 4 = 0.25, and the last bar gives 0.75, not 1.
    const double length = static_cast<double>(range->last) - range->first + 1;
    const double progress = length <= 0 ? 0.0 : (*position - range->first) / length;
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&BarType), "OId",
                                 reinterpret_cast<BarRangeObject*>(owner)->fep, static_cast<unsigned int>(*position),
                                 progress);
}

PyObject* BarRangeIterate(PyObject* owner) {
    if (!BarRangeValidate(owner, nullptr)) return nullptr;
    IndexedRangeObject* range = AsRange(owner);
    // The start handed over is the index before first. For first 0 there is none and the cast
    // wraps to 4294967295, so the flag passed before it is false. The range's list goes along so
    // that later shifts and moves can reach the iterator.
    return ScriptMakeIterator(owner, range->iterators, range->first >= 1, static_cast<uint32_t>(range->first - 1),
                              BarRangeEnded, BarRangeItem);
}

}  // namespace

bool IndexedRangeIsWellFormed(const IndexedRangeObject* range) {
    // The unset marker is tested first, since as a large positive number it would pass for a
    // normal last index. A half-empty pair such as (-1, 3) or (3, -2) fails in one branch or the
    // other.
    if (range->first == kScriptNoneIndex || range->last == kScriptNoneIndex) return false;
    bool formed = false;
    if (range->last != kEmptyRangeLast) {
        formed = range->first >= 0 && range->first <= range->last;
    } else {
        formed = range->first == kEmptyRangeFirst;
    }
    if (formed && range->whole != 0) formed = range->first == 0 || IsEmpty(range);
    return formed;
}

void IndexedRangeShift(IndexedRangeObject* range, int32_t position, int32_t count) {
    if (position < 0 || count == 0) return;
    const int64_t p = position;
    int64_t first = range->first;
    int64_t last = range->last;
    // An empty range has no position to keep, so an insertion fills it only when it is whole: 4
    // items at 0 give (0, 3). The iterators are not told in this case.
    if (IsEmpty(range)) {
        if (count > 0 && range->whole != 0) {
            range->first = 0;
            range->last = static_cast<int32_t>(p + count - 1);
        }
        return;
    }
    if (first == kScriptNoneIndex || last == kScriptNoneIndex) return;
    if (count > 0) {
        // For indices (2, 5) and 3 inserted items: at 2 the range moves to (5, 8), at 4 it grows
        // to (2, 8), at 6 it is unchanged. A whole range keeps its first index and grows even for
        // an insertion behind its end.
        if (range->whole != 0 || last >= p) {
            if (first >= p && range->whole == 0) first += count;
            last += count;
        }
    } else {
        const int64_t n = -static_cast<int64_t>(count);
        const int64_t blockLast = p + n - 1;
        // Removals from indices (2, 5): 2 items at 0 give (0, 3), 2 at 3 give (2, 3), 4 at 2 leave
        // it empty, 4 at 4 give (2, 3), and 4 at 0 give (0, 1). A block behind the range changes
        // nothing, but the iterators are still told below. The order matters: the later branches
        // rely on the first two having ruled out blocks clear of the range.
        if (last < p) {
        } else if (blockLast < first) {
            first -= n;
            last -= n;
        } else if (first <= p && blockLast <= last) {
            last -= n;
            if (last < first) {
                first = kEmptyRangeFirst;
                last = kEmptyRangeLast;
            }
        } else if (first < p) {
            last = p - 1;
        } else if (blockLast < last) {
            first = p;
            last -= n;
        } else {
            first = kEmptyRangeFirst;
            last = kEmptyRangeLast;
        }
    }
    range->first = static_cast<int32_t>(first);
    range->last = static_cast<int32_t>(last);
    IteratorListShift(range->iterators, position, count);
}

void IndexedRangeMove(IndexedRangeObject* range, int32_t from, int32_t to, int32_t count) {
    if (range->validator == nullptr || !range->validator(reinterpret_cast<PyObject*>(range), nullptr)) {
        PyErr_Clear();
        return;
    }
    if (from == to || from < 0 || to < 0 || count < 1 || IsEmpty(range)) return;
    const int64_t a = from;
    const int64_t b = to;
    const int64_t n = count;
    const int64_t d = b - a;
    int64_t first = range->first;
    int64_t last = range->last;
    // The range lies within the moved block and travels with it: 3 items from 4 to 10 take (5, 6)
    // to (11, 12). Only this case passes true to the iterators.
    if (first >= a && last < a + n) {
        if (range->whole == 0) first += d;
        last += d;
        range->first = static_cast<int32_t>(first);
        range->last = static_cast<int32_t>(last);
        IteratorListMove(range->iterators, from, to, count, true);
        return;
    }
    // The block starts in the range and lands outside it. Indices (2, 8) with 2 items from 4 sent
    // to 10 become (2, 6); sent to 0 they become (4, 8), because the items ahead of the block were
    // pushed up.
    if (first <= a && a <= last && (last < b || first >= b)) {
        if (first >= b) {
            first += n;
        } else {
            last -= n;
        }
    } else if (first < b && b <= last && last < a) {
        // A block from behind the range lands inside it and is taken in: (2, 5) with 2 items from
        // 8 to 4 becomes (2, 7).
        last += n;
    } else if (first > a && first - n < b && b <= last - n) {
        // A block from before the range lands inside it. The target index counts positions after
        // the block was lifted out, so the bounds are compared less n: (4, 8) with 2 items from 0
        // to 4 becomes (2, 8).
        first -= n;
    } else if (b > a && first >= a + n && last < b + n) {
        // Wholly among the items the block passed on its way toward the end: they moved down by n.
        first -= n;
        last -= n;
    } else if (b < a && first >= b && last < a) {
        // Wholly among the items the block passed on its way toward the start: they moved up by n.
        first += n;
        last += n;
    }
    range->first = static_cast<int32_t>(first);
    range->last = static_cast<int32_t>(last);
    IteratorListMove(range->iterators, from, to, count, false);
}

void FillIndexedRangeTypes() {
    // One spec serves all three types in turn, so whatever is not reassigned carries over:
    // creation, release and the weak list offset throughout, the base and the collector flag from
    // BarRange to SliceRange. Slots that must not carry over are set to null in between, so a slot
    // added for one type has to be checked against those filled after it.
    ScriptTypeSpec spec{};
    spec.name = "quendal.IndexedRange";
    spec.size = sizeof(IndexedRangeObject);
    spec.weakListOffset = offsetof(IndexedRangeObject, weakList);
    spec.create = CreateRange;
    spec.init = InitPlainRange;
    spec.release = ReleaseRange;
    spec.length = RangeLength;
    FillScriptType(&IndexedRangeType, spec);
    IndexedRangeType.tp_getset = rangeAttributes;

    spec.name = "quendal.BarRange";
    spec.size = sizeof(BarRangeObject);
    spec.collected = true;
    spec.init = InitBarRange;
    spec.traverse = TraverseBarRange;
    spec.clear = ClearBarRange;
    spec.length = nullptr;
    spec.iterate = BarRangeIterate;
    spec.base = &IndexedRangeType;
    FillScriptType(&BarRangeType, spec);
    BarRangeType.tp_methods = BarRangeMethods;
    BarRangeType.tp_getset = BarRangeAttributes;
    spec.iterate = nullptr;

    spec.name = "quendal.SliceRange";
    spec.size = sizeof(SliceRangeObject);
    spec.init = InitSliceRange;
    spec.traverse = TraverseSliceRange;
    spec.clear = ClearSliceRange;
    FillScriptType(&SliceRangeType, spec);
    FillSliceRangeMembers();
}

int IndexedRangeSetFirst(PyObject* range, PyObject* value) { return SetFirst(range, value, nullptr); }

int IndexedRangeSetLast(PyObject* range, PyObject* value) { return SetLast(range, value, nullptr); }
