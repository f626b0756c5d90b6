// TimeSpan: a stretch of time with a sort key, the record the tempo tracker keeps its bar and beat
// spans in and the video window's sources were written beside. A plain value; no state, any thread.
#pragma once

// One span of time in seconds. A new span is all zeros, its key included.
struct TimeSpan {
    double start = 0.0;   // seconds
    double end = 0.0;     // seconds
    double length = 0.0;  // seconds; kept by whoever fills the span, not derived from start and end
    double key = 0.0;     // the value spans are sorted by (TimeSpanLessByKey)
};

// The span from start to end: its length end - start, its key 0.
TimeSpan TimeSpanFromTimes(double start, double end);

double TimeSpanStart(const TimeSpan& span);
double TimeSpanEnd(const TimeSpan& span);
double TimeSpanLength(const TimeSpan& span);

// Whether a's sort key is below b's: the strict order spans are sorted in.
bool TimeSpanLessByKey(const TimeSpan& a, const TimeSpan& b);
