// Note names as the editor writes them: the twelve names of the note-name table, the display
// transposition applied to every shown note name, and the name of a MIDI note number with its octave.
// Relies on platform/wide_format.h for the text. Main thread.
#pragma once

#include <cstdint>

// Semitones added to every displayed note name; 0 at start.
// Interim: a plain value; it is not yet loaded with the input device's configuration.
extern int32_t DisplayTransposition;

// The names C, C#, D, Eb, E, F, F#, G, G#, A, Bb, B of the twelve pitch classes from C.
extern const char16_t* const NoteNameTable[12];

// Units a note name buffer holds, the terminator included.
constexpr uint32_t kNoteNameCapacity = 8;

// Writes into buffer (kNoteNameCapacity units) the name of note + transposition from nameTable, followed
// with withOctave by its octave ((note + transposition) / 12 - 1): with transposition 0 note 61 is
// "C#4" and note 70 "Bb4". Empty when note + transposition is negative.
// Interim: the key spelling of the current scale is not applied; the table's names are always used.
void PitchToNoteName(int32_t note, int32_t transposition, char16_t* buffer, bool withOctave,
                     const char16_t* const* nameTable);
