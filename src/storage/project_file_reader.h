// The whole project file layout read in order into tracks of the track table: preamble, Sound Palette
// block, track count and flags word, headers, bodies, view state and trailer. This is the reading core;
// the opening modes around it (new document, free slot, target track, merge, header-only reads, the
// backup offer, messages and after-open fix-ups) belong to the open procedure. Relies on
// storage/project_file_format.h, storage/project_track_body.h and storage/project_view_state.h.
// Main thread; the caller holds the edit lock where the tracks may be in use.
#pragma once

#include <cstdint>
#include <cstdio>

#include "storage/project_track_body.h"

// Why a read stopped.
enum ProjectReadStatus : int32_t {
    kProjectReadDone = 0,
    kProjectReadCorrupt = 1,    // refused: shown as "ER_DLODLOpenError"
    kProjectReadTooNew = 2,     // version 122 or more: shown as "MGS_QDfeptoonew"
    kProjectReadNoTrack = 3,    // a track could not be placed in the table
    kProjectReadPaletteRefused = 4,  // the Sound Palette block was refused ("ER_DLODLOpenError")
};

// How a whole file is read into new tracks appended to the table (track k of the file lands at the
// first free position DLNumTracks, with its temporary files kept).
struct ProjectReadRequest {
    bool snapshotOnly;      // refuse "ODLProject"
    bool restore;           // note records in their snapshot variant, no audio bytes, no trailer
    bool keepIds;           // keep stored note-body ids
    bool restoreView;       // restore the view state into the editor globals
    ProjectLayerPlacer placeLayer;  // null for the default (stored ids)
    void* placerContext;
};

// What a read found.
struct ProjectReadResult {
    ProjectReadStatus status;
    int32_t version;        // the file's version byte (0 when the preamble was refused)
    bool isBackup;          // the magic was "Backup"
    uint32_t trackCount;    // N as stored
    int32_t firstTrack;     // the index of the first track placed, -1 when none
    uint32_t tracksPlaced;
};

// Reads the open file from its start. Tracks placed before a refusal stay in the table with what was
// read into them.
ProjectReadResult ReadProjectLayout(FILE* file, const ProjectReadRequest& request);
