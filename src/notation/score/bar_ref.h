// BarRef: the small value that names one bar of a track with its start and end times, made by the
// score layout for each bar it rebuilds and kept by the measure content builder. Reads the track's
// bar lines (document/timing/bar_lines.h) once, when made; a plain value afterwards. Main thread.
#pragma once

#include <cstdint>

class BarRef {
public:
    // Bar b of the track (-1: the current one): it starts at the track's start time for b = 0, else
    // at bar line b - 1, and ends at bar line b (0 when the track has no bars).
    BarRef(uint32_t bar, int32_t track);

    uint32_t BarNumber() const { return barNumber_; }
    uint32_t Bar() const { return bar_; }
    // b - 1, or 0 for bar 0.
    uint32_t PreviousBar() const { return previousBar_; }
    int32_t Track() const { return track_; }
    double StartTime() const { return startTime_; }
    double EndTime() const { return endTime_; }
    // EndTime - StartTime in seconds.
    double Length() const { return endTime_ - startTime_; }

private:
    int32_t track_;
    double startTime_;
    double endTime_;
    uint32_t previousBar_;
    uint32_t bar_;
    uint32_t barNumber_;
};
