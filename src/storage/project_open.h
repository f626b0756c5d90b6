// Opening a project file in its modes: as the new current document, into a free slot of the track
// table (a FepList load), into an existing track (replacing or merging), headers only for a FepList
// entry, and the undo store's restore of a snapshot. Wraps the reading core of
// storage/project_file_reader.h with the backup offer (storage/project_open_backup.h), the disk-space
// check, layer placement by name (storage/project_open_layers.h) and the after-open fix-ups
// (storage/project_open_fixups.h). Main thread; takes the edit lock itself where the part of the table
// being replaced may be in use (a restore is locked by its caller).
#pragma once

#include <cstdint>

// Bytes the free space of the shared folder's volume must exceed a file's length by before it is opened.
constexpr uint64_t kOpenSpareBytes = 16384;

// The version byte of the last file a full open read; 0 before the first.
extern int32_t DLLastOpenedVersion;

// Opens the project file at path. entryIndex: the FepList entry it belongs to, -1 = none.
// snapshotOnly: accept only the snapshot form ("Backup"). keepTempFiles: the tracks' temporary audio
// files survive and the document title is kept. restore: the undo store's restore into targetTrack
// (-1 = the current track): stored layer ids kept, no backup offer, no after-open fix-ups. The two
// reserved arguments are 0. freeSlot: place the document in the first free slot. headerEntry >= 0: read
// only the track headers into that entry and its FepCuts. targetTrack: the track to read into (a file
// of exactly one track), -1 = new tracks. keepIds: keep stored note-body ids. merge: add the file's
// notes, layers and groups to targetTrack. showProgress: show the progress overlay. noSampleRebuild:
// skip the drum-layer note pass.
// A full open that is neither a free-slot load nor given a target nor restoring nor keeping temporary
// files makes a new empty current track and reads into it; one without a target that keeps temporary
// files resets all documents and appends the file's tracks.
// Returns the first track read, 0 after a header-only read, -1 on failure. A failed open shows its
// message ("ER_DLODLOpenError", "ER_DLdiscsptoolow", "ER_QDTooManyTracksInODL", "MGS_QDfeptoonew" or the
// open-failure text) and removes the tracks it added to the table; a caller's target track keeps what
// was read into it. The backup file is deleted after a good open and left after a failed one.
int32_t DLOpenProject(const char16_t* path, int32_t entryIndex, bool snapshotOnly, bool keepTempFiles,
                      bool restore, int32_t reserved1, int32_t reserved2, bool freeSlot,
                      int32_t headerEntry, int32_t targetTrack, uint8_t keepIds, uint8_t merge,
                      uint8_t showProgress, uint8_t noSampleRebuild);

// Whether a volume with freeBytes free can take the open of a file of fileLength bytes:
// freeBytes >= fileLength + 16384.
bool OpenSpaceIsEnough(uint64_t freeBytes, uint64_t fileLength);

// The progress percentage of note `note` of list `list` (of listCount) in body k of trackCount bodies,
// each division an integer one and 0 for a zero divisor:
// (list x 100 / N) / L + k x 100 / N + ((note x 100 / N) / noteCount) / L.
int32_t OpenProgressPercent(uint32_t k, uint32_t trackCount, uint32_t list, uint32_t listCount, uint32_t note,
                            uint32_t noteCount);
