// Bar positions of times (see bar_positions.h). Main thread; reads the track's bar-line table.
#include "document/timing/bar_positions.h"

#include <algorithm>
#include <cmath>

#include "document/timing/bar_lines.h"
#include "document/notes/note_command_hooks.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"

float MeanBarLengthTempo = 0.0f;

namespace {

// Seconds of slack around a time when it is compared with bar lines.
constexpr float kBarSlack = 0.001f;

// Unchecked: the caller must know that the table exists and that i is below the bar count.
float Line(const DLTrack& record, uint32_t i) { return record.tables->barLineTimes[i]; }

// Where bar i begins: the start time for bar 0, else line i - 1.
float BarBegin(const DLTrack& record, uint32_t i) { return i == 0 ? record.startTime : Line(record, i - 1); }

// The first bar line after limit, the last one when none is; kNoBar before the start or without bars.
uint32_t FirstLineAfter(int32_t track, float limit) {
    const DLTrack* record = TrackWithBars(track);
    // TrackWithBars vouches for at least one bar line, so the barCount - 1 below cannot wrap.
    if (record == nullptr || record->startTime > limit) return kNoBar;
    for (uint32_t i = 0; i < record->barCount; ++i) {
        if (Line(*record, i) > limit) return i;
    }
    return record->barCount - 1;
}

}  // namespace

uint32_t DLBarStartingBefore(int32_t track, float time) { return FirstLineAfter(track, time - kBarSlack); }

// Here a time exactly on a line gets the bar beginning there, unless it is the last line, whose
// bar is the fallback.
uint32_t DLBarContainingTime(int32_t track, float time) { return FirstLineAfter(track, time + kBarSlack); }

float DLBarPositionAtTime(int32_t track, float time) {
    // DLTrackRecord rather than TrackWithBars, because a valid track without bars must answer 0.0
    // and not -1.0.
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->startTime > time + kBarSlack) return -1.0f;
    if (record->barCount == 0 || record->tables == nullptr) return 0.0f;
    for (uint32_t i = 0; i < record->barCount; ++i) {
        if (!(Line(*record, i) > time + kBarSlack)) continue;
        const float begin = BarBegin(*record, i);
        const float length = Line(*record, i) - begin;
        const float share = length > 0.0f ? std::clamp((time - begin) / length, 0.0f, 1.0f) : 0.0f;
        return static_cast<float>(i) + share;
    }
    return static_cast<float>(record->barCount);
}

float DLBarPositionAtSnappedTime(int32_t track, float time) {
    float snapped = time;
    NoteCommandSnapTimeToGrid(&snapped, 0);
    return DLBarPositionAtTime(track, snapped);
}

uint32_t DLBarSpanAtTime(float* start, float* end, int32_t track, float time) {
    const DLTrack* record = TrackWithBars(track);
    if (record == nullptr) return 0;
    const uint32_t last = record->barCount - 1;
    const float lastLine = Line(*record, last);
    float begin = 0.0f;
    float finish = 0.0f;
    if (lastLine < time) {
        const float length = lastLine - BarBegin(*record, last);
        const float bars = length > 0.0f ? std::trunc((time - lastLine) / length) : 0.0f;
        begin = lastLine + length * bars;
        finish = begin + length;
    } else {
        // A time before the first bar's start belongs to bar 0.
        uint32_t bar = DLBarStartingBefore(track, time);
        // kNoBar must not reach the table as an index.
        if (bar == kNoBar) bar = 0;
        begin = std::max(0.0f, BarBegin(*record, bar));
        finish = Line(*record, bar);
    }
    if (start != nullptr) *start = begin;
    if (end != nullptr) *end = finish;
    return 1;
}

float DLMeanBarLength(float start, float duration) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return 0.0f;
    // Stored ahead of the later checks, so it changes even when the result is 0 or comes from bar
    // lines.
    MeanBarLengthTempo = DLTrackTempo(-1);
    if (TrackWithBars(-1) == nullptr) {
        if (!(MeanBarLengthTempo > 0.0f) || record->timeSigNumerator == 0) return 0.0f;
        // Tempo 120 with 4 beats per bar gives 60 / 30 = 2 seconds.
        return 60.0f / (MeanBarLengthTempo / static_cast<float>(record->timeSigNumerator));
    }
    auto barIndex = [](uint32_t bar) { return bar == kNoBar ? 0u : bar; };
    const uint32_t first = barIndex(DLBarStartingBefore(-1, start + 2 * kBarSlack));
    const uint32_t last = barIndex(DLBarStartingBefore(-1, start + duration));
    // Without this test the unsigned bar count below could be 0 or wrap, as with a negative
    // duration.
    if (last < first) return 0.0f;
    return (Line(*record, last) - BarBegin(*record, first)) / static_cast<float>(last - first + 1);
}
