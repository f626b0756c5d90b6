// One track body of a project file: the note lists (storage/project_note_record.h), then the
// track-wide fields (storage/project_track_fields.h) and the later sections
// (storage/project_track_extras.h), each in file order. Relies on document/tracks/track_table.h and
// document/notes/note_list.h. The file belongs to the calling thread; the caller holds the edit lock for
// the track.
#pragma once

#include <cstdint>
#include <cstdio>

#include "storage/project_track_extras.h"

// Called before every 16th note (note 0 included) of note list `list` of `listCount`, with the list's
// note count, so that the caller can move its progress overlay.
using ProjectNoteProgress = void (*)(uint32_t list, uint32_t listCount, uint32_t note, uint32_t noteCount,
                                     void* context);

// Writes the body of track (an index in the track table) in the newest layout: snapshot leaves the
// note-data records out; flagsWord is the file's note-data flags word. progress may be null.
// Returns 1, or 0 on a write failure or a bad track.
int32_t WriteProjectTrackBody(FILE* file, uint32_t track, bool snapshot, int32_t flagsWord,
                              ProjectNoteProgress progress, void* progressContext);

// Reads the list count that opens a body: a u8 from version 42 on (more than 2 counts as 2, 0 as 1);
// 1 below, where it is not stored.
uint32_t ReadProjectListCount(FILE* file, int32_t version);

// How a body is read.
struct ProjectBodyReadMode {
    int32_t version;
    int32_t flagsWord;     // the file's note-data flags word
    bool fullForm;         // the magic is "ODLProject"
    bool restore;          // an undo snapshot: note records in their snapshot variant
    bool keepIds;          // keep stored note-body ids
    bool merge;            // the notes go after the track's own notes of list 0, layers and groups are added
    ProjectLayerPlacer placeLayer;  // see storage/project_track_extras.h; null for the default
    void* placerContext;
    ProjectNoteProgress progress;   // may be null
    void* progressContext;
};

// Reads the rest of a body (after the list count) into track, which holds at least listCount lists.
// Returns 1; 0 when the file is refused (a note count below 0, too large for the list or more than the
// rest of the file holds, a note record, reserved field, layer or effect list refused). A refused read
// leaves the notes read so far in place.
int32_t ReadProjectTrackBody(FILE* file, uint32_t track, uint32_t listCount, const ProjectBodyReadMode& mode);
