// Growing a note at its front with frames rising into its first one (see note_front_growth.h).
#include "document/notes/note_front_growth.h"

#include <cstddef>

#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/slice_editing.h"

// Lengthens a pitched note at its front, then fills the inserted frames from the old first frame
// so that the sound rises into it. The insertion runs first and shifts the old first frame to
// index n, which each later step reads as its source and leaves unchanged.
int32_t NoteGrowFrontRising(DLNote* note, int32_t track, int32_t n) {
    if (note == nullptr || n < 1) return 0;
    const DLNoteData* before = note->part.body;
    if (before == nullptr || NoteDataIsPercussion(before) || NoteDataFrameCount(before) <= 0) return 0;
    const double step = DLNoteTimeStep(note, track);
    if (!(step > 0.0)) return 0;
    const int32_t grown =
        NoteInsertFrames(note, true, track, 0.0f, static_cast<float>(n * step), before->pitch[0]);
    // Any answer other than n is handed on as it is, before a frame is filled.
    if (grown != n) return grown;

    // The body is fetched again after the insertion, not taken from the earlier pointer.
    DLNoteData* body = note->part.body;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    for (int32_t j = 0; j < n; ++j) {
        body->pitch[j] = body->pitch[n];
        if (body->formant != nullptr) body->formant[j] = body->formant[n];
    }
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        DLHarmonicData* harmonic = body->harmonics[k];
        if (harmonic == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            // A pitched body holds as many frequency frames as frames.
            const size_t base = static_cast<size_t>(l) * frames;
            const float frequency = harmonic->frequency[base + n];
            double left = 0.0;
            double right = 0.0;
            DLUnpackPhasePair(harmonic->phase[base + n], &left, &right);
            for (int32_t j = 0; j < n; ++j) {
                // Frame j lies n - j steps before the source frame. At 100 Hz and a step of 0.0025
                // s each step winds back a quarter turn.
                const double back = kTwoPi * frequency * step * static_cast<double>(n - j);
                // For n = 3 the added frames take 1/4, 2/4 and 3/4 of the source amplitude; the
                // 0.5 rounds.
                harmonic->amplitude[base + j] = static_cast<uint16_t>(
                    static_cast<double>(harmonic->amplitude[base + n]) * static_cast<double>(j + 1) / static_cast<double>(n + 1) + 0.5);
                harmonic->pan[base + j] = harmonic->pan[base + n];
                harmonic->frequency[base + j] = frequency;
                DLPackPhasePair(&harmonic->phase[base + j], WrapPhase(left - back), WrapPhase(right - back));
            }
        }
    }
    return n;
}
