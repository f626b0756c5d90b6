// Tempo and metre of a track, the best track and moving track records (see track_tempo.h). Relies on
// the track table's bar lines (document/tracks/track_table.h) and the temporary-file renames of
// document/tracks/track_temp_files.h. Main thread.
#include "document/tracks/track_tempo.h"

#include <algorithm>
#include <cassert>
#include <string_view>

#include "document/timing/bar_lines.h"
#include "document/tracks/track_solo.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"

float DefaultTempo = 120.0f;
uint8_t DefaultTimeSigTop = 4;
uint8_t DefaultTimeSigBottom = 4;

namespace {

// Bars averaged for the track's tempo.
constexpr uint32_t kTempoBars = 8;

// Seconds from the start of bar `bar` to its bar line; bar < barCount.
double BarLength(const DLTrack& record, uint32_t bar) {
    const float* lines = record.tables->barLineTimes;
    const float begin = bar == 0 ? record.startTime : lines[bar - 1];
    return static_cast<double>(lines[bar]) - begin;
}

// beats x 60 / seconds, or DefaultTempo when the length is not positive (bar lines that do not rise
// carry no tempo).
float TempoOf(double beats, double seconds) {
    if (!(seconds > 0.0)) return DefaultTempo;
    return static_cast<float>(beats * 60.0 / seconds);
}

}  // namespace

uint32_t BeatsPerBar(uint32_t numerator) {
    // Only the metres that split a beat in three are compound; 15 or 18 have no metre and count
    // every written beat.
    if (numerator == 6 || numerator == 9 || numerator == 12) return numerator / 3;
    return numerator;
}

float DLTrackTempo(int32_t track) {
    if (track < -1) return DefaultTempo;
    const DLTrack* record = TrackWithBars(track);
    if (record == nullptr) return DefaultTempo;
    const uint32_t count = std::min<uint32_t>(record->barCount, kMaxBarLines);
    // The first bar is often a pick-up or a count-in, so it only counts when it is the only one.
    const uint32_t first = count >= 2 ? 1 : 0;
    const uint32_t last = std::min(count, kTempoBars);
    double total = 0.0;
    for (uint32_t bar = first; bar < last; ++bar) total += BarLength(*record, bar);
    const double mean = total / static_cast<double>(last - first);
    return TempoOf(BeatsPerBar(record->timeSigNumerator), mean);
}

float DLTrackTempoAtBar(int32_t track, uint32_t bar) {
    const DLTrack* record = TrackWithBars(track);
    if (record == nullptr) return DefaultTempo;
    const uint32_t count = std::min<uint32_t>(record->barCount, kMaxBarLines);
    return TempoOf(BeatsPerBar(record->timeSigNumerator), BarLength(*record, std::min(bar, count - 1)));
}

float DLTrackQuarterTempoAtBar(int32_t track, uint32_t bar) {
    const DLTrack* record = TrackWithBars(track);
    if (record == nullptr || record->timeSigDenominator == 0) return DefaultTempo;
    const uint32_t count = std::min<uint32_t>(record->barCount, kMaxBarLines);
    const double length = BarLength(*record, std::min(bar, count - 1));
    // Quarter notes in one bar: numerator x 4 / denominator.
    return TempoOf(record->timeSigNumerator * 4.0 / record->timeSigDenominator, length);
}

float TempoFromName(const char16_t* name) {
    if (name == nullptr) return DefaultTempo;
    const std::u16string_view text(name);
    const size_t marker = text.find(u" BPM");
    if (marker == std::u16string_view::npos) return DefaultTempo;
    // The digits standing right before the marker, at most three of them.
    size_t digits = 0;
    while (digits < 3 && digits < marker && text[marker - 1 - digits] >= u'0' && text[marker - 1 - digits] <= u'9') {
        ++digits;
    }
    if (digits < 2) return DefaultTempo;
    uint32_t value = 0;
    for (size_t i = marker - digits; i < marker; ++i) value = value * 10 + static_cast<uint32_t>(text[i] - u'0');
    return static_cast<float>(value);
}

void TrackTimeSignatureOrDefault(const DLTrack* track, uint16_t* numerator, uint16_t* denominator) {
    const bool own = track != nullptr && track->timeSigNumerator != 0 && track->timeSigDenominator != 0;
    *numerator = own ? track->timeSigNumerator : DefaultTimeSigTop;
    *denominator = own ? track->timeSigDenominator : DefaultTimeSigBottom;
}

void DLSetTimeSignature(uint16_t numerator, uint16_t denominator) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) {
        DefaultTimeSigTop = static_cast<uint8_t>(numerator);
        DefaultTimeSigBottom = static_cast<uint8_t>(denominator);
        return;
    }
    record->timeSigNumerator = numerator;
    record->timeSigDenominator = denominator;
}

int32_t DLBestTrackIndex() {
    if (DLNumTracks < 2) return 0;
    uint32_t best = 0;
    for (uint32_t t = 1; t < DLNumTracks && t < kMaxTracks; ++t) {
        const DLTrack& candidate = DLTracks[t];
        const DLTrack& leader = DLTracks[best];
        if (candidate.barCount > leader.barCount ||
            (candidate.barCount == leader.barCount && candidate.frameCount > leader.frameCount)) {
            best = t;
        }
    }
    return static_cast<int32_t>(best);
}

void DLMoveTrack(int32_t from, int32_t to) {
    assert(TrackTableIsValid());
    if (from == to || from < 0 || to < 0) return;
    if (static_cast<uint32_t>(from) >= DLNumTracks || static_cast<uint32_t>(to) >= DLNumTracks) return;
    const uint32_t source = static_cast<uint32_t>(from);
    const uint32_t target = static_cast<uint32_t>(to);
    // Where each old index ends up, for the current track and the audio track bytes.
    const auto newIndexOf = [&](uint32_t index) -> uint32_t {
        if (index == source) return target;
        if (source < target && index > source && index <= target) return index - 1;
        if (source > target && index >= target && index < source) return index + 1;
        return index;
    };

    const DLTrack saved = DLTracks[source];
    const uint8_t savedMark = DLTrackMarks[source];
    const uint8_t savedSolo = DLTrackSolo[source];
    DLRenameTrackTempFiles(source, kSpareTrackIndex);
    if (source < target) {
        for (uint32_t i = source; i < target; ++i) {
            DLTracks[i] = DLTracks[i + 1];
            DLTrackMarks[i] = DLTrackMarks[i + 1];
            DLTrackSolo[i] = DLTrackSolo[i + 1];
            DLRenameTrackTempFiles(i + 1, i);
        }
    } else {
        for (uint32_t i = source; i > target; --i) {
            DLTracks[i] = DLTracks[i - 1];
            DLTrackMarks[i] = DLTrackMarks[i - 1];
            DLTrackSolo[i] = DLTrackSolo[i - 1];
            DLRenameTrackTempFiles(i - 1, i);
        }
    }
    DLTracks[target] = saved;
    DLTrackMarks[target] = savedMark;
    DLTrackSolo[target] = savedSolo;
    DLRenameTrackTempFiles(kSpareTrackIndex, target);

    if (DLCurrentTrack >= 0) DLCurrentTrack = static_cast<int32_t>(newIndexOf(static_cast<uint32_t>(DLCurrentTrack)));
    // The temporary wave files moved with their records, so the bytes that name them follow too.
    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        const uint16_t audio = DLTracks[t].audioTrack;
        if (audio != kNoAudioTrack && audio < DLNumTracks) DLTracks[t].audioTrack = static_cast<uint16_t>(newIndexOf(audio));
    }
    assert(TrackTableIsValid());
}
