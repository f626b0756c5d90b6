// The beat length of a track at a time (see track_beats.h).
#include "document/tracks/track_beats.h"

#include "document/timing/bar_lines.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"

double DLTrackBeatDuration(double time, int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0.0;
    if (record->barCount == 0) return 0.5;
    // The bar of the track's own bar lines that holds the time (the last one beyond them).
    uint32_t bar = record->barCount - 1;
    for (uint32_t i = 0; i < record->barCount; ++i) {
        if (time <= static_cast<double>(DLBarLineTime(i, track)) + 0.0001) {
            bar = i;
            break;
        }
    }
    const double length = static_cast<double>(DLBarLineTime(bar, track)) - DLBarStart(bar, track);
    const uint32_t beats = BeatsPerBar(record->timeSigNumerator);
    if (!(length > 0.0) || beats == 0) return 0.5;
    return length / beats;
}
