// The state a note drag works from: the selected notes and their bodies as they were when the drag
// took its snapshots (BeginNoteDrag), the notes as last applied successfully, the selection's time range
// then, which way a move engaged and the last values that worked. Every drag step recomputes the notes
// from these, never from the previous step. Also the playback range at the press of a range drag.
// Relies on document/notes/note_record.h and document/notes/note_data.h (snapshot bodies are owned here).
// Main thread only; BeginNoteDrag takes the edit lock and, inside it, the note image cache mutex.
#pragma once

#include <cstdint>
#include <vector>

#include "document/notes/note_record.h"

struct DLNoteData;

// One entry per selected note, in selection order (the selection is sorted when the snapshot is taken).
extern std::vector<DLNote> DragOriginalNotes;
extern std::vector<DLNote> DragLastGoodNotes;
// Copies of the selected notes' bodies (null for a note without one), frames shifted to track frames;
// owned until the next BeginNoteDrag replaces them.
extern std::vector<DLNoteData*> DragBodySnapshots;
// The selection's time range at the snapshot.
extern float DragSelStart;
extern float DragSelEnd;
// The hovered note's position in the selection at the snapshot: the last position holding HoverNote,
// 0 when the note is not selected, -1 when the selection was empty.
extern int32_t DragReferencePosition;
// Which way a note move goes; both cleared when a note drag starts and kept until it ends.
extern uint8_t TimeMoveEngaged;
extern uint8_t PitchMoveEngaged;
extern float LastTimeDelta;        // seconds: the time shift last applied successfully
extern float AnchorFreq;           // Hz at the press height
extern float LastGoodPointerFreq;  // Hz: the pointer frequency last applied by a pitch move
extern float LastPitchRatio;       // the pitch ratio last applied by a pitch move (1 none)
extern int32_t DrawPitchLastFrame; // track frame the previous draw-pitch step wrote, -1 none
extern float DrawPitchLastFreq;    // Hz written there
extern uint8_t SortedDuringDrag;   // the note list was kept sorted during the drag
// Set when BeginNoteDrag stored an undo step for the running drag (a cancel then undoes it); cleared by
// the next drag's start and by EndDragAction.
extern uint8_t DragUndoStored;
// The current Fep's playback range when a range drag was pressed (start, end; -1 none).
extern float DragPressRange[2];

// Prepares a note drag of the selection. harmonicTransfer: only with a harmonic transfer mode active
// (the editor passes 0). undoStored: an undo step was already stored. cutNotesUndo: the step saves only
// the notes the time selection's edges cut, else the selection's notes. noSnapshot: neither an undo step
// nor snapshots (a move not engaged yet). force: go ahead while a drag runs. copyMode: the body copies'
// option (edge drags). cutAtTimeSelection: cut the selected notes at the time selection's edges first.
// Without force it also starts the drag's working state afresh. Returns false, changing nothing, while a
// drag runs and force is clear; otherwise true.
bool BeginNoteDrag(bool harmonicTransfer, bool undoStored, bool cutNotesUndo, bool noSnapshot, bool force,
                   bool copyMode, bool cutAtTimeSelection);

// Frees the snapshot bodies and empties the snapshots (a document reset, tests).
void FreeNoteDragSnapshots();
