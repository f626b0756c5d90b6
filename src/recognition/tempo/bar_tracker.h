// The bar tracker, the top of the tempo tracker: steps through the current track one bar at a time,
// asks the tempo finder for each next bar's length over a window of three bar lengths, and keeps the
// tempo state's beat periods up to date with what it accepts. It starts at 90 beats per minute from
// the track's start, from an existing bar line, or goes on from a given bar. Nothing in the program
// calls it; whoever fills TempoNoteIndexList drives it. Main thread.
#pragma once

#include <cstdint>

#include "platform/time_span.h"
#include "recognition/tempo/tempo_state.h"

// The window the finder looks for a bar in, in bar lengths.
constexpr double kBarTrackerWindowBars = 3.0;

class BarTracker {
public:
    // Bar 0, a zero span, beat 0, the time signature, 90 beats per minute.
    explicit BarTracker(const TempoTimeSig& timeSigCopy) : timeSig(timeSigCopy) {}

    // Starts at bar: from the track's bar lines (restart false, or bar > 0 once the state has estimated
    // a bar), else afresh at the track's start at 90 beats per minute (bar becomes 0 and the current
    // track keeps one bar). Either way the span becomes the first estimated bar.
    void Start(uint32_t& startBar, bool restart);
    // Starts from bar line n of the track with empty histories.
    void StartAtBar(uint32_t n);
    // Goes on with bar n after the bar just accepted: the next bar at its length, re-estimated.
    void Continue(const TimeSpan& previous, uint32_t n);
    // The next bar at the same length: [s.end, s.end + s.length].
    static TimeSpan AdvanceSpan(const TimeSpan& s);
    // The finder's bar length from start over the window (seconds); with too few onsets the fallback
    // length (a bar at or after the track's start) or the current span's length.
    double EstimateBarLength(double start, double window);

    uint32_t bar = 0;    // the bar being tracked
    TimeSpan span;       // the current bar
    double beat = 0.0;   // seconds
    TempoTimeSig timeSig;
    double tempo = 90.0; // beats per minute of a fresh start

private:
    // The bar after s at its length, re-estimated over the window.
    void EstimateFrom(const TimeSpan& s);
};
