// Selecting the notes of a time span of the current track: the visible notes on unlocked layers that
// overlap it (only percussion notes in the unpitched edit mode), added to the selection with their
// groups, the selection sorted. Relies on document/note_set_collect.h and document/selection.h.
// Main thread, inside a command.
#pragma once

// Selects the notes of the current track that overlap [start, end]; the selection's time range stays.
// keepBand: leave the selection's frequency band as it is.
// Interim: the band is always kept; the unpitched mode does not widen it to the track's display range.
void SelectAllNotes(bool keepBand, float start, float end);
