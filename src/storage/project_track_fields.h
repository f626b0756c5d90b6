// The track-wide fields of a project file's track body between the note lists and the stems: the
// per-bar list, the two text slots, reserved words, bar lines, start time, scale list
// (storage/project_scale_list.h), the 256-byte name, time signature, analysis fields, source format,
// flags and the audio bytes with the embedded audio of old files (storage/project_embedded_audio.h).
// Relies on document/tracks/track_table.h. The file belongs to the calling thread; the caller holds the edit
// lock for the track.
#pragma once

#include <cstdint>
#include <cstdio>

struct DLTrack;

// Writes fields 3 to 23 of the track body in the newest layout. Returns 1, or 0 on a write failure.
int32_t WriteProjectTrackFields(FILE* file, const DLTrack* track);

// How a body is being read.
struct ProjectFieldsReadMode {
    int32_t version;
    int32_t flagsWord;   // the file's note-data flags word
    bool fullForm;       // the magic is "ODLProject"
    bool restore;        // an undo snapshot is being restored: no audio bytes taken, no embedded audio
};

// Reads fields 3 to 23 of a body into track (index in the track table). Counts above the track's
// capacities keep what fits and skip the rest in the file. Returns 1; 0 when the file is refused: a
// non-zero reserved field, a negative bar count, a bar or per-bar count that the rest of the file
// cannot hold, a table that cannot be made, an embedded copy that fails.
int32_t ReadProjectTrackFields(FILE* file, uint32_t track, const ProjectFieldsReadMode& mode);
