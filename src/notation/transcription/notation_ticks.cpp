// Notation ticks and the passes that use them (see notation_ticks.h). Reads the current track's bar
// lines and writes its notes' notation times, voices and bar lines.
#include "notation/transcription/notation_ticks.h"

#include <algorithm>

#include "document/timing/bar_lines.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "notation/transcription/overlap_voicing.h"
#include "notation/transcription/transcription_internal.h"

using transcription::CurrentNote;

namespace {

bool Visible(const DLNote& note) { return DLNoteIsVisible(&note, -1, false, false); }

bool IsTupletNote(const DLNote& note) { return (note.levelFlags & kNoteTupletMarks) != 0; }

// Start and length of bar b of a track with bar lines (b below the bar count).
void BarSpan(uint32_t b, float* start, float* length) {
    *start = DLBarStart(b, -1);
    *length = DLBarLineTime(b, -1) - *start;
}

// Places a cursor on the last bar of a track with bar lines.
void CursorToLastBar(const DLTrack& record, BarCursor* cursor) {
    cursor->bar = record.barCount - 1;
    BarSpan(cursor->bar, &cursor->barStart, &cursor->barLength);
}

void AdvanceOne(const DLTrack& record, BarCursor* cursor, float time) {
    const uint32_t count = record.barCount;
    if (cursor->bar < count) {
        BarSpan(cursor->bar, &cursor->barStart, &cursor->barLength);
    } else if (count > 0) {
        CursorToLastBar(record, cursor);
    } else {
        cursor->bar = 0;
        cursor->barStart = record.startTime;
        cursor->barLength = kBarLengthWithoutLines;
    }
    // Past the last line every bar has the last bar's length (2 s without lines).
    float lastLength = kBarLengthWithoutLines;
    if (count > 0) lastLength = DLBarLineTime(count - 1, -1) - DLBarStart(count - 1, -1);
    while (cursor->barStart + cursor->barLength < time) {
        if (cursor->bar + 1 < count) {
            ++cursor->bar;
            BarSpan(cursor->bar, &cursor->barStart, &cursor->barLength);
            continue;
        }
        // Two equal last lines give a last bar without length: no later bar can hold the time.
        if (!(lastLength > 0.0f)) break;
        ++cursor->bar;
        cursor->barStart += cursor->barLength;
        cursor->barLength = lastLength;
    }
}

// Notation times of a note from its placement times.
void TakePlacementTimes(DLNote& note) {
    note.sortedStart = note.placementStart;
    note.sortedEnd = note.placementEnd;
}

// Appends bar lines, each the previous line plus the previous bar's length, until bar `bar` exists or
// the table is full. False when the bar still does not exist (or there is no line to go on from).
bool EnsureBar(DLTrack& record, uint32_t bar) {
    while (bar >= record.barCount) {
        const uint32_t count = record.barCount;
        if (count == 0 || count >= kMaxBarLines) return false;
        const float last = DLBarLineTime(count - 1, -1);
        const float length = last - DLBarStart(count - 1, -1);
        if (DLSetBarLine(count, -1, last + length) == 0) return false;
    }
    return true;
}

// The time of tick `tick` on a track whose bars reach it.
float PlaceTick(uint32_t tick, uint32_t ticksPerBar) {
    const uint32_t bar = tick / ticksPerBar;
    float start = 0.0f;
    float length = 0.0f;
    BarSpan(bar, &start, &length);
    return start + length * static_cast<float>(tick % ticksPerBar) / static_cast<float>(ticksPerBar);
}

}  // namespace

uint32_t TicksPerBar(const TimeSig& timeSig) {
    if (timeSig.Denominator() == 0) return 0;
    return kTicksPerWholeNote * timeSig.Numerator() / timeSig.Denominator();
}

int32_t TimeToTick(uint32_t ticksPerBar, float time, float barStart, float barLength) {
    if (!(barLength > 0.0f)) return 0;
    const double ticks = static_cast<double>(time - barStart) * ticksPerBar / barLength + 0.5;
    return static_cast<int32_t>(ticks);
}

float TickToTime(uint32_t tick, uint32_t ticksPerBar, uint32_t firstBar) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return 0.0f;
    const uint32_t bar = ticksPerBar != 0 ? tick / ticksPerBar : 0;
    const uint32_t b = bar + firstBar;
    const double fraction =
        ticksPerBar != 0 ? static_cast<double>(tick - bar * ticksPerBar) / ticksPerBar : 0.0;
    const uint32_t count = record->barCount;
    double start = record->startTime;
    double length = kBarLengthWithoutLines;
    if (count == 1) {
        length = DLBarLineTime(0, -1) - start;
    } else if (count >= 2) {
        if (b >= count) {
            const double lastStart = DLBarStart(count - 1, -1);
            length = DLBarLineTime(count - 1, -1) - lastStart;
            start = lastStart + length * (b - (count - 1));
        } else {
            start = DLBarStart(b, -1);
            length = DLBarLineTime(b, -1) - start;
        }
    }
    return static_cast<float>(start + length * fraction);
}

void AdvanceBarCursor(uint32_t noteIndex, BarCursor* start, BarCursor* end) {
    const DLTrack* record = DLTrackRecord(-1);
    const DLNote* note = CurrentNote(noteIndex);
    if (record == nullptr || note == nullptr) return;
    if (start != nullptr) AdvanceOne(*record, start, note->sortedStart);
    if (end != nullptr) AdvanceOne(*record, end, note->sortedEnd);
}

void ResetVoiceCursors(BarCursor starts[2][4], BarCursor ends[2][4], uint32_t bar) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    BarCursor cursor{bar, record->startTime, kBarLengthWithoutLines};
    if (record->barCount > 0) {
        // A bar past the lines is taken back to the last one by the first advance.
        const uint32_t b = std::min(bar, record->barCount - 1);
        BarSpan(b, &cursor.barStart, &cursor.barLength);
    }
    const uint32_t staves = std::min<uint32_t>(std::max<uint32_t>(record->staffCount, 1), 2);
    for (uint32_t staff = 0; staff < staves; ++staff) {
        for (uint32_t voice = 0; voice < 4; ++voice) {
            starts[staff][voice] = cursor;
            ends[staff][voice] = cursor;
        }
    }
}

void SetChordNotationEnd(const NotesByStart& set, NotesByStart::const_iterator position, float time) {
    if (position == set.end()) return;
    const uint32_t head = *position;
    DLNote* headNote = CurrentNote(head);
    if (headNote == nullptr) return;
    const float headStart = headNote->sortedStart;
    headNote->sortedEnd = time;
    for (auto it = std::next(position); it != set.end(); ++it) {
        DLNote* note = CurrentNote(*it);
        if (note == nullptr) continue;
        if (note->notationLink == static_cast<float>(head)) {
            note->sortedEnd = time;
        } else if (note->sortedStart > headStart + 0.001f) {
            break;
        }
    }
}

void ExtendShortNotes() {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    DLNoteList& list = record->noteLists[0];
    const uint32_t count = record->barCount;
    const float lastLine = count > 0 ? DLBarLineTime(count - 1, -1) : record->startTime;
    uint32_t bar = 0;
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        if (!Visible(note)) continue;
        if (note.sortedStart < record->startTime) note.sortedStart = record->startTime;
        if (count == 0 || !(note.sortedStart < lastLine)) continue;
        while (bar + 1 < count && !(note.sortedStart < DLBarLineTime(bar, -1))) ++bar;
        const float barLength = DLBarLineTime(bar, -1) - DLBarStart(bar, -1);
        const float shortest = note.sortedStart + ThirtySecondLength(barLength);
        if (note.sortedEnd < shortest) note.sortedEnd = shortest;
    }
}

uint32_t SubdivisionLevels(uint32_t ticksPerBeat) {
    const uint32_t part = transcription::EngineTimeSig().IsCompound() ? 6 : 4;
    if (ticksPerBeat < part) return 0;
    const uint32_t n = ticksPerBeat / part;
    if (n < 2) return 1;
    uint32_t k = 0;
    while ((1u << k) < n) ++k;
    return 1 + k;
}

void TicksToNotationTimes(uint32_t* endTicks) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    const uint32_t ticksPerBar = TicksPerBar(transcription::EngineTimeSig());
    // A signature without ticks (0/4, 1/64) places nothing: the notes stay as they are.
    if (ticksPerBar == 0) return;
    DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        if (!Visible(note) || IsTupletNote(note)) continue;
        if (note.NotationTick == kNoNotationTick) {
            TakePlacementTimes(note);
            continue;
        }
        const uint32_t tick = note.NotationTick;
        if (endTicks[i] == kNoNotationTick) endTicks[i] = tick;
        if (!EnsureBar(*record, tick / ticksPerBar)) {
            TakePlacementTimes(note);
            note.voice = 4;
            continue;
        }
        note.sortedStart = PlaceTick(tick, ticksPerBar);
        if (endTicks[i] <= tick) {
            endTicks[i] = tick + 1;
            if (EnsureBar(*record, endTicks[i] / ticksPerBar)) note.sortedEnd = PlaceTick(endTicks[i], ticksPerBar);
        }
    }
    SortNotesByNotationStart(endTicks);
}

double SecondsPerTickAt(double t) {
    const DLTrack* record = TrackWithBars(-1);
    if (record == nullptr) return 0.0;
    const uint32_t ticksPerBar = TicksPerBar(transcription::EngineTimeSig());
    if (ticksPerBar == 0) return 0.0;
    const DLNoteList& list = record->noteLists[0];
    if (list.count > 0) t = std::min<double>(t, list.notes[list.count - 1].sortedEnd);
    uint32_t bar = 0;
    while (bar + 1 < record->barCount && DLBarLineTime(bar, -1) < t) ++bar;
    const double length = DLBarLineTime(bar, -1) - DLBarStart(bar, -1);
    return length / ticksPerBar;
}
