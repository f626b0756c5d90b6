// Chunked offline rendering (see render_chunks.h). The buffer and the chunk records live for one call;
// each chunk task writes only its own slice of the buffer and its own flags.
#include "render/render_chunks.h"

#include <algorithm>
#include <memory>
#include <new>

#include "document/notes/note_set_track.h"
#include "document/tracks/track_table.h"
#include "document/progress_overlay.h"
#include "platform/clocks.h"
#include "platform/debug_log_status.h"
#include "platform/mouse_tracking.h"
#include "platform/system_info.h"
#include "render/mixer.h"
#include "render/output_format.h"
#include "render/wave_block_writer.h"

// Cuts a sample range into chunks, mixes them in parallel and writes the result as one block.
// DLRenderRange plans the cut, fills in the chunk records and starts the tasks; each task mixes
// its part and reports through its cancel and done flags. WaitForChunks polls those flags until
// every started task has reported, and only then is the buffer written or freed.
MutexHandle RenderTaskMutex = nullptr;

namespace {

constexpr int32_t kPollMs = 10;
constexpr uint32_t kOverlayRefreshMs = 200;

// Waits until every started chunk is done; a cancelled chunk cancels all. True when none was cancelled.
bool WaitForChunks(RenderChunk* chunks, int32_t count) {
    bool cancelled = false;
    uint32_t lastRefresh = GetTickCount();
    for (;;) {
        bool allDone = true;
        {
            MutexGuard lock(&RenderTaskMutex);
            for (int32_t i = 0; i < count; ++i) {
                if (chunks[i].cancel != 0) cancelled = true;
                if (chunks[i].done == 0) allDone = false;
            }
            if (cancelled) {
                for (int32_t i = 0; i < count; ++i) chunks[i].cancel = 1;
            }
        }
        // A cancel does not end the wait early: the remaining tasks still use the records and
        // samples that the caller frees on return.
        if (allDone) return !cancelled;
        // Unsigned subtraction keeps the elapsed time right when the tick counter wraps to 0.
        if (GetTickCount() - lastRefresh >= kOverlayRefreshMs) {
            SetProgress(-1, nullptr, true);
            lastRefresh = GetTickCount();
        }
        // Sleeps with the lock released, so that tasks can set their flags.
        SleepMs(kPollMs);
    }
}

}  // namespace

void RenderChunkPlan(int32_t length, uint32_t rate, int32_t processors, int32_t* count, int32_t* chunkLength) {
    length = std::max(0, length);
    int32_t n = std::min(static_cast<int32_t>(kMaxRenderChunks), std::max(1, processors));
    int32_t c = length / n;
    // The zero test comes first, guarding the division.
    if (rate == 0 || static_cast<double>(c) / rate < kMinChunkSeconds) {
        const double twoSeconds = 2.0 * std::max<uint32_t>(1, rate);
        // 10 s at 48000 on 8 processors gives 60000 samples (1.25 s) each, too short, so n =
        // 480000 / 96000 = 5 chunks of 96000. Rounding can still leave chunks under 2 s: 3 s gives
        // 2 chunks of 1.5 s.
        n = std::max(1, static_cast<int32_t>(length / twoSeconds + 0.5));
        c = length / n;
    }
    *count = n;
    *chunkLength = c;
}

void DLRenderChunkTask(void* parameter) {
    auto* chunk = static_cast<RenderChunk*>(parameter);
    const int32_t result = DLRenderMix(chunk->channels, chunk->start, chunk->end, OutputFormat.channels, chunk->source,
                                       false, chunk->singleTrack != 0, chunk->track, chunk, 0, 0, 0);
    MutexGuard lock(&RenderTaskMutex);
    // Set under the same lock as done, so the waiter cannot see a failed chunk as finished without
    // its cancel.
    if (result == 0) chunk->cancel = 1;
    chunk->done = 1;
}

int32_t DLRenderRange(int32_t start, int32_t end, const NoteSet* source, uint32_t flags, bool singleTrack,
                      int32_t track) {
    (void)flags;
    const int32_t index = source != nullptr ? DLTargetTrack(source) : DLResolveTrack(track);
    if (DLTrackRecord(index) == nullptr || end < start || start < 0) return 0;
    const uint32_t channels = std::clamp<uint32_t>(OutputFormat.channels, 1, 2);
    BeginBusyCursor();
    const int32_t len = end - start;
    const size_t samples = static_cast<size_t>(len) * channels;
    // Zero-filled, with at least one element for an empty range; a failed allocation gives null,
    // which also leaves chunks null below.
    std::unique_ptr<float[]> buffer(new (std::nothrow) float[std::max<size_t>(1, samples)]());

    int32_t count = 0;
    int32_t chunkLength = 0;
    RenderChunkPlan(len, OutputFormat.sampleRate, LogicalCPUCount, &count, &chunkLength);
    std::unique_ptr<RenderChunk[]> chunks(buffer ? new (std::nothrow) RenderChunk[count]() : nullptr);
    bool rendered = chunks != nullptr;
    int32_t started = 0;
    if (rendered) {
        MutexGuard lock(&RenderTaskMutex);
        for (int32_t i = 0; i < count; ++i) {
            RenderChunk& chunk = chunks[i];
            chunk.start = start + i * chunkLength;
            chunk.end = i == count - 1 ? end : start + (i + 1) * chunkLength;
            for (uint32_t c = 0; c < 2; ++c) {
                // Channel planes lie len samples apart: with len 1000 and chunks of 250, chunk 2
                // of channel 1 starts at 1000 + 500 = 1500. In mono both pointers address plane 0.
                chunk.channels[c] = buffer.get() + static_cast<size_t>(std::min(c, channels - 1)) * len +
                                    static_cast<size_t>(i) * chunkLength;
            }
            chunk.track = index;
            chunk.singleTrack = singleTrack ? 1 : 0;
            chunk.source = source;
            chunk.index = i;
        }
        // started counts only tasks that run; waiting for one that never started would not end.
        for (; started < count; ++started) {
            if (CreateTask(&chunks[started].task, DLRenderChunkTask, &chunks[started], nullptr, false, 100) ==
                    nullptr ||
                chunks[started].task.taskId == 0) {
                // The chunks already running stop at their next cancel test.
                MutexGuard lock(&RenderTaskMutex);
                for (int32_t i = 0; i < count; ++i) chunks[i].cancel = 1;
                rendered = false;
                break;
            }
        }
    }
    // Also waits after a failed start, because earlier tasks may still be writing.
    if (started > 0 && !WaitForChunks(chunks.get(), started)) rendered = false;
    if (rendered) rendered = DLWriteRenderBlock(buffer.get(), 0, len, len, kWriteToRenderFile, nullptr, index) == 1;
    EndBusyCursor();
    DebugLogStatus(0, 0, u"");
    EndProgress();
    return rendered ? 1 : 0;
}
