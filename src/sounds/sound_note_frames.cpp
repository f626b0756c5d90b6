// Fitting a sound note's body to its note (see sound_note_frames.h). Main thread.
#include "sounds/sound_note_frames.h"

#include <algorithm>
#include <cmath>

#include "document/harmonics/harmonic_layout.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "render/effects/note_time_effects.h"

namespace {

// Entries from .. stride - 1 of each of `rows` rows of `stride` values take the row's first entry.
template <typename T>
void RepeatFirst(T* values, uint32_t rows, int32_t stride, int32_t from) {
    // A null array is passed over; with from at 0 the first entry would itself be new, leaving no
    // old value to repeat.
    if (values == nullptr || from <= 0) return;
    for (uint32_t r = 0; r < rows; ++r) {
        T* row = values + static_cast<size_t>(r) * stride;
        std::fill(row + from, row + stride, row[0]);
    }
}

}  // namespace

int32_t DLResizeSoundNote(DLNote* note, int32_t track, float step) {
    if (note == nullptr || note->part.body == nullptr || !(step > 0.0f)) return 0;
    DLNoteData* body = note->part.body;
    const int32_t oldFrames = NoteDataFrameCount(body);
    if (oldFrames <= 0) return 0;
    // Rounds to the nearest whole frame: 1.0 to 1.504 s at step 0.01 gives 50. A span under half a
    // step rounds to 0 and is raised to 1.
    const auto frames =
        std::max(1, static_cast<int32_t>(std::lround((static_cast<double>(note->end) - note->start) / step)));
    if (frames != oldFrames) {
        // Read before the rebuild, which changes the count; it marks where the added pitch frames
        // begin in each row.
        const int32_t oldPitchFrames = NoteDataPitchFrameCount(body);
        if (NoteDataRebuildHarmonics(body, static_cast<uint32_t>(frames), kKeepHarmonicCount, nullptr, kKeepPercussion,
                                     step) == 0) {
            return 0;
        }
        body->endFrame = body->firstFrame + frames;
        if (frames > oldFrames) {
            const int32_t pitchFrames = NoteDataPitchFrameCount(body);
            RepeatFirst(body->pitch, 1, pitchFrames, oldPitchFrames);
            RepeatFirst(body->formant, 1, pitchFrames, oldPitchFrames);
            const bool soundNote = (body->flags & kNoteDataNoJoin) != 0;
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                DLHarmonicData* harmonic = body->harmonics[k];
                RepeatFirst(harmonic->frequency, body->layerCounts[k], pitchFrames, oldPitchFrames);
                // The other harmonics keep the amplitudes the rebuild gave them, so one layer
                // alone carries the level in the added frames.
                if (k != 0 || !soundNote || body->layerCounts[0] == 0) continue;
                // Layer 0's row comes first in the amplitude block, so the offsets need no stride.
                std::fill(harmonic->amplitude + oldFrames, harmonic->amplitude + frames, kSoundNoteFullLevel);
            }
        }
    }
    // Runs even when the frame count is unchanged, so the end lands on a whole frame: start 1.0,
    // end 1.504 and step 0.01 give an end of 1.5.
    note->end = static_cast<float>(note->start + static_cast<double>(frames) * step);
    DLNoteApplyTimeEffects(note, track, nullptr, 0);
    return 1;
}
