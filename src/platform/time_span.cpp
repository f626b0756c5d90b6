// TimeSpan's accessors and order (see time_span.h).
#include "platform/time_span.h"

// Builds spans and reads back their fields as stored.
static_assert(sizeof(TimeSpan) == 32, "a span is four doubles");

// Reversed times give a negative length: 5 to 3 yields -2.
TimeSpan TimeSpanFromTimes(double start, double end) { return TimeSpan{start, end, end - start, 0.0}; }

double TimeSpanStart(const TimeSpan& span) { return span.start; }

double TimeSpanEnd(const TimeSpan& span) { return span.end; }

double TimeSpanLength(const TimeSpan& span) { return span.length; }

// Equal keys tie, whatever the times.
bool TimeSpanLessByKey(const TimeSpan& a, const TimeSpan& b) { return a.key < b.key; }
