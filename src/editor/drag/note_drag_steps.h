// The steps of the note drags: moving the selected notes in time (snapped to the grid) or in pitch (by
// semitones unless Option frees it), stretching them about the selection's end or start by an edge, and
// drawing a pitch curve into the hovered note. Each step recomputes the notes from the drag's snapshots
// (editor/drag/note_drag_snapshots.h) and redoes itself once with the last values that worked when a note
// would start before 0 s or a pitch leave the axis' whole range. A free pitch move glides the moved
// notes at the selection's edges from the neighbours they were joined to. Relies on the grid snap, the document's
// note access, stretch and sorting, and the time effects of render/effects. Main thread; the caller
// holds the edit lock.
#pragma once

#include <cstdint>

// A move step by dt seconds and to the pointer frequency (Hz), in the engaged direction.
void NoteMoveStep(float dt, float pointerFreq);

// A stretch step of the start edge (about the selection's end) or the end edge (about its start).
void NoteEdgeStep(bool startEdge, float dt);

// A draw-pitch step at the pointer's time (seconds) and frequency (Hz).
void DrawPitchStep(float pointerTime, float pointerFreq);

// The pitch ratio of a pitch move to the pointer frequency: pointer / AnchorFreq, taken to whole
// semitones when snapping applies (Option held differs from semitone snapping being on).
float PitchMoveRatio(float pointerFreq);

// Whether semitone snapping is on: the semitone guides are shown and snapping to them is set.
bool SemitoneSnapActive();

// Sorts the notes after a step: every step below 1024 selected notes (a full sort for a shift below
// -15 s or above 20 s), below 8192 while a loop plays, otherwise only at the end of the drag.
void SortNotesDuringDrag(float shift);

struct DLNoteData;
// Smooths the joins of a freely moved or transposed note (list index) into the unselected neighbours on
// its layer that it was joined to before the change (snapshot: its body then; only its pitch frames are
// read), at its start and end edges as asked.
void SmoothPitchJoinsAfterMove(uint32_t index, const DLNoteData* snapshot, bool startEdge, bool endEdge);
