// Registries and dependents lists of script objects (see script_registry.h). Relies on the range and
// iterator adjustments of script_api/indexed_range.h and script_api/script_iterator.h. Main thread,
// interpreter lock held.
#include "script_api/script_registry.h"

#include <utility>

#include "script_api/indexed_range.h"
#include "script_api/script_iterator.h"

namespace {

// Derived types pass too, because PyObject_TypeCheck accepts subtypes. The casts to
// IndexedRangeObject elsewhere rely on this, together with the base record being the first member
// of the bar and slice ranges.
bool IsRangeObject(PyObject* object) {
    const int answer = PyObject_TypeCheck(object, &IndexedRangeType);
    return answer != 0;
}

// The slice range above a layer slice group's layer, or null.
IndexedRangeObject* GroupSliceRange(PyObject* group) {
    // The owner of a body group may also be a slice range or a harmonic, so this cast holds only
    // after the caller has checked for LayerSliceGroupType.
    auto* layer = reinterpret_cast<LayerObject*>(reinterpret_cast<BodyGroupObject*>(group)->owner);
    if (layer == nullptr || layer->harmonic == nullptr || layer->harmonic->sliceRange == nullptr) return nullptr;
    return &layer->harmonic->sliceRange->range;
}

// True when the object carries the none index in its own index field.
bool IsDeleted(PyObject* object) {
    // A dead target counts as not deleted. That does no harm, since ScriptRegistrySetIndex then
    // finds nothing to write to.
    if (object == nullptr) return false;
    // Types without a branch below keep 0 and so are never taken for deleted.
    int32_t index = 0;
    if (PyObject_TypeCheck(object, &NoteType)) {
        index = reinterpret_cast<NoteObject*>(object)->index;
    } else if (PyObject_TypeCheck(object, &BarType)) {
        index = reinterpret_cast<BarObject*>(object)->index;
    } else if (PyObject_TypeCheck(object, &SliceType)) {
        index = reinterpret_cast<SliceObject*>(object)->index;
    } else if (PyObject_TypeCheck(object, &LayerSliceType)) {
        index = reinterpret_cast<LayerSliceObject*>(object)->index;
    }
    return index == kScriptNoneIndex;
}

}  // namespace

PyObject* ScriptWeakTarget(PyObject* weakReference) {
    if (weakReference == nullptr) return nullptr;
    // The result is borrowed: a caller that runs code able to release the object must take its own
    // reference first, as the walks over dependents do.
    PyObject* target = PyWeakref_GetObject(weakReference);
    if (target == nullptr) {
        // A null here means an interpreter error was set. It is cleared so that walks can skip the
        // entry without leaving an exception behind.
        PyErr_Clear();
        return nullptr;
    }
    return target == Py_None ? nullptr : target;
}

bool ScriptRegistryAdd(ScriptRegistry* registry, int32_t index, PyObject* object) {
    // Without a registry nothing is filed, yet the call succeeds; false is kept for a pending
    // Python error.
    if (registry == nullptr) return true;
    PyObject* reference = PyWeakref_NewRef(object, nullptr);
    if (reference == nullptr) return false;
    // The new reference's count passes to the registry, so whoever takes the entry out must
    // release it. Objects already filed under the same index stay.
    registry->emplace(index, reference);
    return true;
}

bool ScriptDependentsAdd(ScriptDependents* dependents, PyObject* object) {
    if (dependents == nullptr) return true;
    PyObject* reference = PyWeakref_NewRef(object, nullptr);
    if (reference == nullptr) return false;
    dependents->push_back(reference);
    return true;
}

void ScriptDependentsRemove(ScriptDependents* dependents, PyObject* object) {
    if (dependents == nullptr) return;
    for (auto it = dependents->begin(); it != dependents->end(); ++it) {
        if (ScriptWeakTarget(*it) != object) continue;
        Py_DECREF(*it);
        dependents->erase(it);
        // Erasing invalidates the iterator, so the walk ends here; a further reference to the same
        // object would stay listed.
        return;
    }
}

void ScriptRegistryFree(ScriptRegistry*& registry) {
    if (registry == nullptr) return;
    ScriptRegistry* owned = registry;
    // The caller's pointer is cleared before anything is released, so code reached during the
    // release finds no half-freed registry.
    registry = nullptr;
    for (auto& entry : *owned) Py_XDECREF(entry.second);
    delete owned;
}

void ScriptDependentsFree(ScriptDependents*& dependents) {
    if (dependents == nullptr) return;
    ScriptDependents* owned = dependents;
    dependents = nullptr;
    for (PyObject* reference : *owned) Py_XDECREF(reference);
    delete owned;
}

// The index is not at one shared offset in these records, so each type needs its own cast. Objects
// of other types are left unchanged.
void ScriptRegistrySetIndex(PyObject* weakReference, int32_t index) {
    PyObject* object = ScriptWeakTarget(weakReference);
    if (object == nullptr) return;
    if (PyObject_TypeCheck(object, &NoteType)) {
        reinterpret_cast<NoteObject*>(object)->index = index;
    } else if (PyObject_TypeCheck(object, &BarType)) {
        reinterpret_cast<BarObject*>(object)->index = index;
    } else if (PyObject_TypeCheck(object, &SliceType)) {
        reinterpret_cast<SliceObject*>(object)->index = index;
    } else if (PyObject_TypeCheck(object, &LayerSliceType)) {
        reinterpret_cast<LayerSliceObject*>(object)->index = index;
    }
}

void ScriptRegistryInsert(ScriptRegistry* registry, int32_t position, int32_t count) {
    if (registry == nullptr || position < 0 || count <= 0) return;
    // Re-keyed entries gather in a separate map, because adding them to the registry during the
    // walk would put them ahead of the iterator to be shifted again. With position 3 and count 2,
    // keys 1, 3, 4 become 1, 5, 6.
    ScriptRegistry moved;
    auto first = registry->lower_bound(position);
    for (auto it = first; it != registry->end(); ++it) {
        ScriptRegistrySetIndex(it->second, it->first + count);
        moved.emplace(it->first + count, it->second);
    }
    // The old entries go before the merge, or each reference would be filed twice. Neither step
    // touches reference counts, so ownership simply passes to the new keys.
    registry->erase(first, registry->end());
    registry->merge(moved);
}

void ScriptRegistryRemove(ScriptRegistry* registry, int32_t position, int32_t count) {
    if (registry == nullptr || position < 0 || count >= 0) return;
    // Widened before negating, so that even the lowest int32_t count has a valid positive
    // counterpart. Position 2 with count -3 gives blockEnd 5: keys 2 to 4 are dropped and key 7
    // becomes 4.
    const int64_t removed = -static_cast<int64_t>(count);
    const int64_t blockEnd = position + removed;
    ScriptRegistry moved;
    auto first = registry->lower_bound(position);
    for (auto it = first; it != registry->end(); ++it) {
        if (it->first < blockEnd) {
            // The script may still hold the object, so it is marked while the reference can still
            // reach it; once out of the registry, later shifts no longer find it.
            ScriptRegistrySetIndex(it->second, kScriptNoneIndex);
            Py_XDECREF(it->second);
            continue;
        }
        const int32_t index = static_cast<int32_t>(it->first - removed);
        ScriptRegistrySetIndex(it->second, index);
        moved.emplace(index, it->second);
    }
    registry->erase(first, registry->end());
    registry->merge(moved);
}

void ScriptDependentsShift(ScriptDependents* dependents, int32_t position, int32_t count) {
    if (dependents == nullptr || position < 0 || count == 0) return;
    // A shift may release objects (and so change no list of ours), but take references while touching.
    for (size_t i = 0; i < dependents->size(); ++i) {
        PyObject* object = ScriptWeakTarget((*dependents)[i]);
        if (object == nullptr) continue;
        // The target is only borrowed, and adjusting it may release objects; this reference keeps
        // it alive until the work on it is done.
        Py_INCREF(object);
        if (IsRangeObject(object)) {
            IndexedRangeShift(reinterpret_cast<IndexedRangeObject*>(object), position, count);
        } else if (PyObject_TypeCheck(object, &LayerSliceGroupType)) {
            IteratorListShift(reinterpret_cast<BodyGroupObject*>(object)->iterators, position, count);
        }
        Py_DECREF(object);
    }
}

void ScriptRegistryShift(ScriptRegistry* registry, ScriptDependents* dependents, int32_t position,
                         int32_t count) {
    if (position < 0 || count == 0) return;
    if (count > 0) {
        ScriptRegistryInsert(registry, position, count);
    } else {
        ScriptRegistryRemove(registry, position, count);
    }
    // Dependents receive the same signed count and are adjusted even when the registry is null.
    ScriptDependentsShift(dependents, position, count);
}

// The target position is where the block starts after the move, not a gap counted before it.
// Moving 2 items from 1 to 4 sends 1, 2 to 4, 5 while the passed items 3, 4, 5 become 1, 2, 3;
// moving them back from 4 to 1 reverses this.
void ScriptRegistryMove(ScriptRegistry* registry, ScriptDependents* dependents, int32_t from, int32_t to,
                        int32_t count) {
    if (from == to || count < 1 || from < 0 || to < 0) return;
    const int64_t a = from;
    const int64_t b = to;
    const int64_t n = count;
    if (registry != nullptr) {
        std::vector<std::pair<int32_t, PyObject*>> block;
        ScriptRegistry rest;
        for (auto& entry : *registry) {
            const int64_t index = entry.first;
            if (index >= a && index < a + n) {
                block.emplace_back(entry.first, entry.second);
                continue;
            }
            int64_t moved = index;
            if (b > a && index >= a + n && index < b + n) moved = index - n;
            if (b < a && index >= b && index < a) moved = index + n;
            // A passed object that already carries the none index keeps it, so a move does not
            // bring it back to life; only its key changes.
            if (moved != index && !IsDeleted(ScriptWeakTarget(entry.second))) {
                ScriptRegistrySetIndex(entry.second, static_cast<int32_t>(moved));
            }
            rest.emplace(static_cast<int32_t>(moved), entry.second);
        }
        // The block is filed after the walk, so at a shared key its entries follow those already
        // there.
        for (auto& entry : block) {
            if (ScriptWeakTarget(entry.second) == nullptr) {
                Py_DECREF(entry.second);
                continue;
            }
            const int32_t index = static_cast<int32_t>(entry.first + (b - a));
            ScriptRegistrySetIndex(entry.second, index);
            rest.emplace(index, entry.second);
        }
        // The old map is discarded with plain pointers in it, so no count drops: each reference
        // now belongs to its new entry or was released above.
        registry->swap(rest);
    }
    if (dependents == nullptr) return;
    for (size_t i = 0; i < dependents->size(); ++i) {
        PyObject* object = ScriptWeakTarget((*dependents)[i]);
        if (object == nullptr) continue;
        Py_INCREF(object);
        if (IsRangeObject(object)) {
            IndexedRangeMove(reinterpret_cast<IndexedRangeObject*>(object), from, to, count);
        } else if (PyObject_TypeCheck(object, &LayerSliceGroupType)) {
            const IndexedRangeObject* range = GroupSliceRange(object);
            // True only when the group's slice range lies wholly inside the moved block. For from
            // 1 and count 2, the range 1 to 2 qualifies and 1 to 3 does not; the last test
            // excludes the empty range, whose last is -2.
            const bool along = range != nullptr && range->first >= from && range->first != kScriptNoneIndex &&
                               static_cast<int64_t>(range->last) < a + n && range->last >= 0;
            IteratorListMove(reinterpret_cast<BodyGroupObject*>(object)->iterators, from, to, count, along);
        }
        Py_DECREF(object);
    }
}
