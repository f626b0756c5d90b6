// The note-body record of project files, undo note-body files and instrument training data: a body's
// frame range, harmonic and layer counts, flags, time step, fundamental and second frequency curves,
// body words and, per harmonic, its rows of amplitudes, phase pairs, pans and frequencies; and the
// note's layer assignment stored beside it. Writers write the newest layout; the reader accepts every
// version from 40 to 121 and converts the older layouts. The row codings are in
// document/notes/note_data_codings.h, the effect lists of old bodies in document/effects/effect_list_record.h.
// Relies on document/notes/note_data.h for the body record and its allocation. The file belongs to the
// calling thread; a body being read belongs to no track yet.
#pragma once

#include <cstdint>
#include <cstdio>

#include "document/notes/note_data.h"

// The layout version the writers of this program write.
constexpr int32_t kNoteRecordVersion = 121;

// The note-data flags word every writer of this program passes: no per-frame pairs after the
// amplitudes (bit 2), no legacy block after the body words (bit 5), no byte before each harmonic number
// (bit 6), old embedded audio of project files in the single-block form (bit 7).
constexpr int32_t kNoteDataFlagsWord = 228;

// Further bits of the note-data flags word (the row codings' bits are in note_data_codings.h).
constexpr int32_t kNoteDataNoFormantCurve = 2;   // bit 1: the second curve is not stored
constexpr int32_t kNoteDataNoFramePairs = 4;     // bit 2: no u16 pair per stored frame
constexpr int32_t kNoteDataPhasesByValue = 16;   // bit 4: phase rows one i32 at a time
constexpr int32_t kNoteDataNoLegacyBlock = 32;   // bit 5: no legacy block after the body words
constexpr int32_t kNoteDataNoNumberByte = 64;    // bit 6: no u8 0 before each harmonic number

// The marker that opens a stored body; a single i32 0 stands for no body.
constexpr int32_t kNoteDataRecordMarker = 672;

// Writes the body record with the flagsWord's codings and optional fields, or the single i32 0 for a
// null body. idFlag: 1 stores the body id (undo note-body files), 0 leaves it out (project files,
// training data). The body's effect list and layer id are not part of the record. Returns 1, or 0 when
// a field could not be written.
int WriteNoteData(FILE* file, const DLNoteData* body, int32_t flagsWord, int32_t idFlag);

// Reads a body record of the given layout version into body, a zeroed record, with the flagsWord and
// idFlag it was written with. A stored 0 marks the body empty (first frame -1) for the caller to free.
// Files below version 101 also carry the body's effect list and layer assignment in the record; files
// below 74 may ask for the old layer conversion (DLNoteDataConvertOld). track: the track the body will
// belong to, kept for conversions that need it. The body's render cache fields are cleared. Returns 1;
// 0 when the stored harmonic count exceeds 48, the frame range or a harmonic's stored frame count asks
// for more rows than the rest of the file can hold (a damaged record: nothing is made for it or walked),
// the arrays cannot be allocated or an old effect list is refused, the body then being emptied
// (DLNoteDataDestroy) for the caller to delete.
int ReadNoteData(FILE* file, DLNoteData* body, int32_t version, int32_t flagsWord, int32_t idFlag,
                 int32_t track);

// Writes the note's layer id: one u16, the id of the first entry of its layer assignment.
int WriteNoteLayerId(FILE* file, const NoteLayerEntry* assignment);

// Reads a layer assignment of the given version into assignment (kNoteLayerEntryCount entries). From
// version 101 only the layer id is stored: the first entry gets it with the value 5 and the weight 1.0,
// the others id 65535 and zeros. Older files store all eight entries (u16 id, two bytes, f32 weight),
// and in versions 75 to 82 an unassigned entry of a percussion body becomes layer 20 when the body's
// first fundamental is above 3000 Hz, else 19. Ids 2 and 5 fold into 1 and 4. The weight is kept in the
// entry's score field as the bits of an f32. body: the body read so far (for the percussion rule).
void ReadNoteLayerAssignment(FILE* file, const DLNoteData* body, NoteLayerEntry* assignment, int32_t version);

// Reads and drops n bytes; stops at the end of the file.
void SkipFileBytes(FILE* file, uint64_t n);
