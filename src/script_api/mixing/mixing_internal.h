// Small readers of note bodies shared by the script-side note mixing and timbre removal: element
// indexes of a layer's samples and frequencies, the pitch curves at a frame, harmonic masks, nominal
// harmonic frequencies and the fade weight of a frame. Frames are indexes from the body's first frame
// (0 .. F - 1). Never included from another folder. No state; callers hold the edit lock or own the body.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"

// Layers of harmonic k of the body; 0 for a harmonic it does not have.
inline uint32_t BodyLayers(const DLNoteData* body, uint32_t k) {
    return k < body->harmonicCount ? body->layerCounts[k] : 0;
}

// Index of sample (layer l, frame t) in a harmonic's amplitude, phase and pan arrays.
inline size_t SampleAt(const DLNoteData* body, uint32_t l, int32_t t) {
    return size_t{l} * static_cast<size_t>(NoteDataFrameCount(body)) + static_cast<size_t>(t);
}

// Index of the frequency of layer l at frame t (a percussion body keeps one frequency per layer).
inline size_t FrequencyAt(const DLNoteData* body, uint32_t l, int32_t t) {
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    return size_t{l} * static_cast<size_t>(pitchFrames) + static_cast<size_t>(std::min(t, pitchFrames - 1));
}

// The target pitch (Hz) at frame t; 0 without a pitch curve.
inline float TargetPitchAt(const DLNoteData* body, int32_t t) {
    if (body->pitch == nullptr || NoteDataPitchFrameCount(body) <= 0) return 0.0f;
    return body->pitch[std::min(t, NoteDataPitchFrameCount(body) - 1)];
}

// The data (formant) pitch (Hz) at frame t; 0 without a formant curve.
inline float DataPitchAt(const DLNoteData* body, int32_t t) {
    if (body->formant == nullptr || NoteDataPitchFrameCount(body) <= 0) return 0.0f;
    return body->formant[std::min(t, NoteDataPitchFrameCount(body) - 1)];
}

// Whether a 48-byte mask (null = all) takes harmonic k.
inline bool MaskTakes(const uint8_t* mask, uint32_t k) { return mask == nullptr || mask[k] != 0; }

// Null when the mask takes every harmonic of the body (it then counts as no mask), else the mask.
inline const uint8_t* NormalisedMask(const uint8_t* mask, const DLNoteData* body) {
    if (mask == nullptr) return nullptr;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        if (mask[k] == 0) return mask;
    }
    return nullptr;
}

// The nominal frequency of harmonic k of the body at fundamental f0 (its harmonic number, k + 1 when
// unnumbered, and its inharmonicity).
inline float NominalFrequency(const DLNoteData* body, uint32_t k, float f0) {
    const uint32_t number = k < body->harmonicCount && body->harmonics[k] != nullptr &&
                                    body->harmonics[k]->harmonicNumber != 0
                                ? body->harmonics[k]->harmonicNumber
                                : k + 1;
    return DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(number), body->inharmonicity, f0);
}

// The fade weight of the frame `offset` frames after the range's first frame and `toEnd` frames before
// its end frame: (offset + 1) / (fadeIn + 1) on the first fadeIn frames, times toEnd / (fadeOut + 1) on
// the last fadeOut frames; 1 elsewhere.
inline double FadeWeight(int32_t offset, int32_t toEnd, int32_t fadeIn, int32_t fadeOut) {
    double weight = 1.0;
    if (offset < fadeIn) weight *= static_cast<double>(offset + 1) / static_cast<double>(fadeIn + 1);
    if (toEnd <= fadeOut) weight *= static_cast<double>(toEnd) / static_cast<double>(fadeOut + 1);
    return weight;
}

// Frames of a fade: trunc(seconds / step + 0.5); 0 for a fade or step that is not above 0.
inline int32_t FadeFrames(float seconds, float step) {
    if (!(seconds > 0.0f) || !(step > 0.0f)) return 0;
    return static_cast<int32_t>(seconds / step + 0.5f);
}

// trunc(x + 0.5) held to 0 .. 65535, for amplitudes (x >= 0 expected; negatives give 0).
inline uint16_t RoundedAmplitude(double x) {
    if (!(x > 0.0)) return 0;
    return static_cast<uint16_t>(std::min(65535.0, static_cast<double>(static_cast<int64_t>(x + 0.5))));
}
