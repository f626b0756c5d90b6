// Bars and times of a track for the range edits (see bar_ranges.h). The bar lines live in the track's
// table, entry i being bar line i; the start time is kept apart in the track record. Main thread.
#include "document/timing/bar_ranges.h"

#include <algorithm>

#include "document/timing/bar_count.h"
#include "document/tracks/track_table.h"

namespace {

// Times within this many seconds count as equal in the bar and note timing.
constexpr float kTimeTolerance = 0.001f;

// Bar line i, or the start time for kStartTimeLine. The caller knows i is below the bar count.
float& LineRef(DLTrack& record, int32_t i) {
    return i == kStartTimeLine ? record.startTime : record.tables->barLineTimes[i];
}

// Makes the track's bars reach `count` when it has fewer. False when that fails.
bool EnsureBars(int32_t track, uint32_t count, float defaultLength) {
    if (DLTracks[track].barCount >= count) return true;
    return DLSetBarCount(static_cast<uint32_t>(track), count, defaultLength) == 1;
}

}  // namespace

uint32_t DLBarTimes(int32_t track, uint32_t bar, float* start, float* end, float defaultLength) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0 || !EnsureBars(t, bar + 1, defaultLength)) return 0;
    DLTrack& record = DLTracks[t];
    *start = bar == 0 ? record.startTime : record.tables->barLineTimes[bar - 1];
    *end = record.tables->barLineTimes[bar];
    return 1;
}

uint32_t DLBarRangeTimes(int32_t track, uint32_t first, uint32_t last, float* start, float* end,
                         bool createStartOnly, float defaultLength) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0 || !EnsureBars(t, createStartOnly ? first : last + 1, defaultLength)) return 0;
    DLTrack& record = DLTracks[t];
    const float from = first == 0 ? record.startTime : record.tables->barLineTimes[first - 1];
    *start = from;
    *end = record.barCount > last ? record.tables->barLineTimes[last] : from;
    return 1;
}

uint32_t DLBarIndexAfterTime(int32_t track, float time) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || time < record->startTime - kTimeTolerance) return 0xFFFFFFFF;
    for (uint32_t i = 0; i < record->barCount; ++i) {
        if (record->tables->barLineTimes[i] > time + kTimeTolerance) return i;
    }
    return record->barCount;
}

bool BarRangeFromSelection(int32_t track, uint32_t* first, uint32_t* last, float start, float end) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return false;
    uint32_t from = record->barCount;
    uint32_t to = 0;
    if (std::max(0.0f, record->startTime) - kTimeTolerance > start) from = 0;
    for (uint32_t i = 0; i < record->barCount; ++i) {
        const float line = record->tables->barLineTimes[i];
        if (from == record->barCount && line - kTimeTolerance > start) from = i;
        if (line + kTimeTolerance < end) to = i + 1;
    }
    if (record->barCount > 0) to = std::min(to, record->barCount - 1);
    *first = from;
    *last = to;
    return true;
}

void DLBarLinesInsideRange(int32_t track, int32_t* first, int32_t* last, float start, float end) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    const int32_t none = static_cast<int32_t>(record->barCount);
    int32_t from = none;
    int32_t to = kNoInnerLine;
    if (std::max(0.0f, record->startTime) > start - kTimeTolerance && record->startTime < end - kTimeTolerance) {
        from = to = kStartTimeLine;
    }
    for (int32_t i = 0; i < none; ++i) {
        const float line = record->tables->barLineTimes[i];
        if (start - kTimeTolerance < line && line < end - kTimeTolerance) {
            to = i;
            if (from == none) from = i;
        }
    }
    *first = from;
    *last = to;
}

float DLBarLineAt(int32_t track, float b) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || b < 0.0f) return -1.0f;
    const uint32_t k = static_cast<uint32_t>(b);
    if (record->barCount <= k) {
        return record->barCount == 0 ? record->startTime : record->tables->barLineTimes[record->barCount - 1];
    }
    const float s = k == 0 ? record->startTime : record->tables->barLineTimes[k - 1];
    return s + (b - static_cast<float>(k)) * (record->tables->barLineTimes[k] - s);
}

void DLSortBarLines(int32_t track, int32_t first, int32_t last) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return;
    DLTrack& record = DLTracks[t];
    if (last < 0) last = static_cast<int32_t>(record.barCount) - 1;
    last = std::min(last, static_cast<int32_t>(record.barCount) - 1);
    first = std::max(first, kStartTimeLine);
    if (last <= first || (last >= 0 && record.tables == nullptr)) return;
    // Bubble passes: the runs this sorts are nearly in order, one or two lines out of place.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int32_t i = first; i < last; ++i) {
            float& a = LineRef(record, i);
            float& b = LineRef(record, i + 1);
            if (a > b) {
                std::swap(a, b);
                swapped = true;
            }
        }
    }
}
