// The shared value rules of the note-body script types (see note_body_values.h). No state of its own.
// Main thread; bodies under the edit lock.
#include "script_api/note_body_values.h"

#include <algorithm>

#include "document/harmonics/frequency_limits.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/selection/script_note_edits.h"

namespace {

// Cap for scaled amplitudes, the largest signed 16-bit value although the result type is unsigned.
constexpr float kFullAmplitude = 32767.0f;
constexpr float kLowestHarmonicPitch = 5.0f;  // Hz

// True when body holds layer l of harmonic h.
bool HasEntry(const DLNoteData* body, uint32_t harmonic, uint32_t layer) {
    // The harmonic is checked against the count before it indexes layerCounts. A counted harmonic
    // can still have a null pointer, hence the last test.
    return body != nullptr && harmonic < body->harmonicCount && layer < body->layerCounts[harmonic] &&
           body->harmonics[harmonic] != nullptr;
}

}  // namespace

bool IsScriptNumber(PyObject* object) {
    return object != nullptr && (PyFloat_Check(object) || PyLong_Check(object));
}

double ScriptNumberValue(PyObject* object) {
    // Floats must be sorted out first, since PyLong_AsDouble raises TypeError for them. It also
    // returns -1.0 on overflow, so only a pending error tells that from a real -1.
    if (PyFloat_Check(object)) return PyFloat_AsDouble(object);
    return PyLong_AsDouble(object);
}

NoteBodies NoteBodyAndReference(const DLNote* note) {
    if (note == nullptr || note->part.body == nullptr) return {nullptr, nullptr};
    // With a separate reference, repeated changes do not compound: writing half the reference
    // amplitude twice still gives half, not a quarter.
    DLNoteData* reference = NoteEditCopyIfShared(note);
    return {note->part.body, reference != nullptr ? reference : note->part.body};
}

uint16_t ScaledAmplitude(const DLNoteData* reference, uint32_t harmonic, uint32_t layer, uint32_t position,
                         float gain) {
    if (!HasEntry(reference, harmonic, layer)) return 0;
    const uint32_t frames = static_cast<uint32_t>(reference->endFrame - reference->firstFrame);
    if (position >= frames) return 0;
    // Frames are stored layer after layer: with 100 frames, layer 2 at position 5 is entry 205.
    const float old = reference->harmonics[harmonic]->amplitude[layer * frames + position];
    // Adding 0.5 before truncation rounds to the nearest value: gain 0.5 on 3 gives 2, and gain 2
    // on 20000 is capped at 32767.
    return static_cast<uint16_t>(std::min(kFullAmplitude, gain * old + 0.5f));
}

float FallbackFrequency(const DLNoteData* target, uint32_t harmonic, float f0) {
    const float inharmonicity = target != nullptr ? target->inharmonicity : 0.0f;
    return DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(harmonic + 1), inharmonicity, f0);
}

float ScaledFrequency(const DLNoteData* reference, uint32_t harmonic, uint32_t layer, uint32_t position, double ratio,
                      float fallback) {
    if (ratio == 0.0 || !HasEntry(reference, harmonic, layer)) return fallback;
    // Frequencies have their own frame count, which sets both the position limit and the stride
    // between layers.
    const int32_t pitchFrames = NoteDataPitchFrameCount(reference);
    if (pitchFrames <= 0 || position >= static_cast<uint32_t>(pitchFrames)) return fallback;
    const float old = reference->harmonics[harmonic]->frequency[layer * static_cast<uint32_t>(pitchFrames) + position];
    // A stored zero carries no frequency to scale, so the fallback is used instead of a result of
    // zero.
    if (old == 0.0f) return fallback;
    return static_cast<float>(ratio * static_cast<double>(old));
}

float ClampSlicePitch(float hertz) { return std::clamp(hertz, FrequencyLimitLow, FrequencyLimitHigh); }

float ClampHarmonicPitch(float hertz) {
    return std::clamp(hertz, kLowestHarmonicPitch, 48.0f * FrequencyLimitHigh);
}
