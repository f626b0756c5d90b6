// Point access to the samples of a note body: one harmonic's amplitude at a frame (one layer or all
// summed), writing one amplitude or phase pair, writing a frequency (of a layer, or the fundamental
// through a harmonic), and the formant of a frame. Reads hold the frame inside the body; writes outside the
// body change nothing. Relies on document/notes/note_data.h. No locking here: callers that change bodies
// hold the edit lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// Layer argument meaning every layer of the harmonic (reads) or the fundamental (frequency writes).
constexpr int32_t kAllLayers = -1;

// The amplitude of layer l of harmonic k at frame t (clamped into first .. end - 1), or with
// l = kAllLayers the sum over the harmonic's layers. 0 without a body or frames, for k not below the
// harmonic count, or l not below the harmonic's layer count.
float NoteDataHarmonicAmplitude(const DLNoteData* body, uint32_t k, int32_t t, int32_t l);

// Stores value, rounded half up and held in 0..65535, as the amplitude of layer l (0 .. layer
// count - 1) of harmonic k at frame t. Nothing when t lies outside [first, end) (no clamping), k is not
// below the harmonic count or l is not a layer of k.
void NoteDataSetHarmonicAmplitude(DLNoteData* body, uint32_t k, int32_t t, int32_t l, float value);

// Stores the packed phase pair (DLPackPhasePair) of layer l of harmonic k at frame t. Nothing when t
// lies outside [first, end), k is not below the harmonic count or l is not a layer of k.
void NoteDataSetHarmonicPhasePair(DLNoteData* body, uint32_t k, int32_t t, int32_t l, uint32_t pair);

// Writes a frequency (Hz) at frame t in [first, end) (the one pitch frame of a percussion body).
// l < 0 on a pitched body whose harmonic k has a number n > 0: the fundamental becomes value (k = 0)
// or value / n. Otherwise layer max(l, 0) of harmonic k takes the value when it exists.
// Nothing without a body, for t outside the body or k not below the harmonic count.
void NoteDataSetHarmonicFreq(DLNoteData* body, uint32_t k, int32_t t, int32_t l, float value);

// The formant (Hz) at frame t clamped into the body (the first frame on a percussion body);
// 0 without a body, frames or formant array.
float NoteDataFormantAtFrame(const DLNoteData* body, int32_t t);

// Sets the formant at frame t in [first, end) (the first frame on a percussion body); else nothing.
void NoteDataSetFormantAtFrame(DLNoteData* body, int32_t t, float value);
