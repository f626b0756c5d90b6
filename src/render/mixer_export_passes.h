// The export side of the mixer: one track's notes rendered whole (mode 9) with their added-sound voices
// and mixed harmonic layer pass by pass (pass p mixes layer p of every harmonic that has it), with the
// cancel test and progress on every second note. Relies on render/note_rendering.h,
// render/harmonic_synthesis.h, render/effects/voice_collection.h, render/render_chunks.h and
// document/progress_overlay.h. Export chunk tasks or the main thread; takes RenderTaskMutex only to read a
// chunk's cancel flag. The render bodies it makes are its own and freed at once.
#pragma once

#include <cstdint>

struct RenderChunk;

// Most layer passes of one track.
constexpr uint32_t kMaxExportPasses = 254;

// One track of an export mix.
struct ExportTrackMix {
    float* const* out;        // channels buffers covering output samples [start, end)
    int32_t start;
    int32_t end;
    uint32_t channels;        // 1 or 2
    int32_t track;            // a valid track index
    const uint32_t* indexes;  // the notes to mix, in start order (list 0 indexes)
    uint32_t noteCount;
    RenderChunk* chunk;       // the chunk being rendered, or null
    bool singleTrack;         // progress counts over this track alone
    uint32_t trackCount;      // tracks of the table, for progress over all of them
};

// Mixes the track's notes into the buffers. Returns 1, or 0 when the export was cancelled (the chunk's
// cancel flag, or the cancel keys); a chunk-less cancel also ends the busy cursor and the progress
// overlay.
int32_t DLMixExportTrack(const ExportTrackMix& mix);
