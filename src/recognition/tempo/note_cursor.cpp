// The tempo tracker's note cursor and bar ends (see note_cursor.h).
#include "recognition/tempo/note_cursor.h"

#include <algorithm>
#include <cmath>

#include "document/timing/bar_lines.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "platform/tolerance_float.h"
#include "recognition/tempo/pulse_grid.h"
#include "recognition/tempo/tempo_note_list.h"
#include "recognition/tempo/tempo_ratios.h"

namespace {

// Start and end of listed note k; zeros for a position without a note.
struct ListedNote {
    float start = 0.0f;
    float end = 0.0f;
};

ListedNote Listed(uint32_t k) {
    ListedNote note;
    TempoListedNoteTimes(k, &note.start, &note.end);
    return note;
}

uint32_t ListedCount() { return static_cast<uint32_t>(TempoNoteIndexList.size()); }

// The time is narrowed to float first, so both sides are compared at the precision of the note
// times.
bool After(float noteTime, double t) { return ToleranceFloat(noteTime) > static_cast<float>(t); }

}  // namespace

// Finds the silence or the note that t falls in, with its neighbours. For notes 0 to 1 and 2 to 3,
// t = 1.5 gives the gap 1 to 2 between both notes; t = 2.5 gives 2 to 3, with a previous note and
// no next.
NoteGap::NoteGap(double /*origin*/, double at) : t(at) {
    const uint32_t count = ListedCount();
    // Nothing listed: every time lies beyond the last note.
    if (count == 0 || !(ToleranceFloat(Listed(count - 1).end) > static_cast<float>(t))) {
        hasPrev = 0;
        hasNext = 0;
        beyondLast = 1;
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const ListedNote note = Listed(i);
        // The notes before this one have all ended by t, or the loop would have returned, so t
        // lies in silence.
        if (After(note.start, t)) {
            inGap = 1;
            if (i == 0) {
                // Before the first note the silence is taken to begin at the track's start.
                const DLTrack* track = DLTrackRecord(-1);
                gapStart = track != nullptr ? track->startTime : 0.0;
                gapEnd = note.start;
                nextIndex = 0;
                hasPrev = 0;
            } else {
                gapStart = Listed(i - 1).end;
                gapEnd = note.start;
                prevIndex = i - 1;
                nextIndex = i;
            }
            return;
        }
        // The note began by t and is still sounding, so the note itself serves as the gap.
        if (After(note.end, t)) {
            gapStart = note.start;
            gapEnd = note.end;
            if (i >= 1) {
                prevIndex = i - 1;
            } else {
                hasPrev = 0;
            }
            if (i + 1 < count) {
                nextIndex = i + 1;
            } else {
                hasNext = 0;
            }
            return;
        }
    }
    // An earlier note that ends later than the last one held t's neighbourhood: nothing after it.
    hasPrev = 0;
    hasNext = 0;
    beyondLast = 1;
}

NoteCursor::NoteCursor(double start) : prevTime(start), origin(start) { Seek(start); }

// Stands on the first listed note that starts after t, or at the end on the last one. The previous
// note's index and time are not touched; SeekBefore fills those in.
void NoteCursor::Seek(double t) {
    atEnd = 0;
    const uint32_t count = ListedCount();
    for (uint32_t i = 0; i < count; ++i) {
        const float start = Listed(i).start;
        if (After(start, t)) {
            index = i;
            time = start;
            return;
        }
    }
    atEnd = 1;
    // With nothing listed the cursor stands at its end on the time sought.
    index = count > 0 ? count - 1 : 0;
    time = count > 0 ? Listed(index).start : t;
}

// On the last note only atEnd changes; index and time stay on that note.
void NoteCursor::Next() {
    if (index + 1 < ListedCount()) {
        prevIndex = index;
        prevTime = time;
        ++index;
        time = Listed(index).start;
        return;
    }
    atEnd = 1;
}

void NoteCursor::SeekBefore(double t) {
    Seek(t);
    if (atEnd == 0 && index > 0) {
        prevIndex = index - 1;
        prevTime = Listed(prevIndex).start;
    }
}

// Looks at the last note when the cursor is at its end, otherwise at the note before it.
bool NoteCursor::EndsAfter(double t) const {
    if (ListedCount() == 0) return false;
    return After(Listed(atEnd != 0 ? index : prevIndex).end, t);
}

void NoteCursor::FindBarEnd(double expectedEnd, double beat) {
    const DLTempoState& state = DLTempoStateInstance();
    // The shortest stretch worth dividing is a bar's length over the subdivision divisor: 4 beats
    // of 0.5 with a divisor of 8 give 0.25.
    PlaceBarEnd(expectedEnd, beat, state.periods.beatsPerBar * beat / state.subdivisionDivisor);
}

void NoteCursor::AdjustBarEnd(double target, double hypothesis) {
    const DLTempoState& state = DLTempoStateInstance();
    PlaceBarEnd(target, hypothesis, hypothesis * state.timeSig.BeatsPerBar() / state.subdivisionDivisor);
}

void NoteCursor::BacktrackBarEnd(double fraction, double hypothesis) {
    // Fraction 0 keeps the cursor's time and 1 goes back to the previous note: from 3.0 with 2.0
    // before it, 0.25 gives 2.75.
    AdjustBarEnd(time - (time - prevTime) * fraction, hypothesis);
}

void NoteCursor::ExtendBarEnd(double factor, double hypothesis) {
    // Stretches the distance from the origin: origin 10, time 12 and factor 1.5 give 13.
    AdjustBarEnd(origin + (time - origin) * factor, hypothesis);
}

void NoteCursor::PlaceBarEnd(double expectedEnd, double beat, double minLength) {
    // The prediction must be in the tempo state before ChooseCandidate rates the candidates
    // against that state.
    PredictBarLength(DLTempoStateInstance(), expectedEnd - origin, beat);
    candidates.clear();
    const NoteGap gap(origin, expectedEnd);
    // Without a note to hold on to, the expected end is taken as it is. This also keeps
    // ChooseCandidate from running on an empty list.
    if (gap.beyondLast != 0 || !CollectCandidates(gap, beat, minLength)) {
        span = TimeSpanFromTimes(origin, expectedEnd);
        return;
    }
    ChooseCandidate();
}

// Offers the start and end of the gap and of its neighbouring notes as bar ends, and points inside
// them when they are long enough. Ends at or before the origin are left out.
bool NoteCursor::CollectCandidates(const NoteGap& gap, double reference, double minLength) {
    struct Source {
        double a;
        double b;
    };
    std::vector<Source> sources = {{gap.gapStart, gap.gapEnd}};
    if (gap.hasPrev != 0) sources.push_back({Listed(gap.prevIndex).start, Listed(gap.prevIndex).end});
    if (gap.hasNext != 0) sources.push_back({Listed(gap.nextIndex).start, Listed(gap.nextIndex).end});
    bool added = false;
    for (const Source& source : sources) {
        const double length = source.b - source.a;
        if (!(length > 0.0)) continue;
        TempoInterval spanLength;
        spanLength.length = length;
        TempoInterval beat;
        beat.length = reference;
        const double ratio = QuantisedRatio(spanLength, beat);
        // AddCandidate stands first so that it still runs when added is already true.
        if (source.a > origin) added = AddCandidate(source.a) || added;
        if (source.b > origin) added = AddCandidate(source.b) || added;
        if (!(ratio >= 1.0 && length > minLength)) continue;
        // A stretch of about one beat is halved, one of about one and a half is cut in three, and
        // a longer one is cut into its rounded number of beats: 1.5 long at a beat of 0.5 gives
        // steps of 0.5.
        const double step = ratio <= 1.35 ? length / 2.0
                            : ratio < 1.65 ? length / 3.0
                                           : length / std::trunc(ratio + 0.5);
        // Compared as float so that rounding in k * step cannot yield the source's end a second
        // time.
        for (int32_t k = 1; static_cast<float>(source.a + k * step) < static_cast<float>(source.b); ++k) {
            const double end = source.a + k * step;
            if (end > origin) added = AddCandidate(end) || added;
        }
    }
    return added;
}

// Returns true only for a new span. Repeats are usual, since a gap begins where the previous note
// ends.
bool NoteCursor::AddCandidate(double end) {
    const TimeSpan candidate = TimeSpanFromTimes(origin, end);
    if (SpanTooDense(candidate)) return false;
    for (const TimeSpan& held : candidates) {
        if (held.start == candidate.start && held.end == candidate.end) return false;
    }
    candidates.push_back(candidate);
    return true;
}

// Needs at least one candidate. Takes the one that sorts first by deviation, unless the runner-up
// fits the onsets better.
void NoteCursor::ChooseCandidate() {
    const DLTempoState& state = DLTempoStateInstance();
    for (TimeSpan& candidate : candidates) SetSpanDeviation(state, candidate);
    // Stable, so on equal keys the candidates keep the order they were collected in, the gap's own
    // first.
    std::stable_sort(candidates.begin(), candidates.end(), TimeSpanLessByKey);
    span = candidates[0];
    if (candidates.size() < 2 || !state.periods.BarNearCentre(candidates[1])) return;
    const TimeSpan first = candidates[0];
    const TimeSpan second = candidates[1];
    const PulseGrid firstGrid(&first);
    const PulseGrid secondGrid(&second);
    // A first choice without onsets is kept, as there is nothing to compare the second with.
    if (!firstGrid.HasNoOnsets() && secondGrid.IsBetterThan(firstGrid)) span = second;
}

uint32_t MaxNotesInBar(double length) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) track = DLTrackRecord(0);
    const uint32_t numerator = track != nullptr ? track->timeSigNumerator : 4;
    const uint32_t denominator = track != nullptr ? track->timeSigDenominator : 4;
    if (denominator == 0) return 0;
    const TempoTimeSig timeSig = TempoTimeSigOf(numerator, denominator);
    const double tempo = 60.0 / length * timeSig.BeatsPerBar();
    const uint32_t limit = tempo < 90.0 ? 32 : (tempo < 180.0 ? 16 : 8);
    // The integer division comes first. In 4/4 at a tempo of 120 the limit is 16, so 16 / 4 * 4 *
    // 8 = 128 notes.
    return limit / denominator * numerator * 8;
}

bool SpanTooDense(const TimeSpan& span) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return false;
    const DLNoteList& list = track->noteLists[0];
    uint32_t count = 0;
    for (uint32_t i = 0; list.notes != nullptr && i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        // Relies on the list being in order of sortedStart.
        if (note.sortedStart > span.end) break;
        const bool startsInside = note.sortedStart >= span.start;
        // A note held over from before counts if it ends inside the span; one that sounds right
        // through it does not.
        const bool endsInside = note.sortedStart < span.start && note.sortedEnd > span.start && note.sortedEnd < span.end;
        if (startsInside || endsInside) ++count;
    }
    return count > MaxNotesInBar(span.length);
}

TimeSpan BarSpanFromNotes(const TempoSetup& setup, uint32_t bar) {
    const double barStart = DLBarStart(bar, -1);
    const DLTrack* track = DLTrackRecord(-1);
    const float trackStart = track != nullptr ? track->startTime : 0.0f;
    // Counted from the track's start, not from this bar, so errors of earlier bars do not add up:
    // start 1, bar length 2 and bar 3 give 1 + 2 * 4 = 9.
    const float expectedEnd = trackStart + setup.barLength * static_cast<float>(bar + 1);
    NoteCursor cursor(barStart);
    cursor.FindBarEnd(expectedEnd, setup.beatLength);
    TimeSpan result = cursor.span;
    // An end more than one bar length late is dropped for the expected one; in that example, an
    // end beyond 11 becomes 9.
    if (expectedEnd + setup.barLength < result.end) result = TimeSpanFromTimes(barStart, expectedEnd);
    return result;
}
