// The voices of a Chord effect (see chord_voice_offsets.h).
#include "notation/chord_voice_offsets.h"

// Interim: scales and chord tables are not built yet; no chord applies, so no voice is written.
uint16_t ChordVoiceOffsets(const DLNote* note, const DLNoteData* body, uint32_t size, bool below, float* out,
                           uint32_t max, int32_t track, uint32_t flag) {
    (void)note;
    (void)body;
    (void)size;
    (void)below;
    (void)out;
    (void)max;
    (void)track;
    (void)flag;
    return 0;
}
