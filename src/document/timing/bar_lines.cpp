// Bar lines of a track and the bar cache (see bar_lines.h). Bar line i is entry i of the track's
// bar-line table; the table exists whenever the bar count is above 0. The cache is one heap record
// made on first use and dropped by the document reset. Main thread; no lock.
#include "document/timing/bar_lines.h"

#include <new>

#include "document/notes/note_record.h"
#include "document/tracks/time_edit_hook.h"
#include "document/tracks/track_table.h"
#include "platform/tolerance_float.h"

namespace {

// The one bar cache of the process; null until BarCacheInstance makes it.
BarCache* barCache = nullptr;

// How many of the latest notes DLBarLinesValid looks at.
constexpr uint32_t kCoverageNotes = 32;

// Bar line i of a record that has bars (i below the table's size).
float BarLineAt(const DLTrack& record, uint32_t i) { return record.tables->barLineTimes[i]; }

}  // namespace

DLTrack* TrackWithBars(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->barCount == 0 || record->tables == nullptr) return nullptr;
    return record;
}

uint32_t DLSetBarLine(uint32_t n, int32_t track, float time) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0;
    if (n >= kMaxBarLines) return 0;
    DLTrackTables* tables = DLTrackTablesOf(record);
    if (tables == nullptr) return 0;
    tables->barLineTimes[n] = static_cast<float>(DLTimeEditHook(time));
    record->barCount = n + 1;
    return 1;
}

void SetBarValue(uint32_t n, int32_t track, double value) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || n >= kMaxBarLines) return;
    DLTrackTables* tables = DLTrackTablesOf(record);
    if (tables == nullptr) return;
    tables->perBarValues[n] = value;
}

float DLBarStart(uint32_t n, int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0.0f;
    if (n == 0) return record->startTime;
    if (record->tables == nullptr || n - 1 >= kMaxBarLines) return 0.0f;
    return BarLineAt(*record, n - 1);
}

float DLBarLineTime(uint32_t n, int32_t track) {
    const DLTrack* record = TrackWithBars(track);
    if (record == nullptr || n >= kMaxBarLines) return 0.0f;
    return BarLineAt(*record, n);
}

uint32_t DLBarIndexAtTime(float time) {
    const DLTrack* record = TrackWithBars(-1);
    if (record == nullptr) return 0;
    const ToleranceFloat t(time);
    for (uint32_t i = 0; i < record->barCount; ++i) {
        if (t <= BarLineAt(*record, i)) return i;
    }
    return record->barCount - 1;
}

uint32_t DLNoteBarIndex(uint32_t noteIndex) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return 0;
    const DLNoteList& list = record->noteLists[0];
    if (noteIndex >= list.count) return 0;
    return DLBarIndexAtTime(list.notes[noteIndex].sortedStart);
}

uint32_t DLBarLinesValid(BarCache* cache, int32_t track) {
    const DLTrack* record = TrackWithBars(track);
    if (record == nullptr) return 0;
    const DLNoteList& list = record->noteLists[0];
    if (list.count == 0) return 1;
    const float lastLine = BarLineAt(*record, record->barCount - 1);
    const uint32_t first = list.count > kCoverageNotes ? list.count - kCoverageNotes : 0;
    for (uint32_t i = first; i < list.count; ++i) {
        if (ToleranceFloat(list.notes[i].sortedEnd) > lastLine) return 0;
    }
    if (cache != nullptr) cache->covered = 1;
    return 1;
}

BarCache* BarCacheInstance() {
    if (barCache == nullptr) barCache = new (std::nothrow) BarCache{0};
    return barCache;
}

void BarCacheDiscard() {
    delete barCache;
    barCache = nullptr;
}
