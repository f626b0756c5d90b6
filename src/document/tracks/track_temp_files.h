// Temporary files of a track in the shared folder: "fw", "fw1", "fw2" (its temporary wave files) and
// "ssk", named by the track index as four hexadecimal digits ("0003.fw1"). When records move their
// files are renamed with them; removing a track deletes them. Relies on platform/folders.h and
// platform/file_operations.h. Any thread: names are built into the caller's own record.
#pragma once

#include <cstdint>

// Units of a temporary file name, terminator included.
constexpr uint32_t kTrackTempFileNameUnits = 32;
// The index that stands in while two tracks trade places.
constexpr uint32_t kSpareTrackIndex = 65262;

// A temporary file name, held by value so that no thread can see another's name.
struct TrackTempFileName {
    char16_t text[kTrackTempFileNameUnits];
};

// The name of a track's temporary file: "%04x" of min(track, 65535), ".", extension and, for n > 0,
// n in decimal (track 3, "fw", 1 gives "0003.fw1"). An extension too long for the record is cut.
TrackTempFileName DLTrackTempFileName(uint32_t track, const char16_t* extension, uint32_t n);

// Deletes the track's "fw" files 0, 1 and 2 and its "ssk" file from the shared folder when they exist.
void DLDeleteTrackTempFiles(uint32_t track);

// Renames the "fw" files 0, 1, 2 and the "ssk" file of track `from` to the names of track `to`, in that
// order, replacing files of those names; a missing file's rename fails without stopping the others.
// Returns whether the last rename (the "ssk" file) succeeded.
bool DLRenameTrackTempFiles(uint32_t from, uint32_t to);
