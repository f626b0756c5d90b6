// Rendering a sample range of a track offline: the range is cut into chunks that the mixer renders in
// export mode on worker tasks side by side, into one planar buffer that is then written into the render
// file "TEMP.fw". Relies on render/mixer.h, render/wave_block_writer.h, platform/task.h and
// platform/system_info.h. RenderTaskMutex guards each chunk's done and cancel flags; the calling thread
// polls them every 10 ms. Main thread (the chunk tasks are workers).
#pragma once

#include <cstdint>

#include "platform/mutex.h"
#include "platform/task.h"

struct NoteSet;

// Most chunks of one render, and the shortest chunk worth its own task (seconds).
constexpr uint32_t kMaxRenderChunks = 248;
constexpr double kMinChunkSeconds = 2.0;

// Guards the done and cancel flags of the running render's chunks. Made on its first wait.
extern MutexHandle RenderTaskMutex;

// One chunk of a render, rendered by one task.
struct RenderChunk {
    TaskHandle task;       // the worker task
    int32_t start;         // first output sample
    int32_t end;           // one past the last
    float* channels[2];    // where sample `start` of each channel goes in the render's buffer
    int32_t track;         // track index
    uint8_t singleTrack;   // mix only the track
    const NoteSet* source; // notes to mix, or null
    int32_t index;         // chunk number; chunk 0 drives the progress overlay
    uint8_t done;          // set by the task when it ends (RenderTaskMutex)
    uint8_t cancel;        // set when the chunk failed or the user cancelled (RenderTaskMutex)
};

// How a range of length samples at rate is cut: *count chunks of *chunkLength samples (the last one
// takes the rest). One per processor (at most kMaxRenderChunks), or, when those would be shorter than
// kMinChunkSeconds, round(length / (2 s x rate)) chunks, at least one. processors below 1 count as 1.
void RenderChunkPlan(int32_t length, uint32_t rate, int32_t processors, int32_t* count, int32_t* chunkLength);

// The task body of a chunk: DLRenderMix in export mode over the chunk; a failed or cancelled mix sets
// the chunk's cancel flag; then its done flag is set. parameter: the RenderChunk.
void DLRenderChunkTask(void* parameter);

// Renders output samples [start, end) of the track (-1 = current; the source's track when source is
// given) into the render file "TEMP.fw", which DLCreateRenderFile has made: the range is cut by
// RenderChunkPlan for LogicalCPUCount and rendered on chunk tasks, then written with DLWriteRenderBlock.
// flags: 0. 1 on success; 0 for a bad track or range, a buffer that cannot be had, a chunk task that
// cannot start, a cancel (Escape or Ctrl+".") or a failed write; nothing is written then.
int32_t DLRenderRange(int32_t start, int32_t end, const NoteSet* source, uint32_t flags, bool singleTrack,
                      int32_t track);
