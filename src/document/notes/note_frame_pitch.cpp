// Setting the pitch of one frame of a note body (see note_frame_pitch.h).
#include "document/notes/note_frame_pitch.h"

#include <cstddef>

#include "document/notes/note_data.h"

// Writes one frame's fundamental and, on request, moves the harmonics' frequencies at that frame
// by the same ratio or the same offset.
void NoteFrameSetPitch(DLNoteData* body, int32_t frame, bool moveHarmonics, float pitchHz) {
    if (body == nullptr || body->pitch == nullptr) return;
    if (frame < body->firstFrame || frame >= body->endFrame) return;
    const bool percussion = NoteDataIsPercussion(body);
    const size_t position = percussion ? 0 : static_cast<size_t>(frame - body->firstFrame);
    const float oldPitch = body->pitch[position];
    body->pitch[position] = pitchHz;
    // The pitch is already stored here, so a value of 0 or less still takes effect while the
    // harmonics stay put; a ratio needs both pitches positive.
    if (!moveHarmonics || !(pitchHz > 0.0f) || !(oldPitch > 0.0f)) return;

    const bool shift = (body->flags & kNoteDataShiftFrequencies) != 0;
    const float ratio = pitchHz / oldPitch;
    const float offset = pitchHz - oldPitch;
    const size_t pitchFrames = static_cast<size_t>(NoteDataPitchFrameCount(body));
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        DLHarmonicData* harmonic = body->harmonics[k];
        if (harmonic == nullptr || harmonic->frequency == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            float& value = harmonic->frequency[l * pitchFrames + position];
            // Going from 220 to 330 Hz, a partial at 440 becomes 660 by ratio or 550 by offset.
            value = shift ? value + offset : value * ratio;
        }
    }
}
