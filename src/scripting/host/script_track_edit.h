// The guard every scripting-module operation passes before it changes a Fep's or FepCut's notes,
// layers or track: it finds the track, refuses a note on a locked layer, and on the first edit of that
// track in the running script call takes the script edit lock and stores one undo step. Main thread,
// inside a script call (scripting/host/command_contexts.h).
#pragma once

#include <cstdint>

// Texts of the failures, set as the Python RuntimeError of the operation.
constexpr const char* kTrackNotFoundOne = "Track not found (1)";
constexpr const char* kTrackNotFoundTwo = "Track not found (2)";
constexpr const char* kNoteOnLockedLayer = "Note is assigned to a locked layer and cannot be edited";

// Prepares an edit of the Fep or FepCut fepId. noteIndex: the note edited (0 or more), or -1 for an
// edit of the track as a whole; commit: the note's pending edit copy is committed afterwards;
// fullUndo: the undo step saves every note of the track; noteCount: notes a whole-track edit affects
// (not counted); checkLocked: a note on a layer that is not selected while others are fails.
// Returns true when the edit may go ahead; false with a RuntimeError of the texts above (when an
// interpreter runs), and with nothing locked or stored, when the document or its track is missing or
// the note's layer is locked.
bool ScriptBeginTrackEdit(uint32_t fepId, int32_t noteIndex, bool commit, bool fullUndo, int32_t noteCount,
                          bool checkLocked);

// Takes back a script's open note edit that stored an undo step of its Fep after it began (an Escape
// that a script's binding answered with "break"): the edit is closed, since the undo store refuses to
// undo while one is open, and that step is undone. A step stored before the edit began is never
// touched; without such an edit nothing happens.
void UndoOpenScriptNoteEdit();
