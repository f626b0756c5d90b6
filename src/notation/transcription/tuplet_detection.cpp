// Tuplet detection (see tuplet_detection.h). Writes notation starts and ends, ticks and pass marks of
// notes of the current track.
#include "notation/transcription/tuplet_detection.h"

#include <cmath>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "notation/transcription/note_orders.h"
#include "notation/transcription/notation_ticks.h"
#include "notation/transcription/transcription_internal.h"

namespace {

// Notes closer than this to a grid point lie on it (seconds).
constexpr float kPointSlack = 0.0001f;

// The engine's grid and the bar lines of the current track.
struct TupletGrid {
    uint32_t bar;       // ticks per bar
    uint32_t beats;     // beats per bar
    uint32_t beat;      // ticks per beat
    uint32_t divisor;   // parts of a tuplet beat: 3, or 2 in compound metre
    uint32_t barCount;
};

float BarLength(uint32_t b) { return DLBarLineTime(b, -1) - DLBarStart(b, -1); }

// (time - bar start) x ticks per bar / bar length, rounded; 0 for a negative fraction or a bar without
// length.
uint32_t TickInBar(float time, uint32_t b, uint32_t ticksPerBar) {
    const float length = BarLength(b);
    if (!(length > 0.0f)) return 0;
    const double fraction = static_cast<double>(time - DLBarStart(b, -1)) * ticksPerBar / length;
    return fraction > 0.0 ? static_cast<uint32_t>(fraction + 0.5) : 0;
}

// The time of a tick on the bar lines; ticks past them continue at the last bar's length.
float PlaceTick(uint32_t tick, const TupletGrid& grid) {
    uint32_t b = tick / grid.bar;
    const float fraction = static_cast<float>(tick % grid.bar) / static_cast<float>(grid.bar);
    if (b < grid.barCount) return DLBarStart(b, -1) + BarLength(b) * fraction;
    const uint32_t last = grid.barCount - 1;
    const float length = BarLength(last);
    return DLBarLineTime(last, -1) + length * static_cast<float>(b - grid.barCount) + length * fraction;
}

bool SameVoice(const DLNote& a, const DLNote& b) { return a.staff == b.staff && a.voice == b.voice; }

uint32_t HeadOf(uint32_t index, const DLNote& note) {
    return note.notationLink >= 0.0f && note.notationLink != kNotationLinkNone ? static_cast<uint32_t>(note.notationLink)
                                                                               : index;
}

class TupletSearch {
public:
    TupletSearch(DLNoteList& list, const TupletGrid& grid) : list_(list), grid_(grid) {}

    void Run() {
        uint32_t bar = 0;
        for (uint32_t i = 0; i < list_.count; ++i) {
            DLNote& opener = list_.notes[i];
            if (!Takes(opener) || (opener.levelFlags & kNoteTupletInner) != 0) continue;
            const float start = opener.sortedStart;
            while (bar + 1 < grid_.barCount && DLBarLineTime(bar, -1) < start + BarLength(bar) / 64.0f) ++bar;
            const float barStart = DLBarStart(bar, -1);
            const float length = BarLength(bar);
            const float tolerance = length / 64.0f;
            if (!(length > 0.0f)) continue;
            const float beatLength = length / static_cast<float>(grid_.beats);
            const float k = std::round((start - barStart) / beatLength);
            if (k < 0.0f || std::fabs(start - (barStart + beatLength * k)) > tolerance) continue;
            Search(i, barStart + beatLength * (k + 1.0f), tolerance);
        }
    }

private:
    // A visible note inside the bar lines.
    bool Takes(const DLNote& note) const {
        return DLNoteIsVisible(&note, -1, false, false) && note.NotationTick != kNoNotationTick;
    }

    // Looks for the note on the beat end that closes a tuplet opened by note i.
    void Search(uint32_t i, float beatEnd, float tolerance) {
        const DLNote& opener = list_.notes[i];
        std::vector<uint32_t> between;
        for (uint32_t j = i + 1; j < list_.count; ++j) {
            const DLNote& note = list_.notes[j];
            if (!Takes(note) || !SameVoice(note, opener)) continue;
            if (note.sortedStart > beatEnd + tolerance) return;
            // Notes starting with the opener sound in its chord.
            if (std::fabs(note.sortedStart - opener.sortedStart) <= tolerance) continue;
            if (std::fabs(note.sortedStart - beatEnd) <= tolerance && !between.empty()) {
                std::vector<uint32_t> points;
                if (MatchPoints(opener.sortedStart, note.sortedStart, between, tolerance, &points)) {
                    MarkTuplet(i, j, between, points);
                    return;
                }
            }
            between.push_back(j);
        }
    }

    // Whether every note between lies within the tolerance of a part point; points[k] its part.
    bool MatchPoints(float from, float to, const std::vector<uint32_t>& between, float tolerance,
                     std::vector<uint32_t>* points) const {
        for (const uint32_t k : between) {
            const float start = list_.notes[k].sortedStart;
            uint32_t matched = 0;
            for (uint32_t m = 1; m < grid_.divisor; ++m) {
                const float point = from + (to - from) * static_cast<float>(m) / static_cast<float>(grid_.divisor);
                if (std::fabs(start - point) <= tolerance) matched = m;
            }
            if (matched == 0) return false;
            points->push_back(matched);
        }
        return true;
    }

    uint32_t RoundToBeat(uint32_t tick) const { return (tick + grid_.beat / 2) / grid_.beat * grid_.beat; }

    void MarkTuplet(uint32_t i, uint32_t j, const std::vector<uint32_t>& between, const std::vector<uint32_t>& points) {
        DLNote& first = list_.notes[i];
        DLNote& last = list_.notes[j];
        first.levelFlags |= kNoteTupletMarks;
        last.levelFlags |= kNoteTupletClose;
        first.NotationTick = RoundToBeat(first.NotationTick);
        last.NotationTick = RoundToBeat(last.NotationTick);
        first.sortedStart = PlaceTick(first.NotationTick, grid_);
        last.sortedStart = PlaceTick(last.NotationTick, grid_);
        const float from = first.sortedStart;
        const float span = last.sortedStart - from;
        const float divisor = static_cast<float>(grid_.divisor);
        for (size_t k = 0; k < between.size(); ++k) {
            DLNote& inner = list_.notes[between[k]];
            inner.levelFlags |= kNoteTupletInner;
            inner.NotationTick = kNoNotationTick;
            inner.sortedStart = from + span * static_cast<float>(points[k]) / divisor;
        }
        // Each note of the voice from the first up to the closing one ends on the nearest part point,
        // but not after the next note of the voice outside its chord.
        for (uint32_t k = i; k < j; ++k) {
            DLNote& note = list_.notes[k];
            if (!DLNoteIsVisible(&note, -1, false, false) || !SameVoice(note, first)) continue;
            float end = from + span / divisor;
            float distance = std::fabs(note.sortedEnd - end);
            for (uint32_t m = 2; m <= grid_.divisor; ++m) {
                const float point = from + span * static_cast<float>(m) / divisor;
                if (std::fabs(note.sortedEnd - point) < distance) {
                    end = point;
                    distance = std::fabs(note.sortedEnd - point);
                }
            }
            if (!(end >= note.sortedStart + kPointSlack)) end = note.sortedStart + span / divisor;
            end = std::fmin(end, last.sortedStart);
            const uint32_t head = HeadOf(k, note);
            for (uint32_t n = k + 1; n < j; ++n) {
                const DLNote& next = list_.notes[n];
                if (!DLNoteIsVisible(&next, -1, false, false) || !SameVoice(next, first) || HeadOf(n, next) == head) continue;
                if (next.sortedStart > note.sortedStart + kPointSlack) {
                    end = std::fmin(end, next.sortedStart);
                    break;
                }
            }
            note.sortedEnd = end;
        }
    }

    DLNoteList& list_;
    TupletGrid grid_;
};

}  // namespace

void DetectTuplets(uint32_t* endTicks) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    const TimeSig timeSig = transcription::EngineTimeSig();
    TupletGrid grid{};
    grid.bar = TicksPerBar(timeSig);
    grid.beats = timeSig.BeatsPerBar();
    // A metre without ticks or beats (0/4, 1/64) has no grid: the notes stay as they are.
    if (grid.bar == 0 || grid.beats == 0 || grid.bar / grid.beats == 0) return;
    grid.beat = grid.bar / grid.beats;
    grid.divisor = timeSig.IsCompound() ? 2 : 3;
    grid.barCount = record->barCount;

    SortNotesByNotationStart(endTicks);
    DLNoteList& list = record->noteLists[0];
    const float lastLine = grid.barCount > 0 ? DLBarLineTime(grid.barCount - 1, -1) : 0.0f;
    uint32_t bar = 0;
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        note.NotationTick = kNoNotationTick;
        if (!DLNoteIsVisible(&note, -1, false, false)) continue;
        note.levelFlags &= static_cast<uint8_t>(~(kNoteTupletMarks | kNoteNotationMark));
        if (grid.barCount == 0 || !(note.sortedStart < lastLine) || note.sortedEnd > lastLine) continue;
        while (bar + 1 < grid.barCount && !(DLBarLineTime(bar, -1) > note.sortedStart)) ++bar;
        note.NotationTick = grid.bar * bar + TickInBar(note.sortedStart, bar, grid.bar);
        uint32_t endBar = bar;
        while (endBar + 1 < grid.barCount && DLBarLineTime(endBar, -1) < note.sortedEnd) ++endBar;
        endTicks[i] = grid.bar * endBar + TickInBar(note.sortedEnd, endBar, grid.bar);
    }
    if (grid.barCount == 0) return;
    TupletSearch(list, grid).Run();
}
