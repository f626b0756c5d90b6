// Fepple items: while a loop pass plays, one item per note body gathers the frames the mixer rendered
// for it, so that the pass can be kept as the notes of a Fepple cut. The note body points to its item
// (DLNoteData::feppleItem); render-body bookkeeping asks whether an item holds a render body before it
// destroys one. Guarded by the render-cache lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// One note body recorded in a loop pass (32 bytes on the record's own platform).
struct FeppleItem {
    float startSeconds;       // track time of the accumulated body's frame 0
    float frameStepSeconds;   // seconds per frame of the accumulated body
    uint32_t framesFilled;    // frames of the accumulated body holding played audio
    DLNoteData* renderBody;   // the accumulated render body
    DLNoteData* owner;        // the note body the item belongs to; null once forgotten
};

// True when the note body's Fepple item holds that render body.
bool FeppleItemHolds(const DLNoteData* noteBody, const DLNoteData* renderBody);

// Deletes, when playback starts on the track (-1 = current), the Fepple cuts that the coming loop
// passes will make again.
// Interim: loop passes are not recorded into Fepple cuts yet, so there is nothing to delete.
void DLFeppleCutsDeleteAtPlaybackStart(int32_t track);

// Closes a loop pass of the track (-1 = the loop track) over [t0, t1) seconds: called by the mixer at
// every loop wrap, and at the end of playback with -1 for all three. Takes RenderCacheMutex (recursive:
// the mixer may hold it).
// Interim: loop passes are not kept as Fepple cuts yet, so a pass leaves nothing behind.
void DLFeppleFinishLoopPass(int32_t track, float t0, float t1);
