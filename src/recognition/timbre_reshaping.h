// Reshaping notes to stored timbres: the frames of a note body take the harmonic shape of a stored
// timbre description with each frame's total kept, and the selected notes of the current track are
// reshaped window by window to the stored descriptions of a type that match them best, or to the
// timbre of the notes on the note clipboard. Nothing in the application calls this yet; tests do.
// Relies on recognition/timbre_store_match.h, timbre_match_note.h, instrument_training.h (teaching a
// temporary store), training_hooks.h (the clipboard's notes) and document/harmonics/harmonic_access.h. Main thread; callers hold the edit lock.
#pragma once

#include <cstdint>

struct DLNoteData;
struct TimbreDescription;
struct TimbreStore;

// Frames frame .. min(end, frame + count) - 1 of the body take the description's shape: at each
// frame and layer with energy T, harmonic k (below both harmonic counts, having the layer) gets
// T * amplitude[k] / sum of the description's amplitudes, and phase pair 0. Nothing when that sum
// is 0.
void ApplyTimbreDescription(const TimbreDescription& description, DLNoteData* body, int32_t frame, int32_t count);

// Reshapes each selected pitched note of the current track, in windows of max(1, round(0.025 / step))
// frames, to the best matching stored description of the layer's type (65535: any type; 0: nothing),
// searching the store (the global one when null) with the higher level preferred, then computes the
// note's candidates again.
void ApplyStoredTimbre(uint16_t layerId, const TimbreStore* store);

// Teaches a temporary store each pitched note of the note clipboard (level 5, start time 0) and, when
// that built descriptions, reshapes the selected notes to the best matching of them whatever their
// type (ApplyStoredTimbre with 65535). Nothing when the clipboard holds no notes.
void ApplyClipboardTimbre();
