// Fitting a sampled sound body's frames to its note (see sound_note_frames.h). Main thread.
#include "sounds/sound_note_frames.h"

#include <algorithm>

#include "document/harmonic_layout.h"
#include "document/note_data.h"
#include "document/note_record.h"

namespace {

// Fills entries from..to - 1 of each of `rows` rows of `stride` values by repeating the row's first
// `from` entries.
template <typename T>
void RepeatRows(T* values, uint32_t rows, int32_t stride, int32_t from) {
    if (values == nullptr || from <= 0) return;
    for (uint32_t r = 0; r < rows; ++r) {
        T* row = values + static_cast<size_t>(r) * stride;
        for (int32_t t = from; t < stride; ++t) row[t] = row[t % from];
    }
}

}  // namespace

int32_t SoundNoteResizeFrames(DLNote* note, int32_t /*track*/, float timeStep) {
    if (note == nullptr || note->part.body == nullptr || !(timeStep > 0.0f)) return 0;
    DLNoteData* body = note->part.body;
    const int32_t oldFrames = NoteDataFrameCount(body);
    const int32_t frames = std::max(1, static_cast<int32_t>((note->end - note->start) / timeStep));
    if (frames == oldFrames) return 1;
    const int32_t oldPitchFrames = NoteDataPitchFrameCount(body);
    if (NoteDataRebuildHarmonics(body, static_cast<uint32_t>(frames), kKeepHarmonicCount, nullptr, kKeepPercussion,
                                 0.0) == 0) {
        return 0;
    }
    body->endFrame = body->firstFrame + frames;
    if (frames <= oldFrames) return 1;
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    if (pitchFrames > oldPitchFrames) {
        RepeatRows(body->pitch, 1, pitchFrames, oldPitchFrames);
        RepeatRows(body->formant, 1, pitchFrames, oldPitchFrames);
    }
    RepeatRows(body->stepArray, 1, frames, oldFrames);
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        DLHarmonicData* harmonic = body->harmonics[k];
        const uint32_t layers = body->layerCounts[k];
        RepeatRows(harmonic->amplitude, layers, frames, oldFrames);
        RepeatRows(harmonic->phase, layers, frames, oldFrames);
        RepeatRows(harmonic->pan, layers, frames, oldFrames);
        if (pitchFrames > oldPitchFrames) RepeatRows(harmonic->frequency, layers, pitchFrames, oldPitchFrames);
    }
    return 1;
}
