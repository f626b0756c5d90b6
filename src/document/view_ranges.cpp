// The editing view's ranges, scroll and zoom (see view_ranges.h).
#include "document/view_ranges.h"

namespace {

constexpr float kStartFreqRange[2] = {20.0f, 4434.0f};

}  // namespace

// The start values are the view's own defaults until a track sets its range; the pitch pairs are not
// derived from the frequency pairs here, so they read 24..97 until the first range is set.
float FullFreqRange[2] = {33.0f, 2217.0f};
float FullPitchRange[2] = {24.0f, 97.0f};
float ViewFreqRange[2] = {kStartFreqRange[0], kStartFreqRange[1]};
float ViewPitchRange[2] = {24.0f, 97.0f};

float ViewTimeRange[2] = {0.0f, 0.0f};

float ViewScrollX = 0.0f;
float ViewZoomX = 4.0f;

void ViewStartFrequencyRange(float* low, float* high) {
    *low = kStartFreqRange[0];
    *high = kStartFreqRange[1];
}

double ViewSecondsPerPixel() {
    if (!(ViewZoomX > 0.0f)) return 0.0;
    return 1.0 / (ViewZoomX * 32.0);
}
