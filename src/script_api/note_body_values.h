// The value rules the note-body script types (Slice, Harmonic, Layer) share: the number test, the body
// an adjustment starts from, the amplitude and frequency scaling rules, the pitch clamps and the fallback
// frequency of a harmonic. Relies on document/selection/script_note_edits.h for a note's started edit copy and on
// document/harmonics/frequency_limits.h for the display range. Bodies change only with the edit lock held; the
// number routines need the interpreter lock. Main thread.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

struct DLNote;
struct DLNoteData;

// True for a Python float or float subclass, or an int (bools included).
bool IsScriptNumber(PyObject* object);

// The value of a script number as a double (the int converted). The object must pass IsScriptNumber; an
// int too large for a double leaves its OverflowError pending.
double ScriptNumberValue(PyObject* object);

// The two bodies of one note a value change works on: target is the note's own body (written), reference
// the body old values are read from: the started edit copy while the note's edits are started and not
// paused (NoteEditCopyIfShared), else the note's own body. Both null for a null note or a bodiless one.
struct NoteBodies {
    DLNoteData* target;
    DLNoteData* reference;
};
NoteBodies NoteBodyAndReference(const DLNote* note);

// The amplitude scaling rule at one entry: min(32767, gain x reference amplitude + 0.5) in f32,
// truncated, where the reference has harmonic h and layer l; 0 where it lacks them. position: 0-based
// frame position, below the reference's frame count when it has the entry. gain: not negative.
uint16_t ScaledAmplitude(const DLNoteData* reference, uint32_t harmonic, uint32_t layer, uint32_t position, float gain);

// The fallback frequency of harmonic h (0-based) for the fundamental f0: DLHarmonicFrequency of multiple
// h + 1 with the target body's inharmonicity.
float FallbackFrequency(const DLNoteData* target, uint32_t harmonic, float f0);

// The frequency scaling rule at one entry: the fallback when ratio is 0 or the reference lacks harmonic
// h, layer l or has frequency 0 there; else ratio x the reference frequency (the product formed in double
// precision, stored as f32).
float ScaledFrequency(const DLNoteData* reference, uint32_t harmonic, uint32_t layer, uint32_t position, double ratio,
                      float fallback);

// A Slice's assigned pitch or formant pitch held to [FrequencyLimitLow, FrequencyLimitHigh].
float ClampSlicePitch(float hertz);

// A Harmonic's or Layer's assigned pitch held to [5 Hz, 48 x FrequencyLimitHigh].
float ClampHarmonicPitch(float hertz);
