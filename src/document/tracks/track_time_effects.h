// Re-timing a whole track after its notes' time effects or its bar lines changed: every note's
// placement is derived again from its edited times and effects (RangeEditApplyTimeEffects) and the
// note list is sorted anew. Relies on document/selection/range_edit_hooks.h and document/notes/note_sorting.h.
// Main thread, under the edit lock or with the track not yet shown.
#pragma once

#include <cstdint>

// Applies the time effects of every note of the track (-1 = current) that starts at or after the time
// (0.001 s tolerance), then sorts the notes. Nothing for a bad track.
void DLTrackApplyTimeEffectsFrom(float fromSeconds, int32_t track);
