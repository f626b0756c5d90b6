// Keeping the spectral envelope of a frame whose layers were transposed: after a sound's layers have
// been moved by a pitch ratio, their amplitudes are read again from the envelope the untransposed
// layers drew, so that the sound's formants stay where they were. Relies on document/notes/note_data.h.
// Takes no lock; the caller owns the body (a render body) or holds the edit lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// Floats of the scratch NoteFrameAdjustForTransposition needs: two per layer of a full body.
constexpr uint32_t kTranspositionScratchFloats = 2 * 48 * 254;

// Adjusts frame `frame` (body-relative) of the layers ownCounts[h] .. counts[h] - 1 of every harmonic
// h below the body's harmonic count (both arrays 48 entries, counts held to the body's own) for the
// pitch ratio to / from: the layers, taken to sound at their frequency / ratio before the move, draw an
// amplitude envelope over frequency, and each layer gets the envelope's amplitude (linear between
// points, the nearest end beyond them) at its own frequency. Nothing when the ratio lies within
// 0.999 .. 1.001, when from or to is not positive, for a frame outside the body, or when fewer than two
// layers take part. scratch: kTranspositionScratchFloats floats of the caller's.
void NoteFrameAdjustForTransposition(DLNoteData* body, int32_t frame, float* scratch, const uint8_t* ownCounts,
                                     const uint8_t* counts, float from, float to);
