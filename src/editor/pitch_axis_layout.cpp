// The pitch axis layout (see pitch_axis_layout.h). Main thread.
#include "editor/pitch_axis_layout.h"

#include <cmath>

#include "editor/view_ranges.h"

int32_t ViewBottomMargin = 40;
float ViewPitchAxisHeight = 600.0f;

void PitchAxisLayout(PitchAxis* axis) {
    if (axis == nullptr) return;
    axis->lowFrequency = ViewFreqRange[0];
    axis->highFrequency = ViewFreqRange[1];
    axis->heightPoints = ViewPitchAxisHeight;
    axis->isLogScale = true;
}

float ViewFrequencyAtY(float y, int8_t frequencyScale, const PitchAxis& axis) {
    (void)frequencyScale;
    if (!(axis.heightPoints > 0.0f)) return 0.0f;
    // 0 at the bottom edge and 1 at the top; not clamped, so a y outside the axis extrapolates
    // beyond the visible range.
    const double share = (double{axis.heightPoints} - y) / axis.heightPoints;
    if (!axis.isLogScale) {
        return static_cast<float>(axis.lowFrequency + (axis.highFrequency - axis.lowFrequency) * share);
    }
    if (!(axis.lowFrequency > 0.0f)) return 0.0f;
    // With 100 to 1600 Hz over 600 points, y = 300 gives a share of 0.5 and 100 x 16^0.5 = 400 Hz,
    // where the linear scale gives 850.
    return static_cast<float>(axis.lowFrequency * std::pow(double{axis.highFrequency} / axis.lowFrequency, share));
}
