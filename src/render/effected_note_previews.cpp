// Effected pitch preview of a note (see effected_note_previews.h). Main thread.
#include "render/effected_note_previews.h"

#include <algorithm>
#include <cmath>

#include "document/note_record.h"

// Rounds the stored pitch by adding 0.5 and flooring, then clamps it: 60.4 gives 60, 60.5 gives 61
// and 130 gives 127. The level is a constant 0.
int32_t DLNoteMidiPitchWithEffects(const DLNote* note, int32_t track) {
    (void)track;
    if (note == nullptr) return 0;
    const float rounded = std::floor(note->part.pitch + 0.5f);
    return static_cast<int32_t>(std::clamp(rounded, 0.0f, 127.0f));
}

int32_t DLNoteEffectLevel(const DLNoteData* body, const DLNote* note, int32_t track, const NoteGroupNode* group) {
    (void)body;
    (void)note;
    (void)track;
    (void)group;
    return 0;
}
