// Joining notes: the pitched notes of a layer become one pitched note and the percussion notes of a layer
// that share their first-frame pitch one percussion note, with a body built frame by frame from the
// members' bodies (the strongest member's pitch at each frame, harmonics laid over one another with
// phase-aware blending, gaps held and phase-continued); the members are deleted. Used by the join tool
// and the Join key. Relies on the document model's note, body, group and set operations, the undo store
// and the note images. Main thread.
#pragma once

#include <cstdint>

struct NoteSet;

// The messages of a join that fails; each goes on after a blank line with the support sentence.
extern const char16_t kJoinCreateMessage[];
extern const char16_t kJoinSetUpMessage[];

// Joins the notes of set (null = the selection; then with an undo step, the edit lock, messages,
// selection upkeep and display refresh; an explicit set is left to its caller). pairMode joins grouped
// and ungrouped notes alike; without it the selected groups are merged into one and only ungrouped notes
// are joined. unused is not read. Returns the index of the last joined note (the set's first entry when
// nothing was joined); -1 for an invalid track, a track without duration or an empty set; the index of
// the only note of a one-note set (nothing done); -103 when the notes are stretched differently; -3 when
// the note list cannot grow; -4 when the joined body cannot be made. Holding Escape (key 53) stops
// before the next pass; what was joined stays. A failed join removes the note it appended and still runs
// the closing steps (group compaction, sort, images, unlock, change mark).
// Members that overlap in time are merged as rendered with their instrument and effects (their own
// bodies when the render fails). After a join on the selection that leaves only a time selection, the
// selection's extent is refreshed; the joined note's summary is taken from its body.
int32_t JoinSelectedNotes(NoteSet* set, int32_t unused, bool pairMode);
