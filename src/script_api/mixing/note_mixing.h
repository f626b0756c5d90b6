// Mixing a frame range of one note into a frame range of another, the engine behind the scripts'
// copy, move and mix of harmonics, slices and slice ranges: frame by frame, optionally through the
// script's effect function, with gains, fades, transposition, a pitch-closeness gate and subtraction;
// without a source it adjusts the destination range itself. Removed amplitude can be collected in a
// third note. Frame numbers are indexes from each body's first frame (0 = its first frame), the
// numbering the scripts' slices carry. Relies on document/selection/script_note_edits.h (the open multi-edit's
// copies), document/notes/note_data.h, script_api/mixing/effect_function_call.h and script_api/mixing/note_mix_frame.h.
// Main thread, inside a script call under the edit lock (asserted).
#pragma once

#include <cstdint>

struct DLNote;
struct _object;

// Mix flags (bits 0 to 4 are also the effect function's include flags).
constexpr uint8_t kMixHarmonics = 1;   // add the source's harmonic layers as extra layers
constexpr uint8_t kMixPitch = 2;       // blend pitch and layer frequencies toward the source's
constexpr uint8_t kMixFormant = 4;     // blend the formant (data) pitch toward the source's
constexpr uint8_t kMixVolume = 8;      // the harmonics' levels follow the mix
constexpr uint8_t kMixPanning = 16;    // blend layer pans toward the source's mean pan
constexpr uint8_t kMixSubtract = 32;   // take the source's amplitude away instead of adding it
constexpr uint8_t kMixPitchGate = 64;  // mix a frame only when the pitches lie within a semitone

// Results of DLMixNoteInto.
constexpr int kMixDone = 0;
constexpr int kMixMissing = -1;           // the track, a note or a note body is missing
constexpr int kMixEmptyRange = -2;        // nothing done
constexpr int kMixStretchAsked = -3;      // stretching is not supported
constexpr int kMixKindsDiffer = -4;       // one note is percussion and the other is not
constexpr int kMixNoMemory = -5;
constexpr int kMixTooManyLayers = -6;     // a harmonic would need more than 254 layers; nothing mixed
constexpr int kMixEffectFailed = -7;      // the effect function failed; its Python exception is set
constexpr int kMixRemoveToFailed = -8;    // the remove-to note could not be prepared

// Mixes frames [sourceFirst, sourceEnd) of the source note (track sourceTrack) into frames
// [first, end) of the destination note (track, -1 = current). Masks: 48 bytes, non-zero = harmonic
// takes part; null, or one that takes every harmonic of its note, means all. With no source (null, a
// source without body or track, or a source range outside its body) the destination range is adjusted
// on its own. effectFunction / effectContext: the script's callable and the object handed to it, or
// null; they are called with the interpreter lock held. The remove-to note (track removeToTrack) collects
// what the destination loses, frame for frame at the destination's frame indexes; removeToFirst and
// removeToEnd are accepted for the scripts' calls and not read. thisVolume, volume: dB (0 = unchanged);
// fadeIn, fadeOut: seconds; transposeBy: semitones.
// The destination range is held inside the destination body. The refusals that need no frame work
// (-1, -2, -3, -4 for either the source or the remove-to note, -6, and -8 for a remove-to note without a
// body) change nothing. With the harmonics bit, or when the source is the destination, the mix works on
// copies (or the open multi-edit's copies) and writes the destination only at the end, so -5, -7 and
// -8 also leave the destination note as it was; otherwise the frame loop writes the destination in place.
// Writes the destination's body (and may grow it), the multi-edit's working copy and changed range, the
// remove-to body, and records the destination's shape for the script's tidy. Marks written bodies for
// re-rendering.
int DLMixNoteInto(int32_t track, DLNote* note, int32_t first, int32_t end, const uint8_t* mask, int32_t sourceTrack,
                  const DLNote* sourceNote, int32_t sourceFirst, int32_t sourceEnd, const uint8_t* sourceMask,
                  uint8_t mixFlags, uint8_t stretch, _object* effectFunction, _object* effectContext,
                  int32_t removeToTrack, DLNote* removeToNote, int32_t removeToFirst, int32_t removeToEnd,
                  const uint8_t* removeToMask, float thisVolume, float volume, float fadeIn, float fadeOut,
                  float transposeBy);
