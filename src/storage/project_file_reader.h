// The whole project file layout read in order into tracks of the track table: preamble, Sound Palette
// block, track count and flags word, headers, bodies, view state and trailer. This is the reading core;
// the opening modes around it (new document, free slot, target track, merge, header-only reads, the
// backup offer, messages and after-open fix-ups) belong to the open procedure. Relies on
// storage/project_file_format.h, storage/project_track_body.h and storage/project_view_state.h.
// Main thread; the caller holds the edit lock where the tracks may be in use.
#pragma once

#include <cstdint>
#include <cstdio>

#include "storage/project_file_format.h"
#include "storage/project_track_body.h"

// Why a read stopped.
enum ProjectReadStatus : int32_t {
    kProjectReadDone = 0,
    kProjectReadCorrupt = 1,    // refused: shown as "ER_DLODLOpenError"
    kProjectReadTooNew = 2,     // version 122 or more: shown as "MGS_QDfeptoonew"
    kProjectReadNoTrack = 3,    // a track could not be placed in the table
    kProjectReadPaletteRefused = 4,  // the Sound Palette block was refused ("ER_DLODLOpenError")
    kProjectReadTooManyTracks = 5,   // singleTrack asked for one track and the file has another count
};

// Chooses the track that body k (of `lists` note lists) is read into and returns its index, or -1 to
// refuse the placement (kProjectReadNoTrack). The track must be in use and hold at least `lists` lists.
using ProjectTrackPlacer = int32_t (*)(uint32_t k, uint32_t lists, void* context);
// Receives header k as read (all zeros for files that have no header section) and the file's version.
// Header 0 always comes before body 0.
using ProjectHeaderSink = void (*)(uint32_t k, const ProjectTrackHeader& header, int32_t version, void* context);
// Asked once the bodies are read: whether the view state goes into the editor's globals.
using ProjectViewChoice = bool (*)(void* context);

// How a whole file is read. By default body k lands in a new track appended at position DLNumTracks,
// with its temporary files kept; the hooks let the open procedure choose other places.
struct ProjectReadRequest {
    bool snapshotOnly;      // refuse "ODLProject"
    bool restore;           // note records in their snapshot variant, no audio bytes, no trailer
    bool keepIds;           // keep stored note-body ids
    bool restoreView;       // restore the view state into the editor globals (when restoreViewNow is null)
    ProjectLayerPlacer placeLayer;  // null for the default (stored ids)
    void* placerContext;
    ProjectTrackPlacer placeTrack = nullptr;   // null: append at DLNumTracks
    void* trackContext = nullptr;
    ProjectHeaderSink takeHeader = nullptr;    // null: headers are read past
    void* headerContext = nullptr;
    bool headersOnly = false;   // stop after the headers (status kProjectReadDone)
    bool singleTrack = false;   // refuse a track count other than 1 before anything else is read
    bool merge = false;         // list 0's notes go after the track's own; layers and groups are added
    ProjectViewChoice restoreViewNow = nullptr;  // decides the view restore after the bodies
    void* viewContext = nullptr;
    ProjectNoteProgress progress = nullptr;      // called before every 16th note of each list
    void* progressContext = nullptr;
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
// read into them; the caller decides what becomes of them. The trailer is read past unless the request
// restores or merges.
ProjectReadResult ReadProjectLayout(FILE* file, const ProjectReadRequest& request);
