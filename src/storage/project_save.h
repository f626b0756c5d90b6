// Saving a project: DLSaveProject chooses the tracks (a document with its loaded FepCuts, or the whole
// table), checks the free space against an estimate of the file's size, writes the layout
// (storage/project_file_writer.h) through a 64 MiB buffer into "<path>.tmp" when the target exists,
// makes the finished file durable (flush, fsync) and renames it over the target, so the previous file
// stays whole until the new one is complete; then the FepList, recent files and document path follow.
// Relies on the FepList (storage/fep_list.h), the edit lock (document/selection/edit_lock.h), the progress
// overlay (document/progress_overlay.h) and the platform file layer. Main thread.
#pragma once

#include <cstdint>

// Bytes the free space must exceed the estimate by.
constexpr uint64_t kSaveSpareBytes = 16384;
// The write buffer of a project file.
constexpr uint32_t kProjectFileBufferBytes = 67108864;

// The size estimate of one listed track: notes of list 0 x 5264 + bar count x 24580 + 328 bytes.
uint64_t ProjectTrackSizeEstimate(uint64_t noteCount, uint64_t barCount);

// Whether a volume with freeBytes free can take a file of estimate bytes: freeBytes >= estimate + 16384.
bool SaveSpaceIsEnough(uint64_t freeBytes, uint64_t estimate);

// The size shown when the space is too low: max(1, (estimate + 16384) / 2^20) whole MiB.
uint64_t SaveSpaceMegabytes(uint64_t estimate);

// The folder whose volume is asked for free space: path cut before its last "/"; a path whose only "/"
// is its first character, or without any, is taken whole. dest holds capacity units.
void SaveVolumeFolder(const char16_t* path, char16_t* dest, uint32_t capacity);

// The tracks a save writes, into tracks (room for 768) and their number as the result. t < 0: every
// track 0 .. DLNumTracks - 1. t >= 0 and snapshot: t alone (an undo snapshot restores into one track).
// t >= 0 otherwise: the owning Fep's Fepple cuts are dropped, then t and every other track in use, in
// index order, whose audio track is t and that is no Fepple cut.
uint32_t DLSaveTrackList(int32_t t, bool snapshot, uint32_t* tracks);

// Writes a project file at path (16-bit). entryIndex: the document's FepList entry (not needed by the
// writer). quiet: no busy cursor, progress or failure message, no wave file sizes in the estimate, no
// recent-files or document-path update. backupMagic: "Backup" and 13 filler bytes. snapshot: the undo
// store's form (no temporary file, no edit lock, no palette block, note records without bodies, zero
// keys, stored fingerprints, no trailer, no after-save updates; a negative track means the current one).
// track: the track to save, -1 the whole table. keepEntryPath: the current FepList entry keeps its path.
// reserved: 0. Returns 1 when the file was written whole and put in place; 0 when the save failed (too
// little space, the file did not open, a write, flush, sync, close or rename failed): the previous
// file at path is then untouched and an incomplete temporary file is deleted. Failures are also shown
// ("ER_DLdiscsplowondrive2", the open-failure text, "ER_DLODLSaveError" unless quiet or snapshot).
int32_t DLSaveProject(const char16_t* path, int32_t entryIndex, bool quiet, bool backupMagic, bool snapshot,
                      int32_t track, bool keepEntryPath, int32_t reserved);
