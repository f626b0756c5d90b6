// The note record of project files and of the undo store's snapshots: a DLNote's times, its body slot
// (summary, body id and, in the full form, the note-data record with its effect list and layer id), its
// group id, its two notation lists, its bytes and flags, and the end-of-record check that tells a reader
// that lost its place. Also the notation sub-records and the unused blob record. The writer writes the
// newest layout; the reader accepts versions 40 to 121. Relies on document/notes/note_data_record.h,
// document/effects/effect_list_record.h, document/notes/note_record.h and app/ for the messages. The file belongs to the
// calling thread; the caller holds the edit lock for the note's track.
#pragma once

#include <cstdint>
#include <cstdio>

struct DLNote;
struct NotationSubRecord;

// Bytes of the shortest note record of any version (its times, frequency, pitch and volume): what a
// stored note count needs at least per note in the rest of the file.
constexpr uint64_t kLeastNoteRecordBytes = 36;

// Writes the note in the newest layout; snapshot non-zero leaves the note-data record out (the undo
// store keeps bodies in files of its own). flagsWord: the note-data flags word of the file (228).
// Returns 1, or 0 when a field could not be written.
int WriteProjectNote(FILE* file, const DLNote* note, uint32_t snapshot, int32_t flagsWord);

// Reads a note record of the given version into note, a record that owns nothing yet (its notation
// lists are made here). restore 0 reads the full form: the body is read and given an id (the stored
// one with keepIds, else the next of NoteDataIdCounter); restore 1 reads the snapshot form: the note
// gets no body, the stored body id goes to note->undoKey, the body's effect list and layer id to the
// pending undoEffects / undoLayerId. track: the track the note belongs to (for the body's time step).
// A notation count above a list's capacity keeps the first items and skips the rest. Returns 1; 0 when
// the file is refused: a note-data record or effect list that cannot be read, or a notation count that
// the rest of the file cannot hold ("ER_DLODLOpenError" for these), or a
// failed end-of-record check ("The file may be corrupted." and "It is recommended that you close the
// Fep and do NOT save. (1)"). A refused note keeps nothing it had read (no body, no lists).
int ReadProjectNote(FILE* file, DLNote* note, int32_t version, uint32_t restore, int32_t flagsWord, int32_t track,
                    uint32_t keepIds);

// Seconds per frame of the note's body: (placement end - placement start) / frames; the track's time
// step when the note has no body or its body has fewer than 1 frame. track: -1 = current.
float NoteDataStepFromNote(const DLNote* note, int32_t track);

// Notation sub-records: seven i32 (version 51 on); four i32 (43 to 50) or four i16 (below 43), the
// older forms completed with -1, the first value and 0.
int WriteNotationSubRecord(FILE* file, const NotationSubRecord* record);
void ReadNotationSubRecord(FILE* file, NotationSubRecord* record);
void ReadNotationSubRecordV43(FILE* file, NotationSubRecord* record);
void ReadNotationSubRecordV40(FILE* file, NotationSubRecord* record);

// A byte block with two and four 32-bit values; kept for files that carry it.
struct BlobRecord {
    uint8_t* bytes;  // owned malloc-family block of length bytes; null when empty
    uint32_t length;
    int32_t pair[2];
    int32_t quad[4];
};
// i32 length and the bytes, the pair in order, the quad as second, first, fourth, third.
int WriteBlobRecord(FILE* file, const BlobRecord* record);
// Reads into a record that owns no block yet. Returns 1, or 0 when the block cannot be allocated (the
// bytes are then skipped and the record has no block).
int ReadBlobRecord(FILE* file, BlobRecord* record);
