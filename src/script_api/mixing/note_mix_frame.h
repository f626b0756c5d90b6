// One frame of the script-side note mixing: the pitch-closeness weight of the pitch gate, the blends of
// pitch, formant, pan and layer frequencies toward the source, and the mixing of the source's harmonics
// into the destination's layers. Frames are indexes from each body's first frame; the reference body
// is the destination as it was (a copy, or the body itself). Relies on script_api/mixing/mixing_internal.h and
// script_api/mixing/effect_function_call.h (the slice record). Main thread under the edit lock, from DLMixNoteInto.
#pragma once

#include <cstdint>

struct DLNoteData;
struct EffectSliceRecord;

// The closeness of two pitch numbers (semitones): 1 when equal, 0 when they differ by 1 or more, else
// hann[trunc(512 - 512 |a - b|)] of the 1024-point Hann window 0.5 (1 - cos(2 pi i / 1023)).
double DLPitchCloseness(double a, double b);

// The blends share one rule. With the source value x and the reference value y at frame i, the blend
// is b = r x + (1 - r) y; the working value v becomes min(v, b) when x < y, else max(v, b). Where the
// reference lacks the frame (or layer) v becomes x, or r x for pans.
// The working body's target pitch at i toward x (Hz).
void DLBlendFramePitch(DLNoteData* working, const DLNoteData* reference, int32_t i, float x, double r);
// The working body's data pitch at i toward x (Hz); nothing without a formant curve.
void DLBlendFrameFormant(DLNoteData* working, const DLNoteData* reference, int32_t i, float x, double r);
// Every layer pan of the working body at i toward x, rounded half away from zero, held to +-32767.
void DLBlendFramePan(DLNoteData* working, const DLNoteData* reference, int32_t i, float x, double r);
// The own layers (ownLayers[k] per harmonic) of the harmonics both masks take: frequency at i toward
// the source's layer frequency at j, scaled by the record's pitch over the source's target pitch and by
// transpose. A source layer without a frequency uses the previous layer's, or the harmonic's nominal
// frequency for the first.
void DLBlendHarmonicFrequencies(DLNoteData* working, const DLNoteData* reference, int32_t i, const DLNoteData* source,
                                int32_t j, const EffectSliceRecord& record, double r, double transpose,
                                const uint8_t* mask, const uint8_t* sourceMask, const uint8_t* ownLayers);

// Mixes the harmonics of source frame j into working frame i (the mix flags of script_api/mixing/note_mixing.h).
// With the pitch gate on a pitched source the frame is weighted by DLPitchCloseness of the two target
// pitches and left alone at 0. Without the harmonics bit, the volume bit scales every layer of the
// harmonics the mask takes by (1 - w) + w S / levelBefore (held to 32767; nothing when levelBefore is
// 0). With it, each harmonic both masks take receives the source's layers above its own layers (a
// percussion destination: into its own layers in proportion), at the record's ratios of amplitude and
// frequency; without the volume bit its layers are then scaled back to its own level before the mix.
// volumeGain: linear; transpose: frequency ratio; levelBefore: D' of the frame (the destination's own
// level, with this volume's gain under the harmonics bit).
void DLMixHarmonicsAtFrame(DLNoteData* working, const DLNoteData* reference, int32_t i, const uint8_t* mask,
                           const uint8_t* ownLayers, const DLNoteData* source, int32_t j, const uint8_t* sourceMask,
                           const EffectSliceRecord& record, uint8_t mixFlags, double levelBefore,
                           double volumeGain, double transpose);
