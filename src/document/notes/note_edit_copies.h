// Pre-edit copies of note bodies that scripts change: before a setter first changes a body during a
// script call a deep copy is kept; when the call ends the body's phases are rebuilt against that copy
// and the note's summary pitch refreshed. Owns the NoteEditCopies list. Relies on
// document/notes/body_from_summary.h (phase rebuilding), document/notes/note_access.h and the FepList lookups.
// Main thread only, inside a script call's edit bracket.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// Fep id argument meaning every Fep.
constexpr uint32_t kEveryFepId = 0xFFFFFFFF;

// One pre-edit copy, in the order taken.
struct NoteEditCopy {
    DLNoteData* copy;        // deep copy of the body before its first change (same id); owned
    uint32_t fepId;          // Fep (or FepCut) id the setter gave
    uint8_t noAutoPhase;     // the note's kNoteNoAutoPhase bit when the copy was taken
    NoteEditCopy* next;
};

// Head of the list; null when empty.
extern NoteEditCopy* NoteEditCopies;

// Keeps a deep copy of the note's body unless the list already holds one for that body id. Nothing
// for a note without a body or when memory fails.
void NoteEditCopyCreate(uint32_t fepId, const DLNote* note);

// 1 when a copy of that Fep id exists for the note's body, else 0.
uint32_t NoteEditCopyExists(uint32_t fepId, const DLNote* note);

// Consumes the copies of the Fep id (kEveryFepId = all), with a note only the one of its body. For
// each, on the track of its Fep id: the note (the given one, else the one whose body has the copy's id)
// gets its phases rebuilt against the copy when automatic phase rebuilding is on now and was on when
// the copy was taken and the frame counts agree; then its part frequency becomes the mean fundamental
// over the whole note and its pitch the MIDI number of that. The copy is freed either way.
void NoteEditCopyCommit(uint32_t fepId, DLNote* note);
