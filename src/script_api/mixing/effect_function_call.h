// Carrying one slice of a note across to a script's effect function and back: the slice record, the
// bits that say which of its parts the function sees, and the call itself. The function's objects are
// made by the scripting module's callables ("frequency", "amplitude", "panning", "SimpleHarmonic",
// "SimpleSlice"; the scripting side's library puts them on the module), reached through
// ScriptingModule (scripting/host/python_host.h). Relies on document/tracks/level_pan_conversions.h. Main thread, inside a script
// call holding the interpreter lock; the record belongs to the calling mix.
#pragma once

#include <cstdint>

struct _object;

// Harmonics a slice record holds.
constexpr uint32_t kEffectSliceHarmonics = 48;

// Include flags: which parts of the slice the function's slice object carries (the same bits as the
// first five mix flags of script_api/mixing/note_mixing.h).
constexpr uint32_t kEffectIncludeHarmonics = 1;  // the list of harmonics
constexpr uint32_t kEffectIncludePitch = 2;      // the pitch, and each harmonic's frequency
constexpr uint32_t kEffectIncludeFormant = 4;    // the formant pitch
constexpr uint32_t kEffectIncludeVolume = 8;     // the volume
constexpr uint32_t kEffectIncludePanning = 16;   // the panning

// One frame of a note as an effect function sees it.
struct EffectSliceHarmonic {
    float frequency;  // Hz
    float amplitude;  // 0 .. 32767 scale of the note's amplitudes
};
struct EffectSliceRecord {
    float pitch;         // Hz: the frame's fundamental
    float formantPitch;  // Hz
    float volume;        // 0 .. 32767 scale
    float pan;           // -32767 full left .. 32767 full right
    uint8_t harmonicCount;  // 0 .. 48
    EffectSliceHarmonic harmonics[kEffectSliceHarmonics];
};

// Calls function(context, slice, time) with a slice object made from the record for the include flags
// (None for the parts whose flag is clear), then writes back what the function left in the objects it
// was given: the harmonic count is cut to the harmonics list's length (never raised); for each harmonic
// object made here (not whatever the list holds now) a "pitch" that is not None gives the frequency and
// a "volume" the amplitude (x 32767); the slice's "pitch", "formant_pitch", "volume" and "panning"
// likewise (the pan through its angle; its "distance" must be readable). A None attribute keeps the
// record's value. time: seconds, handed on as a float. The context is handed on untouched.
// Returns 1; 0 with a Python exception set when an object cannot be made (RuntimeError "effect
// function could not be called (1)" for a harmonic, "(2)" for the slice), when the function fails (its
// own exception, else RuntimeError "... (3)"), or when an attribute cannot be read (that exception;
// the record keeps what was written before the failing read). Every object made here is released.
int DLCallEffectFunction(EffectSliceRecord* record, _object* function, _object* context, uint32_t includeFlags,
                         double time);
