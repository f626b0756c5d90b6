// Random keys and scales of random scale segments (see scale_randomizing.h). Edits on the main thread;
// posts from any other thread.
#include "notation/scale_randomizing.h"

#include <atomic>
#include <cstdlib>

#include "document/document_changes.h"
#include "document/timing/bar_lines.h"
#include "document/timing/playback_start_time.h"
#include "document/tracks/track_table.h"
#include "document/timing/musical_scales.h"
#include "platform/main_queue.h"
#include "platform/task.h"
#include "render/deferred_note_frees.h"
#include "render/playback_render_state.h"
#include "document/feps/fep_selected_range.h"

namespace {

// Set while a call posted from another thread waits on the main queue, so a fast loop does not pile
// up posts between two drains.
std::atomic<bool> randomizePosted{false};

// Within this of the range's ends a segment counts as outside it.
constexpr float kRangeMargin = 0.001f;

// A value 0 .. n-1 from one draw of rand (0 .. 2^31 - 1): (r x n) / 2^31.
uint32_t Draw(uint32_t n) { return static_cast<uint32_t>((static_cast<uint64_t>(std::rand()) * n) >> 31); }

float BarLineSeconds(const DLTrack& record, int32_t barLine, int32_t track) {
    return barLine < 0 ? record.startTime : DLBarLineTime(static_cast<uint32_t>(barLine), track);
}

}  // namespace

void RandomizeScales(int32_t track) {
    if (!IsMainTask()) {
        if (!randomizePosted.exchange(true)) {
            PostToMainQueue([track] {
                randomizePosted = false;
                RandomizeScales(track);
            });
        }
        return;
    }
    float rangeStart = -1.0f, rangeEnd = -1.0f;
    CurrentFepTimeRange(&rangeStart, &rangeEnd);
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return;
    DLTrack& record = DLTracks[t];
    if (record.tables == nullptr || record.scaleSegmentCount == 0) return;
    const uint32_t count = record.scaleSegmentCount < kMaxScaleSegments ? record.scaleSegmentCount : kMaxScaleSegments;
    const float playbackStart = static_cast<float>(DLPlaybackStartTime(false));
    bool changed = false;
    bool rerender = false;
    for (uint32_t i = 0; i < count; ++i) {
        ScaleSegment& segment = record.tables->scaleSegments[i];
        if ((segment.flags & kScaleSegmentRandom) == 0) continue;
        segment.key = Draw(kKeyCount);
        segment.scale = Draw(kScaleCount);
        changed = true;
        const float s0 = BarLineSeconds(record, segment.startBarLine, t);
        const float s1 = i + 1 < count ? BarLineSeconds(record, record.tables->scaleSegments[i + 1].startBarLine, t)
                                       : BarLineSeconds(record, static_cast<int32_t>(record.barCount) - 1, t);
        // Only a segment that still sounds in the part of the range left to play needs new audio.
        if (rangeEnd > 0.0f && playbackStart < rangeEnd - kRangeMargin && s0 < rangeEnd - kRangeMargin &&
            s1 > rangeStart + kRangeMargin) {
            rerender = true;
        }
    }
    if (rerender) {
        DLMarkPlaybackRenderDirty(-1, -1.0f, -1.0f);
        DLFlushDeferredNoteFrees();
    }
    if (changed) AnnounceDocumentChange({DocumentChange::NoteImagesStale, -1, -1, kNoteImagesDropAtNextPass});
}
