// Media times in hundredths of a second: the {value, timescale} record the media import cuts movie
// ranges with, and its making from seconds. The video window uses the same record.
// No state; any thread.
#pragma once

#include <cstdint>

// A time as value / timescale seconds; the import always makes timescale 100.
struct CMTime {
    int64_t value;      // count of 1/timescale seconds
    int32_t timescale;  // units a second; 100 here
};

// CMTime{integer part of seconds * 100 + 0.5, 100}: hundredths, rounding half up for non-negative times.
CMTime CMTimeFromSeconds(float seconds);
