// The editing view's pitch axis: the visible frequency range, its height in points and whether it is
// drawn on a logarithmic frequency scale, and the frequency shown at a height. Reads ViewFreqRange
// (editor/view_ranges.h). Main thread.
#pragma once

#include <cstdint>

// The pitch axis as the view lays it out.
struct PitchAxis {
    float lowFrequency;   // Hz at the bottom edge
    float highFrequency;  // Hz at the top edge
    float heightPoints;   // height of the main area in points
    bool isLogScale;      // frequencies spaced by their logarithm
};

// Points from the bottom of the lower pane to the bottom of the view (the ruler and the scroll bar); 40.
// Interim: a plain value until the editing view keeps its own layout.
extern int32_t ViewBottomMargin;

// Height of the main area in points that the axis spans.
// Interim: a plain value (600 at start) until the editing view keeps its own layout.
extern float ViewPitchAxisHeight;

// Fills *axis from the view's visible frequency range and height. Nothing for a null axis.
// Interim: always a logarithmic scale over ViewFreqRange and ViewPitchAxisHeight.
void PitchAxisLayout(PitchAxis* axis);

// The frequency (Hz) at y points below the axis's top edge for the track's frequency-scale setting:
// on a log scale low x (high / low)^((height - y) / height), else linear between low and high.
// 0 for an axis without height or with a low frequency not above 0 on a log scale.
// Interim: the frequency-scale setting is not told apart yet.
float ViewFrequencyAtY(float y, int8_t frequencyScale, const PitchAxis& axis);
