// quendal.Iterator and the adjustment of iterator positions (see script_iterator.h). Relies on the
// registry's weak-reference walk and the shared type slots of script_api/script_type_slots.h. Main
// thread, interpreter lock held.
#include "script_api/script_iterator.h"

#include "script_api/script_error_texts.h"
#include "script_api/script_registry.h"
#include "script_api/script_type_slots.h"

PyTypeObject IteratorType{};

namespace {

PyObject* IteratorCreate(PyTypeObject* type, PyObject* /*arguments*/, PyObject* /*keywords*/) {
    auto* self = reinterpret_cast<IteratorObject*>(type->tp_alloc(type, 0));
    if (self == nullptr) return nullptr;
    self->owner = nullptr;
    self->position = kScriptNoneIndex;
    self->hasEnded = nullptr;
    self->item = nullptr;
    self->weakList = nullptr;
    return reinterpret_cast<PyObject*>(self);
}

int IteratorInit(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<IteratorObject*>(object);
    // Creation leaves all four fields at these values and the first successful call sets the
    // owner, so a second __init__ is refused before it could leak that owner or reset the
    // position.
    if (self->owner != nullptr || self->hasEnded != nullptr || self->item != nullptr ||
        self->position != kScriptNoneIndex) {
        SetScriptError(PyExc_TypeError, "Calling __init__() manually on a quendal.Iterator is not supported",
                       ScriptSuffix::None);
        return -1;
    }
    // The empty name makes the owner positional only, and "$" makes begin keyword only. "I"
    // converts without an overflow check, so a begin of 4294967295 is stored as -1, which
    // IteratorNext refuses.
    static const char* names[] = {"", "begin", nullptr};
    PyObject* owner = nullptr;
    unsigned int begin = kScriptNoneIndex;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O|$I", const_cast<char**>(names), &owner, &begin)) {
        return -1;
    }
    // The parsed owner is borrowed from the argument tuple; this reference keeps it alive as long
    // as the iterator.
    Py_INCREF(owner);
    self->owner = owner;
    self->position = static_cast<int32_t>(begin);
    return 0;
}

void IteratorRelease(PyObject* object) {
    auto* self = reinterpret_cast<IteratorObject*>(object);
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    Py_CLEAR(self->owner);
    Py_TYPE(object)->tp_free(object);
}

// Applies change to the position of every live, started iterator of the list.
template <typename Change>
void ForEachStarted(ScriptDependents* iterators, Change change) {
    if (iterators == nullptr) return;
    for (PyObject* reference : *iterators) {
        PyObject* object = ScriptWeakTarget(reference);
        if (object == nullptr || !PyObject_TypeCheck(object, &IteratorType)) continue;
        auto* iterator = reinterpret_cast<IteratorObject*>(object);
        // An iteration that has not started still begins at item 0, whatever was inserted, removed
        // or moved.
        if (iterator->position == kScriptNoneIndex) continue;
        iterator->position = change(static_cast<int64_t>(iterator->position));
    }
}

// A position of -1 would mean that item 0 comes next, but IteratorNext refuses negative positions.
// The not-started marker has the same effect, as it also steps to 0.
int32_t NoneBelowZero(int64_t position) {
    return position < 0 ? kScriptNoneIndex : static_cast<int32_t>(position);
}

}  // namespace

PyObject* ScriptMakeIterator(PyObject* owner, ScriptDependents* iterators, bool withBegin, uint32_t begin,
                             IteratorHasEnded hasEnded, IteratorItem item) {
    PyObject* arguments = Py_BuildValue("(O)", owner);
    if (arguments == nullptr) return nullptr;
    PyObject* keywords = withBegin ? Py_BuildValue("{s:I}", "begin", static_cast<unsigned int>(begin)) : nullptr;
    if (withBegin && keywords == nullptr) {
        Py_DECREF(arguments);
        return nullptr;
    }
    // The callbacks cannot travel as Python arguments, and IteratorInit refuses an object that
    // already has them, so they are installed only after the call.
    PyObject* iterator = PyObject_Call(reinterpret_cast<PyObject*>(&IteratorType), arguments, keywords);
    Py_DECREF(arguments);
    Py_XDECREF(keywords);
    if (iterator == nullptr) return nullptr;
    if (!ScriptDependentsAdd(iterators, iterator)) {
        Py_DECREF(iterator);
        return nullptr;
    }
    auto* self = reinterpret_cast<IteratorObject*>(iterator);
    self->hasEnded = hasEnded;
    self->item = item;
    return iterator;
}

PyObject* IteratorNext(PyObject* object) {
    auto* self = reinterpret_cast<IteratorObject*>(object);
    if (self->position < 0) {
        SetScriptError(PyExc_RuntimeError, "Invalid iterator", ScriptSuffix::Report);
        return nullptr;
    }
    if (self->hasEnded == nullptr || self->item == nullptr || self->owner == nullptr) {
        SetScriptError(PyExc_TypeError, "This iterator was not made by a group or range and has no items",
                       ScriptSuffix::None);
        return nullptr;
    }
    // The position names the item given last, so it steps before the end is tested: a begin of 4
    // gives item 5 first.
    self->position = self->position == kScriptNoneIndex ? 0 : self->position + 1;
    PyObject* owner = self->owner;
    // This reference keeps the owner alive through both callbacks, even if the iterator is
    // released meanwhile.
    Py_INCREF(owner);
    const bool ended = self->hasEnded(owner, &self->position);
    PyObject* result = nullptr;
    // An error raised by the end test also skips the item and goes out with the null result; null
    // without an error ends the loop.
    if (PyErr_Occurred() == nullptr && !ended) result = self->item(owner, &self->position);
    Py_DECREF(owner);
    return result;
}

void IteratorListShift(ScriptDependents* iterators, int32_t position, int32_t count) {
    if (count == 0) return;
    const int64_t p = position;
    if (count > 0) {
        // With 2 items inserted at 3, an iterator at 3 moves to 5, while one at 2 stays and gives
        // the first inserted item next.
        ForEachStarted(iterators, [&](int64_t at) { return static_cast<int32_t>(at >= p ? at + count : at); });
        return;
    }
    const int64_t n = -static_cast<int64_t>(count);
    // An iterator on a removed item falls back to the one before the gap. With items 3 and 4
    // removed, positions 3 and 4 both become 2, so the next step gives the former item 5 at its
    // new index 3; position 5 becomes 3. A removal from 0 can lead below zero, which becomes not
    // started.
    ForEachStarted(iterators, [&](int64_t at) {
        if (at < p - 1) return static_cast<int32_t>(at);
        if (at <= p + n - 2) return NoneBelowZero(p - 1);
        return NoneBelowZero(at - n);
    });
}

void IteratorListStep(ScriptDependents* iterators, int32_t position, bool removed) {
    const int64_t p = position;
    // Removing item 3 takes an iterator from 3 back to 2, so its next step gives the item that
    // followed; inserting at 3 takes it to 4, still on its old item.
    ForEachStarted(iterators, [&](int64_t at) {
        if (at < p) return static_cast<int32_t>(at);
        return removed ? NoneBelowZero(at - 1) : static_cast<int32_t>(at + 1);
    });
}

void IteratorListMove(ScriptDependents* iterators, int32_t from, int32_t to, int32_t count, bool movedAlong) {
    const int64_t a = from;
    const int64_t b = to;
    const int64_t n = count;
    ForEachStarted(iterators, [&](int64_t at) {
        // Here every started iterator shifts by the same distance, without a test that it stands
        // inside the block.
        if (movedAlong) return NoneBelowZero(at + (b - a));
        // The iteration goes on with what followed the block at its old place. Moving items 5 and
        // 6 to 2 sets positions 5 and 6 to 6, so item 7 is next; moving 2 and 3 to 5 sets them to
        // 1, so the former item 4, now at 2, is next.
        if (at >= a && at < a + n) return b < a ? static_cast<int32_t>(a + n - 1) : NoneBelowZero(a - 1);
        // Items the block jumped over slide by its length to the other side: in these two moves, 2
        // to 4 become 4 to 6, and 4 to 6 become 2 to 4.
        if (at >= b && at < a) return static_cast<int32_t>(at + n);
        if (at >= a + n && at < b + n) return static_cast<int32_t>(at - n);
        return static_cast<int32_t>(at);
    });
}

void FillIteratorType() {
    ScriptTypeSpec spec{};
    spec.name = "quendal.Iterator";
    spec.size = sizeof(IteratorObject);
    // Weak references need this offset, and the owners' lists hold their iterators only through
    // such references.
    spec.weakListOffset = offsetof(IteratorObject, weakList);
    spec.create = IteratorCreate;
    spec.init = IteratorInit;
    spec.release = IteratorRelease;
    FillScriptType(&IteratorType, spec);
    IteratorType.tp_iter = PyObject_SelfIter;
    IteratorType.tp_iternext = IteratorNext;
}
