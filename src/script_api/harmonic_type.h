// The operations of quendal.Harmonic that other script types call: filing the Layers and LayerGroups
// made from a harmonic, and passing frame insertions, removals and moves of the note on to its Layers
// (which move their LayerSlices). Making sure a note has a harmonic is note_harmonics.h's. Main thread,
// interpreter lock held; the walks never raise.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

// Files a Layer under its layer index; lists a LayerGroup. False with the interpreter's error when the
// weak reference cannot be made.
bool HarmonicRegisterLayer(HarmonicObject* harmonic, PyObject* layer);
bool HarmonicAddDependent(HarmonicObject* harmonic, PyObject* layerGroup);

// count frames inserted (count > 0) or -count removed at position, or the block of count frames at
// from moved so that its first frame is now at to: passed to every live Layer of the harmonic.
void HarmonicShiftLayerFrames(HarmonicObject* harmonic, int32_t position, int32_t count);
void HarmonicMoveLayerFrames(HarmonicObject* harmonic, int32_t from, int32_t to, int32_t count);
