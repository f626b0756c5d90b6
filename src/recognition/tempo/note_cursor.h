// The tempo tracker's note cursor: walks the listed notes (tempo_note_list.h) from an origin and places
// the end of the bar that starts there. Given an expected bar end it looks at the note or the gap at that
// time and at the notes beside it, cuts those spans into candidate bar ends by their length in beats,
// drops bars that would hold too many notes, ranks the rest by their distance from the predicted bar
// length and lets pulse grids choose between the best two. Note times are compared within 0.0001 s
// (ToleranceFloat). An empty list leaves the cursor at its end and every time beyond the last note.
// Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/time_span.h"
#include "recognition/tempo/tempo_state.h"

// What lies at time t among the listed notes.
struct NoteGap {
    // Fills the record for t; origin is the bar's start (not needed to find the gap).
    NoteGap(double origin, double t);

    double t = 0.0;
    double gapStart = 0.0;   // the gap, or the note that holds t
    double gapEnd = 0.0;
    uint32_t prevIndex = 0;  // list positions of the neighbour notes
    uint32_t nextIndex = 0;
    uint32_t hasPrev = 1;
    uint32_t hasNext = 1;
    uint32_t inGap = 0;      // 1 when t falls between notes
    uint32_t beyondLast = 0; // 1 when t is not before the end of the last listed note (or none is listed)
};

class NoteCursor {
public:
    // Starts at origin: the first listed note starting after it, else at the end (the last note).
    explicit NoteCursor(double origin);

    // The next listed note becomes current; past the last one the cursor is at its end.
    void Next();
    // Seeks t as the constructor does; with a later note found, the note before it becomes the previous.
    void SeekBefore(double t);
    // Whether the previous note (the current one at the end) ends more than 0.0001 s after t.
    bool EndsAfter(double t) const;
    // Places the bar [origin, end] near expectedEnd into span, with the beat length in seconds.
    void FindBarEnd(double expectedEnd, double beat);
    // The same around a target time with the finder's beat hypothesis.
    void AdjustBarEnd(double target, double hypothesis);
    // AdjustBarEnd at time - (time - prevTime) x fraction.
    void BacktrackBarEnd(double fraction, double hypothesis);
    // AdjustBarEnd at origin + (time - origin) x factor.
    void ExtendBarEnd(double factor, double hypothesis);

    uint32_t index = 0;        // list position of the current note
    double time = 0.0;         // its start
    uint32_t prevIndex = 0;    // list position of the previous note
    double prevTime = 0.0;     // its start (the origin at first)
    uint32_t atEnd = 0;        // 1 once the walk has passed the last listed note
    double origin = 0.0;       // bars are measured from here
    std::vector<TimeSpan> candidates;
    TimeSpan span;             // the chosen bar

private:
    void Seek(double t);
    void PlaceBarEnd(double expectedEnd, double beat, double minLength);
    bool CollectCandidates(const NoteGap& gap, double reference, double minLength);
    bool AddCandidate(double end);
    void ChooseCandidate();
};

// The most notes a bar of length seconds may hold, in the current track's (track 0's) time signature:
// at the bar's tempo, 32 below 90 beats per minute, 16 below 180, else 8, as (limit / denominator) x
// numerator x 8 in whole numbers; 0 for a denominator of 0.
uint32_t MaxNotesInBar(double length);
// Whether more notes of the current track's note list 0 than MaxNotesInBar fall in the span: notes whose
// score start lies in it, and notes that start before it and end inside it (score start and end).
bool SpanTooDense(const TimeSpan& span);

// Bar n of the current track from the setup's lengths: from the bar's start to the bar end the cursor
// finds near the track start + (n + 1) bar lengths, but never more than a bar length past that.
TimeSpan BarSpanFromNotes(const TempoSetup& setup, uint32_t bar);
