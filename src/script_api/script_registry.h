// The registries and dependents lists through which script objects follow the model's edits: an owner
// files the live objects it handed out by index (weak references) and lists the ranges and groups that
// depend on its index space; after items are inserted, removed or moved the owner's registry is
// re-keyed, the objects' own indexes rewritten and the dependents adjusted. Walks never raise: dead
// references are skipped. Relies on script_api/indexed_range.h and script_api/script_iterator.h for
// the dependents. Main thread, interpreter lock held.
#pragma once

#include "script_api/script_object_records.h"

// The live object of a weak reference (borrowed), or null when it died.
PyObject* ScriptWeakTarget(PyObject* weakReference);

// Files a new weak reference to object under index. False with the interpreter's error when the
// reference cannot be made (the registry is then unchanged).
bool ScriptRegistryAdd(ScriptRegistry* registry, int32_t index, PyObject* object);
// Appends a weak reference to object; false with the interpreter's error when it cannot be made.
bool ScriptDependentsAdd(ScriptDependents* dependents, PyObject* object);
// Drops the first live reference to object; nothing when it is not listed.
void ScriptDependentsRemove(ScriptDependents* dependents, PyObject* object);

// Releases every weak reference and frees the container; the pointer becomes null.
void ScriptRegistryFree(ScriptRegistry*& registry);
void ScriptDependentsFree(ScriptDependents*& dependents);

// Writes index into the object of the reference when it is alive and a Note, Bar, Slice or LayerSlice.
void ScriptRegistrySetIndex(PyObject* weakReference, int32_t index);

// After count items were inserted (count > 0) or -count removed (count < 0) at position: entries at or
// after the position are re-keyed and their objects' indexes follow; objects of removed items get the
// none index and leave the registry; then the dependents are shifted. Nothing when position < 0 or
// count is 0. dependents may be null.
void ScriptRegistryShift(ScriptRegistry* registry, ScriptDependents* dependents, int32_t position,
                         int32_t count);
// The two halves of the registry part of ScriptRegistryShift.
void ScriptRegistryInsert(ScriptRegistry* registry, int32_t position, int32_t count);
void ScriptRegistryRemove(ScriptRegistry* registry, int32_t position, int32_t count);
// The dependents part: live IndexedRange-derived objects through IndexedRangeShift, live
// LayerSliceGroups' iterators through IteratorListShift.
void ScriptDependentsShift(ScriptDependents* dependents, int32_t position, int32_t count);

// After the block of count items at from moved so that its first item is now at to: the block's
// entries move by to - from, the entries it passed move the other way, dead entries of the block are
// dropped; live ranges are moved by IndexedRangeMove and LayerSliceGroups' iterators by
// IteratorListMove. Nothing unless from != to, count >= 1 and both positions >= 0.
void ScriptRegistryMove(ScriptRegistry* registry, ScriptDependents* dependents, int32_t from, int32_t to,
                        int32_t count);
