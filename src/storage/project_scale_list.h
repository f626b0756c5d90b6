// The scale list of a project file's track body: a u16 segment count, then per segment its six values
// and (from version 99) a counted u16 layer list. Versions 79 to 95 store three values per segment;
// files before 79 have no scale list. Relies on document/tracks/track_table.h for the segments. The file
// belongs to the calling thread; the caller holds the edit lock for the track.
#pragma once

#include <cstdint>
#include <cstdio>

struct DLTrack;

// Writes the track's scale list in the newest layout. Returns 1, or 0 on a write failure.
int32_t WriteProjectScaleList(FILE* file, const DLTrack* track);

// Reads a scale list of the given version into the track, replacing its segments. At most 3072
// segments are kept and at most 512 layer ids per segment, the surplus read and dropped so the next field
// starts in its place. Returns 1, or 0 when the track's tables or a value list cannot be allocated.
int32_t ReadProjectScaleList(FILE* file, DLTrack* track, int32_t version);
