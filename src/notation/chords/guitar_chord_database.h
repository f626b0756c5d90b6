// Loading and saving the chord database (guitar_chord.h): "GuitarChords.dat" from the Resources folder
// when present, else "Guitar Chords.json" merged with "Additional Chords.csv" and saved as
// "GuitarChords.dat" into the shared folder. Relies on the platform's folders, file layer and message
// box, and on nlohmann-json with exceptions off. Main thread, at engine start-up.
#pragma once

#include <cstdint>
#include <cstdio>

#include <nlohmann/json_fwd.hpp>

#include "notation/chords/guitar_chord.h"

// Fills the database once: 1 when a table was read or built, 0 when no source could be used.
int32_t LoadChordDatabase();

// Replaces the database with the voicings of "Guitar Chords.json": 1 on success, 0 when the file is
// absent or cannot be parsed (the table is then untouched).
int32_t BuildChordDatabaseFromJson();

// Adds or corrects voicings from "Additional Chords.csv": 0 when the file is absent, else 1.
int32_t MergeAdditionalChords();

// Overwrites the voicing with the same root, accidental, suffix, base fret and six frets with chord;
// false when there is none.
bool ReplaceMatchingChord(const GuitarChord& chord);

// Writes the table as "GuitarChords.dat" into the shared folder (through "GuitarChords.dat.tmp" and a
// rename, so a failed write leaves an earlier copy whole). Always 1.
int32_t SaveChordDatabase();

// Writes the table in the "GuitarChords.dat" format to path: true when every byte was written.
bool WriteChordDatabaseFile(const char16_t* path);

// Reads up to maximum space-separated integers of text into output (see the CSV format): each token
// keeps only its '-' and digit characters (at most 15), a token keeping none is not counted. Returns
// how many were read.
int32_t ParseIntList(const char* text, int32_t* output, int32_t maximum);

// Copies the text value of key into buffer (cut to size - 1 characters, NUL-terminated); an empty
// text when the key is missing or not text.
void CopyJsonString(const nlohmann::json& object, const char* key, char* buffer, uint32_t size);
