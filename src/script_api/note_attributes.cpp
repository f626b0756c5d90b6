// The attributes of quendal.Note: times, pitch, formant pitch, volume and panning value objects, the
// percussion flag, loop progress, slices and their count, the instrument (the note's layer), the stretch
// scale, inharmonicity, its group and locked state, with the setters that change the note through the
// script edit guard. Relies on the note's records (document/notes/note_record.h, note_data.h), the value
// objects (script_api/script_value_objects.h), the editor's transposition, the instrument definitions
// and layers, and note sets and groups. Main thread, interpreter lock held; model writes under the edit
// lock ScriptBeginTrackEdit takes for the script call.
#include <algorithm>
#include <cmath>
#include <string>

#include "document/tracks/layer_record.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_group_selection.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_transpose.h"
#include "document/harmonics/frequency_limits.h"
#include "document/view_ranges.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_types.h"
#include "recognition/layer_changes.h"
#include "document/tracks/layer_operations.h"
#include "script_api/note_mean_pan.h"
#include "script_api/note_type.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_validators.h"
#include "script_api/script_value_objects.h"
#include "scripting/host/script_track_edit.h"

namespace {

// Implements the properties that Python reads and writes on a Note. A getter validates the note
// object and reads the native record afresh, while pitch, formant pitch, volume and panning go
// through value objects kept in slots of the note object. A setter validates the note, refuses
// deletion, checks the new value, opens the script's edit and only then changes the record or its
// body. The four value setters finish by rebinding their slot to the assigned object, so a later
// read and the model stay in step. Percussion notes silently ignore new values for pitch, formant
// pitch and inharmonicity.
constexpr ScriptSuffix kReport = ScriptSuffix::Report;

// The most units of a layer name, its terminator included.
constexpr size_t kLayerNameUnits = 128;

NoteObject* Of(PyObject* self) { return reinterpret_cast<NoteObject*>(self); }

// The validated note's record and track.
DLNote* Record(PyObject* self) { return ScriptNoteRecord(Of(self)); }
// These helpers read through the note object's fep pointer without checks, so they belong after a
// successful NoteValidate.
int32_t TrackOf(PyObject* self) { return Of(self)->fep->track; }
uint32_t FepIdOf(PyObject* self) { return Of(self)->fep->fepId; }

bool IsPercussion(PyObject* self) { return NoteDataIsPercussion(Record(self)->part.body); }

// The guard of a setter's model change for this note.
bool BeginEdit(PyObject* self, bool commit, bool checkLocked) {
    return ScriptBeginTrackEdit(FepIdOf(self), Of(self)->index, commit, false, 0, checkLocked);
}

// Sets the exception and returns the -1 by which a Python setter signals failure, so a refusal
// fits in one return statement.
int Refuse(PyObject* type, const char* text) {
    PyErr_SetString(type, text);
    return -1;
}

// The note's layer id; 65535 and a note without body count as 0.
uint16_t LayerIdOf(const DLNote* note) {
    if (note->part.body == nullptr) return 0;
    const uint16_t id = note->part.body->layerBlock[0].layerId;
    return id == 0xFFFF ? 0 : id;
}

// The body's value at sample (layer l, frame t) of harmonic h runs over every frame, harmonic and layer.
template <typename Visit>
void ForEachEntry(DLNoteData* body, Visit visit) {
    const int32_t frames = NoteDataFrameCount(body);
    for (int32_t t = 0; t < frames; ++t) {
        for (uint32_t h = 0; h < body->harmonicCount; ++h) {
            DLHarmonicData* harmonic = body->harmonics[h];
            if (harmonic == nullptr) continue;
            // The tables hold one whole layer after another, so the index is layer times frame
            // count plus frame: with 100 frames, layer 2 at frame 5 is entry 205. A visitor that
            // changes the body's frame or layer counts would break this walk.
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) visit(harmonic, static_cast<size_t>(l) * frames + t);
        }
    }
}

// ---- getters

PyObject* GetStart(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    return PyFloat_FromDouble(Record(self)->start);
}

PyObject* GetEnd(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    return PyFloat_FromDouble(Record(self)->end);
}

PyObject* GetDuration(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    const DLNote* note = Record(self);
    return PyFloat_FromDouble(note->end - note->start);
}

PyObject* GetPitch(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    // The slot passed here is the one SetPitch rebinds. The other three value getters pair with
    // their setters in the same way, so getter and setter must name the same slot and kind.
    return ScriptValueRead(self, &Of(self)->values.pitch, ScriptValueKind::NotePitch);
}

PyObject* GetFormantPitch(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.formantPitch, ScriptValueKind::FormantPitch);
}

PyObject* GetVolume(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.volume, ScriptValueKind::Volume);
}

PyObject* GetPanning(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.panning, ScriptValueKind::Panning);
}

PyObject* GetPercussion(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    return PyBool_FromLong(IsPercussion(self));
}

PyObject* GetProgress(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    // Progress exists just for note objects that were given one. For the others the marker value
    // is turned into an error, so it never reaches a script as a number.
    if (Of(self)->progress == kScriptNotGiven) {
        PyErr_SetString(PyExc_RuntimeError, "Progress of Note through a loop not available");
        return nullptr;
    }
    return PyFloat_FromDouble(Of(self)->progress);
}

PyObject* GetSliceDuration(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    return PyFloat_FromDouble(DLNoteTimeStep(Record(self), TrackOf(self)));
}

PyObject* GetNumberOfSlices(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    return PyLong_FromLong(ScriptNoteFrameCount(Of(self)));
}

PyObject* GetNumberOfHarmonics(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    return PyLong_FromLong(Record(self)->part.body->harmonicCount);
}

// Returns a range over the whole note and keeps it on the note object for later reads. A kept
// range is reused only while it still validates. Otherwise its error is cleared, the reference is
// dropped and a new range is built.
PyObject* GetSlices(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    NoteObject* note = Of(self);
    if (note->slicesObject != nullptr) {
        if (SliceRangeValidate(note->slicesObject, nullptr)) {
            Py_INCREF(note->slicesObject);
            return note->slicesObject;
        }
        PyErr_Clear();
        Py_CLEAR(note->slicesObject);
    }
    const int32_t frames = ScriptNoteFrameCount(note);
    // The last index is inclusive, so 100 frames give the range 0 to 99. A note without frames
    // gets the reserved empty pair, because 0 to -1 would have to stand for "empty" otherwise.
    PyObject* range = frames > 0 ? PyObject_CallFunction(reinterpret_cast<PyObject*>(&SliceRangeType), "OiiO", self, 0,
                                                         frames - 1, Py_True)
                                 : PyObject_CallFunction(reinterpret_cast<PyObject*>(&SliceRangeType), "OiiO", self,
                                                         kEmptyRangeFirst, kEmptyRangeLast, Py_True);
    if (range == nullptr) return nullptr;
    // Two references are needed, one for the note's slot and one for the caller. The constructor's
    // result supplies the first and this increment the second.
    Py_INCREF(range);
    note->slicesObject = range;
    return range;
}

PyObject* GetInstrument(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    const uint16_t id = LayerIdOf(Record(self));
    // The id is checked against the table's size before the lookup. An id outside it, or a
    // definition without a name, reads as "Unknown" instead of raising.
    const char16_t* name = id < kInstrumentTypeCount ? InstrumentDefinitionName(id) : nullptr;
    if (name == nullptr || name[0] == 0) return PyUnicode_FromString("Unknown");
    size_t length = 0;
    while (name[length] != 0) ++length;
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(name), static_cast<Py_ssize_t>(length * 2), "replace",
                                 nullptr);
}

PyObject* GetScale(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    return PyFloat_FromDouble(DLNoteStretchRatio(Record(self), TrackOf(self)));
}

PyObject* GetInharmonicity(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    if (IsPercussion(self)) return PyFloat_FromDouble(0.0);
    return PyFloat_FromDouble(Record(self)->part.body->inharmonicity);
}

// A note set of the note's group (members sorted, its extent set), without the note itself when
// withoutSelf; null with nothing made when that leaves it empty or the set cannot be made.
NoteSet* GroupSet(PyObject* self, bool withoutSelf) {
    // Builds the set in steps that depend on their order: gather the members, sort them, drop the
    // note itself if asked, then measure the extent. The extent thus covers just the notes that
    // remain. The set is registered under an id as soon as it is made, so the empty case has to
    // remove it again.
    const int32_t track = TrackOf(self);
    const auto index = static_cast<uint32_t>(Of(self)->index);
    NoteSet* set = NoteSetAppendNew(static_cast<int16_t>(track), 16, false);
    if (set == nullptr) return nullptr;
    float earliest = 0.0f;
    float latest = 0.0f;
    const bool members = NoteGroupMembers(index, &earliest, &latest, track, set, 0, 1, 1);
    if (members && set->count > 1) std::sort(set->indexes, set->indexes + set->count);
    if (withoutSelf) {
        // Closes the gap in place: kept entries move down over the removed one, so the sorted
        // order survives. Without index 7, the members 3, 7, 9 become 3, 9 with a count of 2.
        uint32_t kept = 0;
        for (uint32_t k = 0; k < set->count; ++k) {
            if (set->indexes[k] != index) set->indexes[kept++] = set->indexes[k];
        }
        set->count = kept;
    }
    if (set->count == 0) {
        NoteSetRemove(set->id);
        return nullptr;
    }
    const DLTrack* record = ScriptFepTrackRecord(Of(self)->fep);
    // The value -1 marks an extent not set yet. The first member replaces it because of the test
    // for a negative start, and later members can then only widen the extent.
    set->start = -1.0f;
    set->end = -1.0f;
    for (uint32_t k = 0; k < set->count; ++k) {
        const DLNote& note = record->noteLists[0].notes[set->indexes[k]];
        if (set->start < 0.0f || note.start < set->start) set->start = note.start;
        if (note.end > set->end) set->end = note.end;
    }
    return set;
}

// The Python object is given the set's id, not its pointer.
PyObject* NoteGroupOf(PyObject* self, NoteSet* set) {
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteGroupType), "OI", Of(self)->fep, set->id);
}

PyObject* GetGroup(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    NoteSet* set = GroupSet(self, false);
    if (set == nullptr) return PyErr_NoMemory();
    return NoteGroupOf(self, set);
}

PyObject* GetGroupedNotes(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    NoteSet* set = GroupSet(self, true);
    // A note with no other members in its group leaves an empty set, which GroupSet returns as
    // null and a script sees as None.
    if (set == nullptr) Py_RETURN_NONE;
    return NoteGroupOf(self, set);
}

PyObject* GetLocked(PyObject* self, void*) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    return PyBool_FromLong(NoteIsOnLockedLayer(Record(self), TrackOf(self), 0));
}

// ---- setters

int SetPitch(PyObject* self, PyObject* value, void*) {
    if (!NoteValidate(self, nullptr)) return -1;
    // Python calls a setter with a null value for "del note.pitch", so this test must come before
    // any use of the value. The other setters do the same.
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Note's pitch cannot be deleted");
    if (IsPercussion(self)) return 0;
    double midi = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::NotePitch, value, "Note", "pitch", &midi, &unused)) return -1;
    if (!BeginEdit(self, true, true)) return -1;
    // Held to the full pitch range before the difference is taken. A note at 60 with a target of
    // 62 is moved by 2, and an equal target skips the transposition.
    const float target = std::clamp(static_cast<float>(midi), FullPitchRange[0], FullPitchRange[1]);
    const DLNote* record = Record(self);
    if (record != nullptr && target != record->part.pitch) {
        TransposeNote(TrackOf(self), static_cast<uint32_t>(Of(self)->index), 0, 0, 0, 0, 1, 0, -1, -1, true, false,
                      target - record->part.pitch);
    }
    return ScriptValueRebind(self, &Of(self)->values.pitch, ScriptValueKind::NotePitch, value) ? 0 : -1;
}

int SetFormantPitch(PyObject* self, PyObject* value, void*) {
    if (!NoteValidate(self, nullptr)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Note's formant_pitch cannot be deleted");
    if (IsPercussion(self)) return 0;
    double hertz = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::FormantPitch, value, "Note", "formant_pitch", &hertz, &unused)) return -1;
    const float f = std::clamp(static_cast<float>(hertz), FrequencyLimitLow, FrequencyLimitHigh);
    if (!BeginEdit(self, false, true)) return -1;
    DLNote* record = Record(self);
    DLNoteData* body = record->part.body;
    if (body->formant != nullptr) {
        const float current = NoteFormantAtFrame(record, -1, -1, true, TrackOf(self));
        // Scales the curve by wanted over present formant, which keeps its shape: from 500 to 1000
        // the ratio is 2, and an entry of 400 becomes 800. A present value of 0 gives no usable
        // ratio, so 0 then marks that the curve is to be filled with the target instead.
        const double ratio = current != 0.0f ? static_cast<double>(f) / current : 0.0;
        const int32_t frames = NoteDataPitchFrameCount(body);
        for (int32_t t = 0; t < frames; ++t) {
            float& v = body->formant[t];
            // An entry of 0 would stay 0 under any ratio, so it takes the target directly.
            v = ratio == 0.0 || v == 0.0f ? f : static_cast<float>(ratio * v);
        }
    }
    return ScriptValueRebind(self, &Of(self)->values.formantPitch, ScriptValueKind::FormantPitch, value) ? 0 : -1;
}

int SetVolume(PyObject* self, PyObject* value, void*) {
    if (!NoteValidate(self, nullptr)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Note's volume cannot be deleted");
    double amplitude = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Volume, value, "Note", "volume", &amplitude, &unused)) return -1;
    // Script amplitudes are scaled by 32767 to the stored units, so 0.5 becomes 16383.5. A
    // negative amplitude counts as silence.
    const float target = std::max(0.0f, static_cast<float>(amplitude * 32767.0));
    if (!BeginEdit(self, false, true)) return -1;
    DLNote* record = Record(self);
    DLNoteData* body = record->part.body;
    const float current = NoteVolumeAtFrame(record, -1, -1, nullptr);
    // A note that already sounds is multiplied by one gain, which keeps the balance between its
    // harmonics, layers and frames. A silent note has no balance to keep and would make the gain a
    // division by zero, so it takes the other branch.
    if (current != 0.0f) {
        const float gain = target / current;
        if (gain != 1.0f) {
            ForEachEntry(body, [gain](DLHarmonicData* harmonic, size_t at) {
                // The added 0.5 makes the cast round to the nearest unit: a gain of 1.5 on 101
                // gives 152.0, stored as 152. The cap is applied before the cast, so a large gain
                // cannot wrap around in the 16-bit field. Entries that hit the cap lose their
                // exact proportion to the rest.
                const float scaled = std::min(32767.0f, gain * static_cast<float>(harmonic->amplitude[at]) + 0.5f);
                harmonic->amplitude[at] = static_cast<uint16_t>(scaled);
            });
        }
    } else {
        uint32_t layers = 0;
        for (uint32_t h = 0; h < body->harmonicCount; ++h) layers += body->layerCounts[h];
        if (layers > 0) {
            // Shares the target evenly over the layers of the harmonics, with the fraction cut
            // off: 16383.5 over 10 layers gives 1638 in each entry. The test above keeps a body
            // without layers from dividing by zero.
            const auto spread = static_cast<uint16_t>(std::min(32767.0f, target / static_cast<float>(layers)));
            ForEachEntry(body, [spread](DLHarmonicData* harmonic, size_t at) { harmonic->amplitude[at] = spread; });
        }
    }
    return ScriptValueRebind(self, &Of(self)->values.volume, ScriptValueKind::Volume, value) ? 0 : -1;
}

int SetPanning(PyObject* self, PyObject* value, void*) {
    if (!NoteValidate(self, nullptr)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Note's panning cannot be deleted");
    double angle = 0.0;
    double distance = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Panning, value, "Note", "panning", &angle, &distance, "Panning")) return -1;
    const auto fangle = static_cast<float>(angle);
    // The limits are tested on the float form of the angle, and a value outside them raises a
    // TypeError, as does a distance other than exactly 1. Both tests come before the edit is
    // opened.
    if (fangle < -45.0f || fangle > 45.0f) {
        return Refuse(PyExc_TypeError, "Panning angle must currently be between -45 (left) and 45 degrees (right)");
    }
    if (static_cast<float>(distance) != 1.0f) return Refuse(PyExc_TypeError, "Panning distance must currently be set to 1");
    if (!BeginEdit(self, false, true)) return -1;
    DLNote* record = Record(self);
    const int32_t target = AngleToPan(angle);
    const auto mean = static_cast<float>(DLNoteMeanPan(record, -1, -1, nullptr, -1, false));
    // The note is shifted as a whole, so the spread between its entries survives. With a mean of
    // 1000 and a target of 3000, an entry of 500 moves to 2500.
    const float delta = static_cast<float>(target) - mean;
    if (delta != 0.0f) {
        ForEachEntry(record->part.body, [delta](DLHarmonicData* harmonic, size_t at) {
            // Limited to plus or minus 32767 before rounding, so the result fits the 16-bit field.
            // Entries stopped at the limit end up closer to the others than before.
            const float moved = std::clamp(static_cast<float>(harmonic->pan[at]) + delta, -32767.0f, 32767.0f);
            harmonic->pan[at] = static_cast<int16_t>(std::lround(moved));
        });
    }
    return ScriptValueRebind(self, &Of(self)->values.panning, ScriptValueKind::Panning, value) ? 0 : -1;
}

int SetInstrument(PyObject* self, PyObject* value, void*) {
    if (!NoteValidate(self, nullptr)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Note's layer cannot be deleted");
    if (!PyUnicode_Check(value)) return Refuse(PyExc_TypeError, "A Note's layer must be a string");
    PyObject* encoded = PyUnicode_AsUTF16String(value);
    if (encoded == nullptr) {
        PyErr_Clear();
        SetScriptError(PyExc_RuntimeError, "Layer could not be set", kReport);
        return -1;
    }
    // The encoding starts with a byte-order mark.
    const auto* units = reinterpret_cast<const char16_t*>(PyBytes_AsString(encoded)) + 1;
    const auto count = static_cast<size_t>(PyBytes_Size(encoded) / 2 - 1);
    // Cuts a long name to 127 units, which leaves room for the terminator within the 128 that a
    // layer name may have.
    std::u16string name(units, std::min(count, kLayerNameUnits - 1));
    Py_DECREF(encoded);
    if (name.empty()) return Refuse(PyExc_RuntimeError, "Layer name cannot be empty");
    const int32_t track = TrackOf(self);
    // The name must first become an instrument id, because both the track's layer and the note's
    // body refer to the layer by that id. The special id for "no type" means that there was no
    // room for another one.
    const uint16_t id = DLRegisterInstrumentType(name.c_str(), RandomLayerColour(), 0, 0, track, kNoInstrumentType, 0);
    if (id == kNoInstrumentType) {
        return Refuse(PyExc_RuntimeError, "Cannot add new layer as maximum number of 512 has been reached");
    }
    if (!BeginEdit(self, false, false)) return -1;
    if (DLAddLayer(id, false, track, -1, false) == 0) {
        return Refuse(PyExc_RuntimeError, "Cannot add layer to track as maximum number of 512 has been reached");
    }
    // If the track has a selected layer, the note's new layer is selected too. With nothing
    // selected, the selection is left empty.
    if (DLFirstSelectedLayerIndex(track) >= 0) {
        DLLayer* layer = DLLayerById(id, track);
        if (layer != nullptr) layer->flags |= kLayerSelected;
    }
    DLNoteData* body = Record(self)->part.body;
    // The note changes layer just by this id. It is written last, after the track is known to have
    // the layer, so a failure above leaves the note on its old one.
    if (body != nullptr) body->layerBlock[0].layerId = id;
    return 0;
}

// Stores the new coefficient and rescales the partial frequencies to match it. The two must change
// together, because the next call takes the stored coefficient as the one the frequencies were
// made with.
int SetInharmonicity(PyObject* self, PyObject* value, void*) {
    if (!NoteValidate(self, nullptr)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Note's inharmonicity cannot be deleted");
    if (!PyFloat_Check(value) && !PyLong_Check(value)) {
        return Refuse(PyExc_TypeError, "A Note's inharmonicity must be a number");
    }
    if (IsPercussion(self)) return 0;
    const double number = PyFloat_Check(value) ? PyFloat_AsDouble(value) : PyLong_AsDouble(value);
    if (number == -1.0 && PyErr_Occurred() != nullptr) return -1;
    const auto b = static_cast<float>(number);
    if (b < 0.0f || b > 1.0f) return Refuse(PyExc_TypeError, "A Note's inharmonicity must be between 0 and 1");
    if (!BeginEdit(self, false, true)) return -1;
    DLNote* record = Record(self);
    NoteEditCopyCreate(FepIdOf(self), record);
    DLNoteData* body = record->part.body;
    const float b0 = body->inharmonicity;
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    // Starts at the second harmonic: for the first, k is 1 x 1 - 1 = 0 and the factor would be 1
    // for any coefficient.
    for (uint32_t h = 1; h < body->harmonicCount; ++h) {
        DLHarmonicData* harmonic = body->harmonics[h];
        if (harmonic == nullptr || harmonic->frequency == nullptr) continue;
        const double k = static_cast<double>((h + 1) * (h + 1)) - 1.0;
        // Divides the new stretch by the old one, measured relative to the first harmonic. Going
        // from 0 to 0.01, the second harmonic has k = 3 and a factor of 1.03, and the third has k
        // = 8 and a factor of 1.08. Setting the old coefficient again undoes this up to float
        // rounding.
        const double factor = (b * k + 1.0) / (b0 * k + 1.0);
        // Frequencies are counted in pitch frames, not in the amplitude frames that ForEachEntry
        // walks, so the entry count is worked out separately here.
        const size_t entries = static_cast<size_t>(body->layerCounts[h]) * static_cast<size_t>(pitchFrames);
        for (size_t i = 0; i < entries; ++i) harmonic->frequency[i] = static_cast<float>(harmonic->frequency[i] * factor);
    }
    body->inharmonicity = b;
    return 0;
}

}  // namespace

// A null setter makes an attribute read-only, and Python itself raises the AttributeError when a
// script assigns to it. The row of nulls ends the table and must stay last.
PyGetSetDef NoteAttributes[] = {
    {"start", GetStart, nullptr, ":rtype: float", nullptr},
    {"end", GetEnd, nullptr, ":rtype: float", nullptr},
    {"duration", GetDuration, nullptr, ":rtype: float", nullptr},
    {"pitch", GetPitch, SetPitch, ":rtype: quendal.Pitch", nullptr},
    {"formant_pitch", GetFormantPitch, SetFormantPitch, ":rtype: quendal.Pitch", nullptr},
    {"percussion", GetPercussion, nullptr, ":rtype: bool", nullptr},
    {"volume", GetVolume, SetVolume, ":rtype: quendal.Volume", nullptr},
    {"panning", GetPanning, SetPanning, ":rtype: quendal.Panning", nullptr},
    {"progress", GetProgress, nullptr, ":rtype: float", nullptr},
    {"slice_duration", GetSliceDuration, nullptr, ":rtype: float", nullptr},
    {"number_of_slices", GetNumberOfSlices, nullptr, ":rtype: int", nullptr},
    {"number_of_harmonics", GetNumberOfHarmonics, nullptr, ":rtype: int", nullptr},
    {"slices", GetSlices, nullptr, ":rtype: quendal.SliceRange", nullptr},
    {"instrument", GetInstrument, SetInstrument, ":rtype: str", nullptr},
    {"scale", GetScale, nullptr, ":rtype: float", nullptr},
    {"inharmonicity", GetInharmonicity, SetInharmonicity, ":rtype: float", nullptr},
    {"group", GetGroup, nullptr, ":rtype: quendal.NoteGroup", nullptr},
    {"grouped_notes", GetGroupedNotes, nullptr, ":rtype: quendal.NoteGroup", nullptr},
    {"locked", GetLocked, nullptr, ":rtype: bool", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
