// Re-timing a note from its time effects: the placement span by which notes are ordered, selected and
// range-tested follows the note's own start and end through the effects that alter time.
// Relies on document/note_record.h. Callers hold the edit lock.
#pragma once

#include <cstdint>

struct DLNote;

// Makes the note's placement start and end follow its start and end after its time effects.
// track: -1 = current. workValue: callers pass -1 (or null). flag: callers pass 0.
// Interim: time effects are not evaluated yet, so placement start = start and placement end = end.
void DLNoteApplyTimeEffects(DLNote* note, int32_t track, const float* workValue, uint32_t flag);
