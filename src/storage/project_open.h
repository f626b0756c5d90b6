// Opening a project file in its modes: as the new current document, into a free slot of the track
// table (a FepList load), into an existing track (replacing or merging), headers only for a FepList
// entry, and the undo store's restore of a snapshot. Wraps the reading core of
// storage/project_file_reader.h with the backup offer, the disk-space check, layer merging by name
// and the after-open fix-ups. Main thread; takes the edit lock itself where the part of the table
// being replaced may be in use.
#pragma once

#include <cstdint>

// Opens the project file at path. entryIndex: the FepList entry it belongs to, -1 = none.
// snapshotOnly: accept only the snapshot form ("Backup"). keepTempFiles: the tracks' temporary audio
// files survive and the document title is kept. restore: the undo store's restore into targetTrack.
// freeSlot: place the document in the first free slot. headerEntry >= 0: read only the track headers
// into that entry and its FepCuts. targetTrack: the track to read into, -1 = new tracks. keepIds: keep
// stored note-body ids. merge: add the file's notes, layers and groups to targetTrack.
// Returns the first track read, 0 after a header-only read, -1 on failure (no track is left behind).
int32_t DLOpenProject(const char16_t* path, int32_t entryIndex, bool snapshotOnly, bool keepTempFiles,
                      bool restore, int32_t reserved1, int32_t reserved2, bool freeSlot,
                      int32_t headerEntry, int32_t targetTrack, uint8_t keepIds, uint8_t merge,
                      uint8_t showProgress, uint8_t noSampleRebuild);
