// Selecting notes by time on the current track: the notes that overlap a span (SelectAllNotes), the
// notes inside or overlapping the time selection (SelectNotesInTimeSelection), and the queries about
// the selection that the press handler and the menus ask: its lowest and highest index, a selected
// note's pitch row, and whether the hovered note or group lies outside the time selection.
// Relies on document/notes/note_set_collect.h and document/selection/selection.h. Main thread, inside a command.
#pragma once

#include <cstdint>

// Selects the notes of the current track that overlap [start, end] (visible, unlocked; only percussion
// in the unpitched mode); the selection's time range stays. In the unpitched mode without keepBand the
// selection's frequency band becomes the track's whole display range (its high limit at most 20000 Hz).
void SelectAllNotes(bool keepBand, float start, float end);

// Clears the note selection (its time range stays) and selects each visible note inside the time range
// (start >= range start - 0.0001 s and end <= range end + 0.0001 s), or with overlapping each that
// overlaps it; sorts the selection unless a rubber band runs; asks the Sounds panel to rebuild; in the
// waveform mode with exactly one note selected, shows it in the note waveform editor.
void SelectNotesInTimeSelection(bool overlapping);

// The lowest and highest note index of the selection; -1 and -1 when it is empty.
void SelectionIndexRange(int32_t* lowest, int32_t* highest);

// For a selected note: low = high = its stored pitch + 0.5 truncated; otherwise 255 and 0.
void SelectedNotePitchRange(int32_t note, uint8_t* low, uint8_t* high);

// True unless a note is hovered, no note is selected and PointerTime lies in a time selection; then true
// only when the hovered note lies wholly outside the time selection. The group form is the same for the
// hovered group.
bool HoverNoteOutsideTimeSelection();
bool HoverGroupOutsideTimeSelection();
