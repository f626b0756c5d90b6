// Bar count and bar length of a track (see bar_count.h). New bar lines are appended in single
// precision from the previous line, as the stored table holds them; the frame count and the script
// notices follow every change. Main thread under the caller's edit lock.
#include "document/timing/bar_count.h"

#include <algorithm>

#include "document/feps/fep_list_queries.h"
#include "document/script_index_notices.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"

namespace {

// Shortest bar length DLBarDuration reports, and its answer for a track without bars.
constexpr float kShortestBarSeconds = 0.1f;
constexpr float kNoBarsSeconds = 2.0f;

// Length of the last bar of a record with c > 0 bars.
float LastBarLength(const DLTrack& record) {
    const uint32_t c = record.barCount;
    const float* lines = record.tables->barLineTimes;
    const float before = c == 1 ? record.startTime : lines[c - 2];
    return lines[c - 1] - before;
}

}  // namespace

uint32_t DLSetBarCount(uint32_t track, uint32_t n, float barLength) {
    if (n > kMaxBarLines || track >= DLNumTracks) return 0;
    DLTrack& record = DLTracks[track];
    const uint32_t c = record.tables == nullptr ? 0 : record.barCount;

    float length = barLength;
    if (c > 0) {
        length = LastBarLength(record);
    } else if (barLength == 0.0f) {
        const int32_t t = static_cast<int32_t>(track);
        length = static_cast<float>(BeatsPerBar(record.timeSigNumerator)) * 60.0f / DLTrackTempo(t);
    }
    if (n > c) {
        DLTrackTables* tables = DLTrackTablesOf(&record);
        if (tables == nullptr) return 0;
        for (uint32_t k = c; k < n; ++k) {
            const float previous = k == 0 ? record.startTime : tables->barLineTimes[k - 1];
            tables->barLineTimes[k] = previous + length;
        }
    }
    record.barCount = n;
    if (n != c) {
        ScriptShiftBarIndices(FepIdOfTrack(static_cast<int32_t>(track)), c,
                               static_cast<int32_t>(n) - static_cast<int32_t>(c));
    }
    DLTrackUpdateFrameCount(static_cast<int32_t>(track));
    return 1;
}

float DLBarDuration(int32_t track) {
    const DLTrack* record = DLTrackRecord(track < 0 ? -1 : track);
    if (record == nullptr) return 0.0f;
    float length = kNoBarsSeconds;
    if (record->barCount > 0 && record->tables != nullptr) length = LastBarLength(*record);
    return std::max(length, kShortestBarSeconds);
}

float SpanDurationClamped(float start, float end) {
    const float trackEnd = static_cast<float>(DLTrackDuration(-1));
    return std::min(end, trackEnd) - start;
}
