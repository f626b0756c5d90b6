// quendal.Iterator, the one iterator of every script group and range: its owner answers through two
// callbacks whether the iteration has ended and which item stands at a position. Owners keep weak
// references to their iterators and adjust the positions after model edits, so that an iteration
// neither skips nor repeats items. Relies on script_api/script_registry.h. Main thread, interpreter
// lock held.
#pragma once

#include "script_api/script_object_records.h"

// Makes an iterator over owner (validated by the caller) that starts after position begin, or before
// the first item when withBegin is false; lists a weak reference to it in iterators and installs the
// callbacks. New reference, or null with the error.
PyObject* ScriptMakeIterator(PyObject* owner, ScriptDependents* iterators, bool withBegin, uint32_t begin,
                             IteratorHasEnded hasEnded, IteratorItem item);

// The iterator's next item: "Invalid iterator" for a negative position; the position steps on (0 from
// not started); the end raises StopIteration (null without an error); otherwise the owner's item.
// An iterator a script made itself has no owner callbacks: TypeError.
PyObject* IteratorNext(PyObject* iterator);

// Position adjustments of the live iterators of a list; an iterator not started yet is left alone.
// After count items were inserted (count > 0) or -count removed at position.
void IteratorListShift(ScriptDependents* iterators, int32_t position, int32_t count);
// After one item was removed (removed set) or inserted at position.
void IteratorListStep(ScriptDependents* iterators, int32_t position, bool removed);
// After the block [from, from + count) moved so that its first item is now at to; movedAlong: the
// iteration follows the block.
void IteratorListMove(ScriptDependents* iterators, int32_t from, int32_t to, int32_t count, bool movedAlong);

// Fills the type record (before the interpreter readies it).
void FillIteratorType();
