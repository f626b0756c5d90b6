// Ticks of the MIDI export over the track's bar lines (see midi_export_ticks.h).
#include "notation/midi_export_ticks.h"

#include "document/timing/bar_lines.h"
#include "document/tracks/track_table.h"

// Walks the track's bar lines from the first one past rangeStart, then adds t's linear share of
// its own bar. Each bar gets the same ticks, from the record's one metre, however long it lasts.
// In 4/4 with lines at 2 s and 4 s, t = 3 s gives 1024 + 512 = 1536.
uint32_t MidiTicksPerBar(uint32_t numerator, uint32_t denominator) {
    if (numerator == 0 || denominator == 0) return 4 * kMidiTicksPerQuarter;
    return 4 * kMidiTicksPerQuarter * numerator / denominator;
}

uint32_t SecondsToMidiTicks(int32_t track, float t, float rangeStart) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->barCount == 0) return 0;
    const double perBar = MidiTicksPerBar(record->timeSigNumerator, record->timeSigDenominator);
    const uint32_t lines = record->barCount;
    uint32_t i = 0;
    while (i < lines && !(DLBarLineTime(i, track) > rangeStart + 0.001f)) ++i;
    if (i == lines) return 0;
    uint32_t walked = 0;
    while (DLBarLineTime(i, track) < t + 0.001f) {
        if (i == lines - 1) return static_cast<uint32_t>((walked + 1) * perBar);
        ++i;
        ++walked;
    }
    const double previous = i == 0 ? record->startTime : DLBarLineTime(i - 1, track);
    const double span = DLBarLineTime(i, track) - previous;
    const double share = span > 0.0 ? (t - previous) * perBar / span : 0.0;
    const double ticks = walked * perBar + share + 0.5;
    // Converting a negative double to unsigned is undefined, so a t before the starting bar is
    // held at 0.
    return ticks > 0.0 ? static_cast<uint32_t>(ticks) : 0u;
}
