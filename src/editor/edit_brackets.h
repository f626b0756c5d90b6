// The edit brackets: the opening and closing calls around every change of the current track's notes.
// An opening call decides whether the edit may run, stores one undo step, takes the edit lock and cuts
// the edited notes at the time-selection edges; its closing call re-sorts, refreshes the note groups,
// note images, harmonic editor and Sounds panel, marks the Fep changed and releases the lock. Three
// pairs: a note set, a bare time selection, the track as a whole. Owns SplitAtTimeSelection; the
// bracket flag itself is EditsInProgress (document/selection/bulk_edit_state.h). Main thread, inside a command.
#pragma once

#include <cstdint>

struct NoteSet;

// When 1 (the start value), BeginApplyingEdits and BeginTimeSelectionEdit cut the edited notes at the
// start and end of the time selection. A caller that edits whole notes sets it to 0 just before it
// opens a bracket; every closing call sets it back to 1.
extern uint8_t SplitAtTimeSelection;

// Opens a bracket around an edit of the set's notes (null = the selection), or of every note of the
// current track with wholeTrack. Returns 0, doing nothing, when the current track's end time is not
// above 0, its first note list is empty, or the set is empty without wholeTrack; returns 0 after the
// layer prompt when the track has no layer. Otherwise raises EditsInProgress, stores one undo step
// when storeUndo is set (only the notes the time-selection cut changes with cutNotesOnly, all notes
// with wholeTrack, else the set's notes), takes the edit lock, cuts the set at its time range while
// SplitAtTimeSelection is 1 (the outer parts stay in the track but leave the set), and with a progress
// key shows its text as progress at 0 % when the edit covers two notes or more. Returns 1; exactly one
// EndApplyingEdits with the same set must follow.
uint32_t BeginApplyingEdits(const char* progressKey, bool wholeTrack, bool cutNotesOnly, bool storeUndo,
                            NoteSet* set);

// Closes the bracket: re-sorts the notes when the set is not the selection or sort is set, releases
// the edit lock, refreshes the note groups, drops the set's note images (all of them with allImages
// or from 257 notes on), refreshes the harmonic editor and the Sounds panel, raises ChordTrackDirty,
// ends the progress overlay, puts back the EditsInProgress value its opening call found, sets
// SplitAtTimeSelection to 1, marks the current track changed and clears a transient cursor.
void EndApplyingEdits(bool allImages, NoteSet* set, bool sort);

// Opens a bracket around an edit of the bare time selection. Returns 0 after the layer prompt when
// there is no current track or it has no layer. While SplitAtTimeSelection is 1 and the selection's
// time range is valid, the notes overlapping it (with the rest of their groups) are cut at its edges
// with their own undo step; otherwise one undo step without note data is stored when storeUndo is set.
// Takes the edit lock; returns 1.
uint32_t BeginTimeSelectionEdit(bool storeUndo);

// Closes a time-selection bracket: re-sorts with sort, releases the edit lock, sets
// SplitAtTimeSelection to 1, drops every note image, refreshes the harmonic editor and the Sounds
// panel, raises ChordTrackDirty, marks the current track changed and clears a transient cursor.
void EndTimeSelectionEdit(bool sort);

// Opens a bracket around an edit of the current track as a whole: one undo step without note data
// when storeUndo is set, then the edit lock. Returns 1.
uint32_t BeginTrackEdit(bool storeUndo);

// Releases the edit lock and marks the current track changed.
void EndTrackEdit();
