// Inserting gaps of time (see inserted_time.h). Main thread.
#include "document/timing/inserted_time.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "document/timing/bar_ranges.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_list_queries.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_splitting.h"
#include "document/selection/range_edit_hooks.h"
#include "document/script_index_notices.h"
#include "document/timing/time_shifting.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"

namespace {

constexpr float kTimeTolerance = 0.001f;

// Copies the bar lines inside [start, end) (the range after the shift) len seconds earlier, in front
// of the first of them. Returns the index of the first copy and the number of copies.
void CopyBarsIntoGap(int32_t track, float start, float end, float len, uint32_t* firstCopy, uint32_t* copies) {
    DLTrack& record = DLTracks[track];
    *copies = 0;
    *firstCopy = 0;
    if (record.barCount >= kMaxBarLines || DLTrackTablesOf(&record) == nullptr) return;
    int32_t first = 0;
    int32_t last = 0;
    DLBarLinesInsideRange(track, &first, &last, start, end);
    if (last == kNoInnerLine) return;
    if (first == kStartTimeLine) {
        // The start time lies in the repeated range: its copy begins the track, the old start time
        // stays as the first bar line.
        std::memmove(&record.tables->barLineTimes[1], &record.tables->barLineTimes[0],
                     sizeof(float) * record.barCount);
        record.tables->barLineTimes[0] = record.startTime;
        ++record.barCount;
        record.startTime -= len;
        ++last;
        first = 1;
        *copies = 1;
    }
    const uint32_t insertAt = static_cast<uint32_t>(first);
    const uint32_t wanted = static_cast<uint32_t>(last - first + 1);
    const uint32_t n = std::min(wanted, kMaxBarLines - record.barCount);
    float* lines = record.tables->barLineTimes;
    std::memmove(&lines[insertAt + n], &lines[insertAt], sizeof(float) * (record.barCount - insertAt));
    for (uint32_t k = 0; k < n; ++k) lines[insertAt + k] = lines[insertAt + n + k] - len;
    record.barCount += n;
    *copies += n;
    *firstCopy = *copies > n ? 0 : insertAt;
}

}  // namespace

uint32_t NoteSetInsertTime(uint32_t setId, bool shift, bool withBars) {
    assert(MutexHeldByThisThread(&EditMutex));
    NoteSet* set = NoteSetFind(setId);
    const int32_t track = DLTargetTrack(set);
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return kNoteSetNoId;
    NoteSetSplitAtRange(set, true, false, false, 0, nullptr, true);
    NoteSet* gap = NoteSetAppendNew(static_cast<int16_t>(track), shift ? 1 : kNoteSetGrowth, false);
    if (gap == nullptr) return kNoteSetNoId;
    gap->start = set->start;
    gap->end = set->end;
    gap->lowerFrequency = set->lowerFrequency;
    gap->upperFrequency = set->upperFrequency;
    if (!shift) return gap->id;

    const float len = set->end - set->start;
    DLShiftTime(track, set->start, len);
    // The shift moved the gap's own range with the material: it goes back to mark the opened time.
    gap->start -= len;
    gap->end -= len;
    if (withBars) {
        uint32_t firstCopy = 0;
        uint32_t copies = 0;
        CopyBarsIntoGap(track, gap->start + len, gap->end + len, len, &firstCopy, &copies);
        if (copies > 0) ScriptShiftBarIndices(FepIdOfTrack(track), firstCopy + 1, static_cast<int32_t>(copies));
    }
    DLTrackUpdateFrameCount(track);
    return gap->id;
}

uint32_t DLInsertTimeAt(uint32_t setId, bool withBars) {
    assert(MutexHeldByThisThread(&EditMutex));
    const NoteSet* set = NoteSetFind(setId);
    const int32_t track = DLTargetTrack(set);
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return 0;
    const uint32_t temporary = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false,
                                                         false, false, false, nullptr, 0, set->start, set->end);
    if (temporary == kNoteSetNoId) return kNoteSetNoId;
    const uint32_t gap = NoteSetInsertTime(temporary, true, withBars);
    NoteSetRemove(temporary);
    return gap;
}

uint32_t BarRangeInsert(int32_t track, uint32_t first, uint32_t last) {
    assert(MutexHeldByThisThread(&EditMutex));
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return 0;
    const uint32_t countBefore = DLTracks[t].barCount;
    float start = 0.0f;
    float end = 0.0f;
    if (DLBarRangeTimes(t, first, last, &start, &end, false, 0.0f) == 0) return 0;
    const uint32_t countAfter = DLTracks[t].barCount;
    const uint32_t temporary = NoteSetCollectInTimeRange(static_cast<uint32_t>(t), false, false, 0, false, false,
                                                         false, false, nullptr, 0, start, end);
    if (temporary == kNoteSetNoId) return 0;
    const uint32_t gap = NoteSetInsertTime(temporary, true, true);
    if (countAfter > countBefore) {
        // The bars made only to measure the range go again from the end of the track.
        const uint32_t made = countAfter - countBefore;
        DLTrack& record = DLTracks[t];
        const uint32_t dropped = std::min(made, record.barCount);
        ScriptShiftBarIndices(FepIdOfTrack(t), record.barCount - dropped, -static_cast<int32_t>(dropped));
        record.barCount -= dropped;
    }
    if (gap != kNoteSetNoId) NoteSetRemove(gap);
    NoteSetRemove(temporary);
    return gap != kNoteSetNoId ? 1 : 0;
}
