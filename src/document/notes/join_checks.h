// The checks of the join command: whether the notes to join share one time step, how far two notes'
// time steps may differ, and which notes a join gathers. Relies on document/notes/note_access.h,
// document/notes/note_set_track.h and platform/message_box.h. Reads only. Main thread.
#pragma once

#include <cstdint>

struct DLNote;
struct NoteSet;

// Results of JoinCheckTimeSteps.
constexpr int32_t kJoinCheckOk = 0;
constexpr int32_t kJoinCheckNoTrack = -1;
constexpr int32_t kJoinCheckTooFewNotes = -101;
constexpr int32_t kJoinCheckStepsDiffer = -103;

// Checks that neighbouring entries of set (null = the selection) have time steps (DLNoteTimeStep)
// within the larger NoteStepTolerance of the two; else, with showMessage, explains that notes must be
// all unstretched or stretched alike. Returns one of the results above (no track: the set's target
// track is negative; fewer than two notes: count < 2).
int32_t JoinCheckTimeSteps(const NoteSet* set, bool showMessage);

// How far a note's time step may stray, in seconds: 0.001 without a body or frames; else, with len
// its placement length and F its frames, len / F - 0.5001 x len / (F + 1).
float NoteStepTolerance(const DLNote* note);

// Whether a note may be gathered by a join: grouped notes only with includeGrouped; a body needed; a
// layerId other than 0 must be the body's layer; the body's no-join flag (0x800) set exactly when
// flagWanted; in percussion mode only percussion bodies whose first fundamental equals pitch, else
// only non-percussion bodies.
bool NoteIsJoinCandidate(const DLNote* note, bool percussionMode, uint16_t layerId, bool flagWanted,
                         bool includeGrouped, float pitch);
