// Re-timing a note from its time effects (see note_time_effects.h).
#include "render/effects/note_time_effects.h"

#include "document/note_record.h"

void DLNoteApplyTimeEffects(DLNote* note, int32_t track, const float* workValue, uint32_t flag) {
    (void)track;
    (void)workValue;
    (void)flag;
    if (note == nullptr) return;
    // Interim: no effect alters time yet, so the placement is the note's own span.
    note->placementStart = note->start;
    note->placementEnd = note->end;
}
