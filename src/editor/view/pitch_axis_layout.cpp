// The pitch axis layout and mappings (see pitch_axis_layout.h). Owns the inverse table of edit mode 64.
// Main thread.
#include "editor/view/pitch_axis_layout.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "document/harmonics/frequency_pitch.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "document/notes/note_names.h"
#include "platform/main_window_slots.h"
#include "platform/window_changes.h"

// Turns the view's height and frequency range into a PitchAxis and maps between frequencies and
// pixel rows with it. PitchAxisLayout supplies the height, bounds and logarithmic scale that the
// mappings take as arguments. In edit mode 64 a row is the average of a logarithmic and a linear
// mapping, which has no simple inverse, so YToFreq reads a table that it rebuilds when the range,
// the height or the stale flag calls for it. The margins are globals read at each call, so a
// PitchAxis laid out before a margin changed no longer fits the mappings.
int32_t ViewTopMargin = 67;
int32_t ViewBottomMargin = 40;
int32_t LowerPaneHeight = 0;
float PitchZoomFactor = 3.0f;
// Forces a rebuild even when range and height still match; YToFreq clears it.
uint8_t PitchAxisTableStale = 0;

namespace {

constexpr int32_t kMinAxisHeight = 120;
constexpr int32_t kMaxAxisHeight = 65536;
constexpr float kReference = 440.0f;
// The flag bit of the only track that hides the lower pane.
constexpr uint8_t kTrackFlagNoLowerPane = 0x80;

// The inverse table of edit mode 64: one frequency per axis row, built for one frequency range.
struct InverseTable {
    std::vector<float> rows;
    // low and high hold the raw ViewFreqRange values, -1 included, not the resolved bounds. A
    // change of FullFreqRange behind a -1 therefore shows only through PitchAxisTableStale.
    float low = 0.0f;
    float high = 0.0f;
    int32_t height = 0;
};
InverseTable inverse;

// The current track's frequency width of one analysis band; the axis' span split into its rows when the
// track has none.
float BinWidth(const PitchAxis& axis) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track != nullptr && track->bandStep > 0.0f) return track->bandStep;
    return (axis.fHigh - axis.fLow) / static_cast<float>(axis.height);
}

// Fills the inverse table for the axis; false when it cannot be allocated.
bool BuildInverse(const PitchAxis& axis) {
    const int32_t h = axis.height;
    try {
        inverse.rows.assign(static_cast<size_t>(h), 0.0f);
    } catch (const std::bad_alloc&) {
        inverse.rows.clear();
        return false;
    }
    inverse.low = ViewFreqRange[0];
    inverse.high = ViewFreqRange[1];
    inverse.height = h;
    const float lo = axis.fLow;
    const float hi = axis.fHigh;
    // The floor keeps the step above zero, so the walk moves on and the division for maxSteps is
    // defined.
    const float step = std::max(BinWidth(axis), 1e-3f);
    // Starts one row below the table, so the first jump also fills the bottom rows.
    int32_t prev = h;
    float fPrev = lo;
    // The walk ends once the rows are filled and the range is passed; the bound keeps a damaged range finite.
    const int64_t maxSteps = static_cast<int64_t>((hi - lo) / step) + 4 * static_cast<int64_t>(h) + 16;
    for (int64_t i = 0; i < maxSteps; ++i) {
        // Computed from the index instead of summed up, so rounding errors do not pile up over
        // thousands of steps.
        const float f = lo + static_cast<float>(i) * step;
        // Going on past hi while prev is above 0 lets the walk reach the top row even when the
        // last step falls short of it.
        if (!(prev > 0 || f < hi)) break;
        const int32_t sum = FreqToYLinear(h, f, axis.fLow, axis.fHigh) + FreqToYLog(h, f, axis.logScale, axis.logLow);
        // Each mapping adds the top margin, so their mean holds it once and one subtraction gives
        // a table index.
        const int32_t r = static_cast<int32_t>(static_cast<double>(sum) * 0.5 + 0.5) - ViewTopMargin;
        // At f = lo both mappings give row h, which is outside the table. Skipping it leaves prev
        // and fPrev at their start values.
        if (r >= h) continue;
        if (r >= 0) inverse.rows[static_cast<size_t>(r)] = f;
        const int32_t gap = prev - r;
        // Fills the rows a step jumped over by linear interpolation. From row 100 at 200 Hz to row
        // 96 at 240 Hz the gap is 4, and row 99 gets 210 Hz. When r equals prev the loop does not
        // run, so a gap of 0 is never divided by.
        for (int32_t k = 1; prev - k > r && prev - k >= 0; ++k) {
            const float share = static_cast<float>(k) / static_cast<float>(gap);
            if (prev - k < h) inverse.rows[static_cast<size_t>(prev - k)] = f * share + fPrev * (1.0f - share);
        }
        prev = r;
        fPrev = f;
    }
    return true;
}

}  // namespace

PitchAxis PitchAxisLayout() {
    PitchAxis axis{};
    axis.fLow = ViewFreqRange[0] == -1.0f ? FullFreqRange[0] : ViewFreqRange[0];
    axis.fHigh = ViewFreqRange[1] == -1.0f ? FullFreqRange[1] : ViewFreqRange[1];
    FreqToStaffStep(0, axis.fLow, &axis.stepLow, nullptr, nullptr);
    FreqToStaffStep(0, axis.fHigh, &axis.stepHigh, nullptr, nullptr);
    Rect32 bounds{};
    GetClientRect(kEditingViewHandle, &bounds);
    int32_t pane = LowerPaneHeight;
    const DLTrack* first = DLTrackRecord(0);
    if (DLNumTracks == 1 && first != nullptr && (first->flags & kTrackFlagNoLowerPane) != 0) pane = 0;
    int32_t h = (bounds.bottom - bounds.top) - ViewTopMargin - pane - ViewBottomMargin;
    if (EditMode != kEditModeUnpitched) {
        // The zoom factor counts half-steps of height: at 3.0 a range of 40 staff steps needs at
        // least 60 pixels.
        const int32_t least = static_cast<int32_t>(PitchZoomFactor * static_cast<float>(axis.stepHigh - axis.stepLow) * 0.5f);
        h = std::max(h, least);
    }
    // The lower limit also keeps the height positive for the divisions by it in the mappings and
    // in BinWidth.
    axis.height = std::clamp(h, kMinAxisHeight, kMaxAxisHeight);
    axis.logLow = std::log(axis.fLow);
    // For 55 to 880 Hz on 600 pixels this is about 216.4, which makes each of the four octaves 150
    // pixels high.
    axis.logScale = static_cast<float>(axis.height) / (std::log(axis.fHigh) - axis.logLow);
    return axis;
}

int32_t FreqToYLog(int32_t height, float f, float logScale, float logLow) {
    // Written as a negation so that a NaN is turned away too.
    if (!(f > 0.0f)) return -1;
    return ViewTopMargin + height - static_cast<int32_t>((std::log(f) - logLow) * logScale);
}

float YToFreqLog(int32_t y, int32_t height, float logScale, float logLow) {
    return std::exp(static_cast<float>(height - y + ViewTopMargin) / logScale + logLow);
}

// Counts up from the bottom edge: with 0 to 1000 Hz on 500 rows and a top margin of 67, 250 Hz
// lies on row 442.
int32_t FreqToYLinear(int32_t height, float f, float fLow, float fHigh) {
    return ViewTopMargin + height - static_cast<int32_t>((f - fLow) * static_cast<float>(height) / (fHigh - fLow));
}

// Under the same numbers row 442 reads 248 Hz, one row's worth below the 250 Hz that FreqToYLinear
// put there.
float YToFreqLinear(int32_t y, int32_t height, float fLow, float fHigh) {
    return (fHigh - fLow) * static_cast<float>(ViewTopMargin + height - 1 - y) / static_cast<float>(height) + fLow;
}

int32_t FreqToY(const PitchAxis& axis, float f) {
    const int32_t logRow = FreqToYLog(axis.height, f, axis.logScale, axis.logLow);
    if (EditMode != kEditModeUnpitched) return logRow;
    const int32_t linearRow = FreqToYLinear(axis.height, f, axis.fLow, axis.fHigh);
    return static_cast<int32_t>(static_cast<double>(logRow + linearRow) * 0.5);
}

float YToFreq(int32_t y, const PitchAxis& axis) {
    if (EditMode != kEditModeUnpitched) return YToFreqLog(y, axis.height, axis.logScale, axis.logLow);
    const bool stale = PitchAxisTableStale != 0 || inverse.low != ViewFreqRange[0] || inverse.high != ViewFreqRange[1] ||
                       inverse.height != axis.height || inverse.rows.empty();
    if (stale) {
        // Cleared before the build. If the build fails, the empty rows make the next call try
        // again without the flag.
        PitchAxisTableStale = 0;
        if (!BuildInverse(axis)) {
            return (YToFreqLinear(y, axis.height, axis.fLow, axis.fHigh) +
                    YToFreqLog(y, axis.height, axis.logScale, axis.logLow)) *
                   0.5f;
        }
    }
    // The height matches the table's here, because a different height would have caused a rebuild
    // above.
    const int32_t row = std::clamp(y - ViewTopMargin, 0, axis.height - 1);
    return inverse.rows[static_cast<size_t>(row)];
}

int32_t MidiNoteToY(uint32_t note, const PitchAxis& axis) {
    return FreqToYLog(axis.height, MidiNoteToFreq(note, kReference), axis.logScale, axis.logLow);
}

void ScaleByPitchZoom(float* value) {
    if (value == nullptr) return;
    const float viewSpan = ViewPitchRange[1] - ViewPitchRange[0];
    // A full span of 96 over a visible span of 64 gives 1.5; a visible span of 24 gives 4, which
    // is then held to 2. An empty view span counts as no zoom.
    const float ratio = viewSpan > 0.0f ? (FullPitchRange[1] - FullPitchRange[0]) / viewSpan : 1.0f;
    *value *= std::min(2.0f, ratio);
}
