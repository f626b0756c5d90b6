// Marking the notes of the current track whose timbre resembles that of the selected notes: the
// selected notes are taught to a temporary store, and each visible note in the editor's view whose
// windows match it at 0.7 or more on energy-weighted average gets the similar-timbre mark (bit value 4
// of its levelFlags), which a later command turns into a selection. Nothing in the application calls
// this yet; tests do. Relies on recognition/instrument_training.h (teaching), timbre_store_match.h and
// training_hooks.h (rendered copies, the view test). Main thread.
#pragma once

#include <cstdint>

// The similar-timbre mark in a note's levelFlags.
constexpr uint8_t kSimilarTimbreMark = 4;

// Clears every mark of the current track, then marks the notes that sound like the selected notes.
void MarkNotesOfSimilarTimbre();

// Clears the mark of every note of the current track.
void ClearSimilarTimbreMarks();

// Adds every marked note of the current track to the selection.
void SelectSimilarTimbreNotes();
