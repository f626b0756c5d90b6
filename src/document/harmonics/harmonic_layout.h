// Changing the shape of a note body in place: its frame count, number of harmonics, layers per
// harmonic and percussion state, all through one rebuild that keeps the existing samples; adding a
// layer, making sure a harmonic exists and removing silent layers. Relies on document/notes/note_data.h and
// document/render_cache_lock.h (a rebuilt body's rendered copies are dropped). Callers hold the edit lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// Arguments of NoteDataRebuildHarmonics that keep what the body has.
constexpr uint32_t kKeepHarmonicCount = 255;
constexpr int32_t kKeepPercussion = -1;

// Rebuilds the body's arrays for `frames` frames (kFramesOfBody = keep), `harmonics` harmonics
// (kKeepHarmonicCount = keep; at most 48), the 48 `layerCounts` (null = keep; may be the body's own
// array) and `percussion` (kKeepPercussion, 0 pitched, 1 percussion). Samples of the frames, harmonics
// and layers that remain are kept; new ones are 0, or, when step (seconds) is not 0 and the frame count
// is unchanged, new layers get synthesised frequencies and phases. A percussion body that becomes
// pitched repeats its one pitch and frequency over every frame and is flagged to shift its harmonics.
// The render cache and the pre-effect copy are dropped. First and end frame are not changed: the
// caller sets them to the new frame count afterwards.
// Returns 1, or 0 when memory fails (the body is then emptied with DLNoteDataFree).
int NoteDataRebuildHarmonics(DLNoteData* body, uint32_t frames, uint32_t harmonics, const uint8_t* layerCounts,
                             int32_t percussion, double step);

// Adds a layer to harmonic k (kept frames and harmonic count; step passed on for synthesis).
// Returns the new layer's index, or kLayerFailure (255) when k is not a harmonic of the body, already
// has 254 layers (the body is then unchanged) or the rebuild fails (the body is then emptied).
uint32_t NoteDataAddLayer(DLNoteData* body, uint32_t k, double step);

// Makes sure harmonic k exists: 0 when k > 47; 1 when the body already has more than k harmonics;
// otherwise the rebuild's result after growing the harmonic count to k + 1 with the body's stored
// layer counts.
int NoteDataEnsureHarmonic(DLNoteData* body, uint32_t k, double step);

// Removes every layer whose amplitudes are all 0 (a body without frames loses every layer) and the
// trailing harmonics left without layers; rebuilds the body only when something was removed.
void NoteDataRemoveSilentLayers(DLNoteData* body);
