// Note names and staff steps as the editor writes them: the note-name table (one entry per semitone from
// C with its letter, whether the next semitone takes the next letter, and its accidental), the display
// transposition applied to every shown note name, a note's staff step, and the name of a MIDI note number
// with its octave. Relies on platform/wide_format.h for the text and document/harmonics/frequency_pitch.h. Main
// thread.
#pragma once

#include <cstdint>

// Semitones added to every displayed note name; 0 at start.
// A plain value for the session; the input devices' files do not carry it.
extern int32_t DisplayTransposition;

// One semitone of the note-name table.
struct NoteNameEntry {
    char16_t letter;     // 'A' .. 'G'
    uint8_t advance;     // 1 when the next semitone up has the next letter
    int8_t accidental;   // 1 sharp, -1 flat, 0 natural
};

// The twelve semitones from C: C, C#, D, Eb, E, F, F#, G, G#, A, Bb, B.
extern const NoteNameEntry NoteNameTable[12];

// Units a note name buffer holds, the terminator included.
constexpr uint32_t kNoteNameCapacity = 8;

// Writes into buffer (kNoteNameCapacity units) the name of note + transposition from nameTable, followed
// with withOctave by its octave ((note + transposition) / 12 - 1): with transposition 0 note 61 is
// "C#4" and note 70 "Bb4". Empty when note + transposition is negative or the table is null.
void PitchToNoteName(int32_t note, int32_t transposition, char16_t* buffer, bool withOctave,
                     const NoteNameEntry* nameTable);

// The staff step of note (its low 8 bits) under a transposition (not below -24): 7 a full octave plus
// the advances of the table from the transposed C, and in *accidental (may be null) the accidental of
// the transposed semitone.
uint8_t StaffStepOfNote(uint8_t note, int32_t transposition, int8_t* accidental);

// The nearest note of frequency (Hz, 440 at note 69) with its staff step and accidental under the
// transposition, and the fraction by which the exact pitch lies off the note (-0.5 .. 0.5). Null
// outputs are allowed. Returns the note.
uint8_t FreqToStaffStep(int32_t transposition, float frequency, uint8_t* step, int8_t* accidental, float* fraction);
