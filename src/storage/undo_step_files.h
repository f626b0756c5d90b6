// The files of the undo store, all in the shared folder: "QDUndo", in it one folder "QDUndo_<id>" per
// Fep or FepCut id, and per ring index k the snapshots "Undo%04x" and "Redo%04x", each with its
// note-data file (name + "D") and id file (name + "ID"). The note-data file is a sequence of records
// (u8 1, i32 Fep id, i32 the note's index at step time, u8 part count, then each part's note body
// written with the flags word 228 and its id) ended by a u8 0. The id file holds the highest note-data
// id of the track at step time, then the id of each logged part that has note data, ended by an i32 0.
// Relies on platform/folders.h, platform/file_layer.h, document/notes/note_data_record.h and the FepList's
// open-file handles (storage/undo_store.h). Main thread; note records are written under the edit lock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct DLNote;

// Units of every undo path, terminator included.
constexpr uint32_t kUndoPathUnits = 1024;
// The shared-folder name of the store's folder.
constexpr const char16_t* kUndoFolderName = u"QDUndo";
// The write and read buffer of a note-data file.
constexpr uint32_t kUndoNoteFileBufferBytes = 16777216;

// The folder of a Fep's steps, "<shared>/QDUndo/QDUndo_<decimal id>"; nothing is created.
void UndoFepFolderPath(uint32_t fepId, char16_t* dest);

// The path of Undo[k] (isUndo) or Redo[k] followed by suffix (u"", u"D" or u"ID"), after creating
// "QDUndo" and the Fep's folder when they are missing. dest holds kUndoPathUnits units.
void UndoStepPath(uint32_t fepId, int32_t k, bool isUndo, const char16_t* suffix, char16_t* dest);

// Deletes the files of the step at ring index k: Undo[k] and Redo[next(k)], each with its note-data and
// id files. Files that do not exist are passed over.
void UndoDeleteStepFiles(uint32_t fepId, int32_t k);

// Bytes the files of the step at ring index k take (as UndoDeleteStepFiles would delete them).
uint64_t UndoStepFileBytes(uint32_t fepId, int32_t k);

// The highest note-data id among all parts of all notes of list 0 of the track; 0 when none.
uint32_t UndoHighestNoteDataId(int32_t track);

// Opens the note files of a step beside snapshotPath into files ([0] note data, [1] ids) and writes
// maxId to the id file. False when either does not open; nothing is then left open or on disk.
bool UndoOpenNoteFiles(const char16_t* snapshotPath, uint32_t maxId, FILE** files);

// Writes one note's record into a step's open note files: the note-data record with indexAtStep and
// each part's body, and into the id file the id of each part that has note data (a part without note
// data writes no id, so that the id list runs on to the parts logged after it). Then marks the note
// logged (kNoteUndoLogged). Nothing for null files or note.
void UndoWriteNoteRecord(FILE** files, uint32_t fepId, DLNote* note, uint32_t indexAtStep);

// Ends a step's note files (u8 0, i32 0), closes them and nulls both handles. Null handles are passed
// over.
void UndoEndNoteFiles(FILE** files);

// UndoEndNoteFiles on the open note files of the Fep or FepCut with the id.
void UndoCloseNoteFiles(uint32_t fepId);

// UndoEndNoteFiles on every FepList entry and its cuts except entry `except` (-1: all); the outermost
// script context calls it when it ends.
void UndoCloseAllNoteFiles(int32_t except);

// Reads an id file: *maxId and the ids up to the first 0. False when it does not open.
bool UndoReadIdFile(const char16_t* path, uint32_t* maxId, std::vector<uint32_t>* ids);
