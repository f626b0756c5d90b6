// The beat length of a track at a time (see track_beats.h).
#include "document/track_beats.h"

#include "document/bar_lines.h"
#include "document/track_table.h"
#include "document/track_tempo.h"

// Divides the length of the bar around the time by its beats: a 2 s bar of 4 beats gives 0.5 s.
double DLTrackBeatDuration(double time, int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->barCount == 0) return 0.5;
    const uint32_t bar = DLBarIndexAtTime(static_cast<float>(time));
    const double length = static_cast<double>(DLBarLineTime(bar, track)) - DLBarStart(bar, track);
    const uint32_t beats = BeatsPerBar(record->timeSigNumerator);
    // Negated so that a NaN length also falls back to 0.5.
    if (!(length > 0.0) || beats == 0) return 0.5;
    return length / beats;
}
