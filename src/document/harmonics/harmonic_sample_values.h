// Stored per-layer values of a note body read by position, for the recognition code and the
// renderers: the packed phase pair and the pan of one layer of one harmonic at one frame.
// Relies on document/notes/note_data.h. Read only.
#pragma once

#include <cstdint>

struct DLNoteData;

// The stored phase pair of layer `layer` of harmonic k at the frame; 0 when the harmonic is not below
// the harmonic count, the frame lies outside [first, end), the layer is not below the harmonic's layer
// count or the array is missing.
uint32_t DLHarmonicPackedValueAt(const DLNoteData* body, uint32_t k, int32_t frame, int32_t layer);

// The stored pan of the layer at the frame; 0 outside, as above.
int16_t DLHarmonicSignedValueAt(const DLNoteData* body, uint32_t k, int32_t frame, int32_t layer);
