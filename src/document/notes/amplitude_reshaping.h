// Reshaping a note's harmonic amplitudes when its pitch moves away from its formant, so that the
// spectral envelope stays where the formant was while the harmonics follow the new pitch: each new
// harmonic takes the amplitudes the old harmonics had over a window of the ratio's width. Used by
// transposition and rendering. Relies on document/notes/note_data.h. The caller holds the edit lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// One frame position t of the body (0 .. F - 1): with r = pitch / formant (1 when either is 0),
// nothing when 0.999 <= r <= 1.001 or the body has no harmonics. Otherwise the layers of each
// harmonic h (from firstLayer[h], 0 without a table, to min(its layer count, layerCounts[h]), all
// without counts) are read into scratch[h] (at least the harmonic's layer count floats, indexed by
// layer); harmonic k's layer l then becomes the sum over old harmonics j (1-based) in the window
// [1 - r/2 + k r, + r) of their layer l's amplitude (those of at least 4, on layers that sound in j),
// the window's edge harmonics counted by their share. Harmonics with k + 1 <= 0.5 / r + 0.5 keep the
// larger of old and new. Nothing for a null body or scratch or a position outside the body.
void HarmonicAmplitudesRescale(DLNoteData* body, int32_t frame, float* const* scratch, const uint8_t* firstLayer,
                               const uint8_t* layerCounts, float formant, float pitch);

// HarmonicAmplitudesRescale at every frame position from fromFrame (-1 = 0) up to toFrame (-1 = F,
// exclusive) with that frame's formant and pitch; with copyPitchToFormant the frame's formant then
// becomes its pitch. Scratch arrays are made for the call and freed. Nothing when memory fails.
void NoteDataResampleFrames(DLNoteData* body, bool copyPitchToFormant, const uint8_t* firstLayer,
                            const uint8_t* layerCounts, int32_t fromFrame, int32_t toFrame);
