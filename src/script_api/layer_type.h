// The operations of quendal.Layer that other script types call: filing the LayerSlices and
// LayerSliceGroups made from a layer, and moving its LayerSlices when frames of the note are inserted,
// removed or moved. Main thread, interpreter lock held; the walks never raise.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

// Files a LayerSlice under its frame position; lists a LayerSliceGroup. False with the interpreter's
// error when the weak reference cannot be made.
bool LayerRegisterSlice(LayerObject* layer, PyObject* layerSlice);
bool LayerAddDependent(LayerObject* layer, PyObject* sliceGroup);

// count frames inserted (count > 0) or -count removed at position: the LayerSlices at or after it are
// renumbered, those of removed frames report themselves deleted, the groups' iterators follow. And the
// block of count frames at from moved so that its first frame is now at to.
void LayerShiftFrames(LayerObject* layer, int32_t position, int32_t count);
void LayerMoveFrames(LayerObject* layer, int32_t from, int32_t to, int32_t count);
