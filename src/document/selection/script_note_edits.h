// The multi-edit of one note by a script: while it is open, reads of that note's body see a working
// copy taken when it began, so that a run of relative edits all start from the same values. Owns the
// one process-wide NoteMultiEdit record and its two copies. Relies on document/notes/note_data.h,
// document/tracks/track_table.h and the FepList lookups of storage/fep_list_lookup.h.
// Main thread only, inside a script call's edit bracket.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// Lowest changed frame of a multi-edit that has changed nothing yet.
constexpr uint32_t kMultiEditNoLowFrame = 16777216;

// The open multi-edit; every field is zero (pointers null) while none is open.
struct NoteMultiEditRecord {
    DLNoteData* body;            // the body being edited; not owned (identified by its id)
    DLNoteData* workingCopy;     // copy taken at the start with the body's id; keeps its values (the note
                                 // mixing may add silent layers): reads of the note see it, and the mixing
                                 // reads it as the note as it began; owned
    DLNoteData* referenceCopy;   // second copy, into which the note mixing gathers its mixes
                                 // (script_api/mixing/note_mixing.h); owned
    uint32_t fepId;              // Fep (or FepCut) id of the note's track
    uint32_t lowestChangedFrame;   // kMultiEditNoLowFrame at the start; lowered by the mixing
    uint32_t highestChangedFrame;  // 0 at the start; raised by the mixing
    uint8_t undoStarted;         // the Fep's undo step was already being written when it began
    uint8_t undoStoredSince;     // a script's edit stored an undo step of the Fep after it began
    uint8_t refreshPending;      // 1 at the start; the script call's end sorts and refreshes once
    uint8_t isPaused;            // readers see the live body again
};

extern NoteMultiEditRecord NoteMultiEdit;

// Whether a script's note edit is open (a Note object is being changed over several calls: the
// multi-edit above, paused or not).
bool ScriptNoteEditOpen();

// Opens a multi-edit of note noteIndex of list 0 of the track (-1 = current), or resumes a paused
// one (no new copies are taken). A new one frees the old copies, remembers the body and copies it
// twice (same id, no resampling); its Fep id is the track's owner's and undoStarted says whether that
// owner's undo note-data file is open. Returns 1; 0 for an invalid track, an index not below the note
// count, a note without a body, or when memory fails (no multi-edit is open then).
uint32_t NoteEditsBegin(int32_t noteIndex, int32_t track);

// Pauses the open multi-edit when note noteIndex of the track (-1 = current) has the body it edits
// (same id): 1; otherwise 0 and nothing changes.
uint32_t NoteEditsPause(int32_t noteIndex, int32_t track);

// Closes the open multi-edit: with both arguments >= 0 only when that note's body is the edited one;
// -1, -1 closes any. The owning Fep (or FepCut) is marked changed by a script; both copies are freed
// and every field cleared. 1 when one was closed, else 0.
uint32_t NoteEditsEnd(int32_t noteIndex, int32_t track);

// The body that reads of the note see: the working copy while an unpaused multi-edit stands for this
// note's body (same id, same first and end frame), else the note's own body (null for a null note).
DLNoteData* NoteEditCopyIfShared(const DLNote* note);
