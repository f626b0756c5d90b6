// Small upkeep operations on note bodies (see note_body_upkeep.h). Callers hold the edit lock.
#include "document/notes/note_body_upkeep.h"

#include <algorithm>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"

// Adjusts the frame arrays of existing note bodies in place, without allocating or resizing
// anything. NoteDataScaleFormant divides the one formant track of a pitched body, so a divisor of
// 2 turns 3.0 into 1.5. NoteCopyFramesFromNote walks a clipped run of target frames and overwrites
// the pitch, formant and harmonic layers of each, writing zeros where the source has nothing to
// give. Neither function marks the note for rendering; that is left to the caller.
void NoteDataScaleFormant(DLNoteData* body, float divisor) {
    if (body == nullptr || divisor == 1.0f || divisor == 0.0f || NoteDataIsPercussion(body)) return;
    if (body->formant == nullptr) return;
    const int32_t frames = NoteDataFrameCount(body);
    for (int32_t t = 0; t < frames; ++t) body->formant[t] /= divisor;
}

void NoteCopyFramesFromNote(DLNote* target, uint32_t targetPart, const DLNote* source, uint32_t sourcePart,
                            int32_t first, int32_t end, int32_t fromFrame) {
    if (target == nullptr || source == nullptr || targetPart != 0 || sourcePart != 0) return;
    DLNoteData* to = target->part.body;
    const DLNoteData* from = source->part.body;
    // The loop below runs forward and writes in place, so copying a body onto itself could read
    // frames it had already overwritten.
    if (to == nullptr || from == nullptr || to == from) return;
    if (NoteDataIsPercussion(to) != NoteDataIsPercussion(from)) return;
    first = std::max(first, to->firstFrame);
    end = std::min(end, to->endFrame);
    const int32_t toFrames = NoteDataFrameCount(to);
    const int32_t toPitchFrames = NoteDataPitchFrameCount(to);
    const int32_t fromFrames = NoteDataFrameCount(from);
    const int32_t fromPitchFrames = NoteDataPitchFrameCount(from);
    const bool percussion = NoteDataIsPercussion(to);
    for (int32_t t = first; t < end; ++t) {
        // Absolute frames become array indexes here. With a target starting at 100, first 110, a
        // source starting at 40 and fromFrame 50, t = 112 gives at = 12, s = 52 and sourceAt = 12.
        const int32_t at = t - to->firstFrame;
        const int32_t s = fromFrame + (t - first);
        // Every read through sourceAt depends on this test, because outside the source the index
        // may be negative or past the end.
        const bool inside = s >= from->firstFrame && s < from->endFrame;
        const int32_t sourceAt = s - from->firstFrame;
        const int32_t pitchAt = percussion ? 0 : at;
        const int32_t sourcePitchAt = percussion ? 0 : sourceAt;
        if (pitchAt < toPitchFrames) {
            if (to->pitch != nullptr) to->pitch[pitchAt] = inside && from->pitch != nullptr ? from->pitch[sourcePitchAt] : 0.0f;
            if (to->formant != nullptr) {
                to->formant[pitchAt] = inside && from->formant != nullptr ? from->formant[sourcePitchAt] : 0.0f;
            }
        }
        for (uint32_t k = 0; k < to->harmonicCount; ++k) {
            DLHarmonicData* harmonic = to->harmonics[k];
            const DLHarmonicData* sourceHarmonic = k < from->harmonicCount ? from->harmonics[k] : nullptr;
            for (uint32_t l = 0; l < to->layerCounts[k]; ++l) {
                const bool copy = inside && sourceHarmonic != nullptr && l < from->layerCounts[k];
                // Layers lie one after another, each as long as its own body, so the two strides
                // must not be mixed. Layer 2 at frame 12 is sample 212 in a body of 100 frames but
                // 172 in one of 80.
                const size_t sample = static_cast<size_t>(l) * toFrames + at;
                const size_t sourceSample = static_cast<size_t>(l) * fromFrames + sourceAt;
                harmonic->amplitude[sample] = copy ? sourceHarmonic->amplitude[sourceSample] : 0;
                harmonic->phase[sample] = copy ? sourceHarmonic->phase[sourceSample] : 0;
                harmonic->pan[sample] = copy ? sourceHarmonic->pan[sourceSample] : 0;
                if (pitchAt < toPitchFrames) {
                    harmonic->frequency[static_cast<size_t>(l) * toPitchFrames + pitchAt] =
                        copy ? sourceHarmonic->frequency[static_cast<size_t>(l) * fromPitchFrames + sourcePitchAt] : 0.0f;
                }
            }
        }
    }
}
