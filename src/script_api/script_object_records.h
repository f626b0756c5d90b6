// The records of the 21 script object types of the "quendal" module and their type objects. A script
// object owns no model data: it holds its owner (a strong reference), one index into the model and the
// registries of the live objects it handed out (weak references, keyed by index). Relies on the Python
// C API. Main thread, interpreter lock held for every field.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// An index field meaning "denotes nothing": never set, or the item was deleted.
constexpr int32_t kScriptNoneIndex = 0x7fffffff;
// A float field meaning "no value was given".
constexpr double kScriptNotGiven = 2147483647.0;
// The empty range.
constexpr int32_t kEmptyRangeFirst = -1;
constexpr int32_t kEmptyRangeLast = -2;

// Index -> weak reference to a live script object; several objects may share an index. Owned by the
// object that keeps it; every weak reference in it is owned by the registry.
using ScriptRegistry = std::multimap<int32_t, PyObject*>;
// Weak references, in order of registration, to the ranges, groups or iterators that depend on an
// owner's index space; owned by the list.
using ScriptDependents = std::vector<PyObject*>;

// The value objects (12.103's library objects) an owner caches, one per attribute; strong references,
// null until first read. The only fields the collector visits on the owners of values.
struct ScriptValueCache {
    PyObject* pitch;
    PyObject* formantPitch;
    PyObject* volume;
    PyObject* panning;
};

// The application singleton quendal.Quendal.
struct QuendalObject {
    PyObject_HEAD
    PyObject* feplist;                            // cached quendal.Feplist, or null
    std::map<uint32_t, PyObject*>* fepRegistry;   // Fep id -> weak reference to its quendal.Fep; owned
    PyObject* attributes;                         // attributes scripts add (dict), or null while fresh
};

// quendal.Fep: one Fep or FepCut of the FepList.
struct FepObject {
    PyObject_HEAD
    uint32_t fepId;              // 0 while fresh; kScriptNoneIndex once invalidated
    int32_t track;               // its track; kScriptNoneIndex when not known
    PyObject* levelObject;       // cached attribute values, strong references or null
    PyObject* selectedNotes;
    PyObject* barsObject;
    ScriptRegistry* notes;       // note index -> quendal.Note
    ScriptRegistry* bars;        // bar index -> quendal.Bar
    ScriptDependents* noteGroups;    // quendal.NoteGroup
    ScriptDependents* ranges;        // quendal.BarRange
    ScriptDependents* fepcutGroups;  // quendal.FepcutGroup
    double progress;             // place in a FepCut loop; kScriptNotGiven when none
    PyObject* weakList;
};

// quendal.Note: one note of a Fep's track.
struct NoteObject {
    PyObject_HEAD
    FepObject* fep;              // owner, strong
    int32_t index;               // note index in the track's first note list
    double progress;
    ScriptRegistry* slices;      // frame index -> quendal.Slice
    ScriptDependents* sliceRanges;   // quendal.SliceRange
    ScriptValueCache values;
    PyObject* slicesObject;      // the cached whole quendal.SliceRange of `slices`, strong, or null
    PyObject* weakList;
};

// The two callbacks through which a quendal.Iterator asks its owner. position is in and out: the
// callback may move it forward to the next existing item.
using IteratorHasEnded = bool (*)(PyObject* owner, int32_t* position);
using IteratorItem = PyObject* (*)(PyObject* owner, int32_t* position);

// quendal.Iterator: the one iterator of every group and range.
struct IteratorObject {
    PyObject_HEAD
    PyObject* owner;             // the group or range, strong
    int32_t position;            // index of the item returned last; kScriptNoneIndex before the first
    IteratorHasEnded hasEnded;   // null for an iterator a script made itself
    IteratorItem item;
    PyObject* weakList;
};

// quendal.Slice: one frame of a note.
struct SliceObject {
    PyObject_HEAD
    NoteObject* note;            // owner, strong
    PyObject* sliceRange;        // the quendal.SliceRange it was made through, strong, or null
    int32_t index;               // frame index within the note body
    double progress;
    ScriptValueCache values;
    PyObject* weakList;
};

// quendal.NoteGroup and quendal.TimeRange: a note set of a Fep.
struct NoteGroupObject {
    PyObject_HEAD
    FepObject* fep;              // owner, strong
    uint32_t setId;              // note-set id; kScriptNoneIndex while fresh
    ScriptDependents* iterators;
    PyObject* cached;            // a cached value object, strong, or null
    PyObject* weakList;
};
struct TimeRangeObject {
    PyObject_HEAD
    FepObject* fep;
    uint32_t setId;
};

// quendal.Bar: one bar of a Fep's track.
struct BarObject {
    PyObject_HEAD
    FepObject* fep;
    int32_t index;               // bar index, 0-based
    double progress;
    PyObject* weakList;
};

// The validator a derived range installs: (range, label or null) -> true, or false with an error.
using IndexedRangeValidator = bool (*)(PyObject* range, const char* label);

// quendal.IndexedRange: first and last index, 0-based and inclusive, of a run of items.
struct IndexedRangeObject {
    PyObject_HEAD
    int32_t first;               // kScriptNoneIndex while unset; -1 when empty
    int32_t last;                // kScriptNoneIndex while unset; -2 when empty
    uint8_t whole;               // stands for all items of its owner
    ScriptDependents* iterators;
    char label[32];              // the derived type's name in messages; empty on a plain range
    IndexedRangeValidator validator;  // null on a plain range
    PyObject* weakList;
};

// quendal.BarRange: a run of bars of a Fep.
struct BarRangeObject {
    IndexedRangeObject range;
    FepObject* fep;              // owner, strong
    PyObject* cached;            // a cached value object, strong, or null
};

// quendal.SliceRange: a run of frames of a note, with the harmonics it takes in.
struct SliceRangeObject {
    IndexedRangeObject range;
    NoteObject* note;            // owner, strong
    uint8_t harmonicMask[48];    // 1 = harmonic included; all 1 when made
    ScriptRegistry* harmonics;   // harmonic index -> quendal.Harmonic
    ScriptDependents* harmonicGroups;
    ScriptValueCache values;
};

// quendal.View: the editing view as one FepScript sees it.
struct ViewObject {
    PyObject_HEAD
    uint32_t scriptId;           // kScriptNoneIndex while fresh
};

// Units of a Feplist's path, the terminator included.
constexpr size_t kFeplistPathUnits = 1024;

// quendal.Feplist, quendal.FepGroup and quendal.FepcutGroup.
struct FeplistObject {
    PyObject_HEAD
    char16_t path[kFeplistPathUnits];  // the FepList file it was made for; empty while fresh or once stale
    ScriptDependents* groups;    // quendal.FepGroup made while it was the application's Feplist
    PyObject* selectedGroup;     // the cached quendal.FepGroup of the marked Feps, strong, or null
};
struct FepGroupObject {
    PyObject_HEAD
    FeplistObject* feplist;      // owner, strong
    uint8_t selected;            // 1: only the Feps marked in the FepList panel
    ScriptDependents* iterators;
    PyObject* weakList;
};
struct FepcutGroupObject {
    PyObject_HEAD
    FepObject* fep;              // owner, strong, or null: no Fep, no FepCuts
    ScriptDependents* iterators; // made by initialisation (the owner is optional)
    PyObject* weakList;
};

// quendal.Harmonic, quendal.Layer and quendal.LayerSlice: a harmonic of a slice range, a layer of a
// harmonic and one frame of a layer.
struct HarmonicObject {
    PyObject_HEAD
    SliceRangeObject* sliceRange;  // owner, strong
    int32_t index;                 // harmonic index, below 48
    double progress;
    ScriptRegistry* layers;        // layer index -> quendal.Layer
    ScriptDependents* layerGroups;
    ScriptValueCache values;
    PyObject* weakList;
};
struct LayerObject {
    PyObject_HEAD
    HarmonicObject* harmonic;      // owner, strong
    int32_t index;                 // layer index, below 254
    double progress;
    ScriptRegistry* slices;        // frame index -> quendal.LayerSlice
    ScriptDependents* sliceGroups; // quendal.LayerSliceGroup
    ScriptValueCache values;
    PyObject* weakList;
};
struct LayerSliceObject {
    PyObject_HEAD
    LayerObject* layer;            // owner, strong
    int32_t index;                 // frame index within the note body
    double progress;
    ScriptValueCache values;
    PyObject* phase;               // the cached quendal.Phase, strong, or null
    PyObject* weakList;
};

// quendal.HarmonicGroup, quendal.LayerGroup and quendal.LayerSliceGroup: the harmonics of a slice
// range, the layers of a harmonic and the frames of a layer.
struct BodyGroupObject {
    PyObject_HEAD
    PyObject* owner;               // SliceRange, Harmonic or Layer, strong
    ScriptDependents* iterators;
    PyObject* weakList;
};

// The type objects, filled by ScriptModuleRegister (script_api/quendal_module.h).
extern PyTypeObject QuendalType;
extern PyTypeObject FepType;
extern PyTypeObject NoteType;
extern PyTypeObject IteratorType;
extern PyTypeObject SliceType;
extern PyTypeObject NoteGroupType;
extern PyTypeObject TimeRangeType;
extern PyTypeObject BarType;
extern PyTypeObject IndexedRangeType;
extern PyTypeObject BarRangeType;
extern PyTypeObject ViewType;
extern PyTypeObject FeplistType;
extern PyTypeObject FepGroupType;
extern PyTypeObject FepcutGroupType;
extern PyTypeObject HarmonicType;
extern PyTypeObject LayerType;
extern PyTypeObject LayerSliceType;
extern PyTypeObject SliceRangeType;
extern PyTypeObject HarmonicGroupType;
extern PyTypeObject LayerGroupType;
extern PyTypeObject LayerSliceGroupType;
