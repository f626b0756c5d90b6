// Measurement windows of the sinusoid measurement (see measurement_windows.h): window lengths, sample
// and frame ranges around a frame, and the band chosen for a frequency. Reads the current track, the
// analysis parameters and the filter bank; changes nothing; any worker thread.
#include "engine/analysis/measurement_windows.h"

#include <algorithm>

#include "document/tracks/track_bin_width.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/fir_band_filters.h"

namespace {

// Rounding of window lengths: trunc(x + 0.5001) in single precision.
uint32_t RoundLength(float x) { return static_cast<uint32_t>(x + 0.5001f); }

uint32_t TrackFrameSize() {
    const DLTrack* track = DLTrackRecord(-1);
    return track == nullptr ? 0 : track->frameSize;
}

}  // namespace

uint32_t DLMeasureWindowLength(uint32_t kind, float f) {
    if (f == 0.0f) return 0;
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return 0;
    const float rate = static_cast<float>(track->sourceFormat.sampleRate);
    const float periods = kind != 0 ? 8.0f : 30.0f;
    const float longest = kind != 0 ? 0.035f : 0.15f;
    const uint32_t a = RoundLength(periods * rate / f);
    const uint32_t b = RoundLength(0.025f * rate);
    const uint32_t c = RoundLength(longest * rate);
    // The window must stay inside the look-back margin that is left beside the look-ahead frames.
    const uint32_t d = (DLOverlapFrames - DLLookaheadFrames) * track->frameSize;
    return std::min(std::max(a, b), std::min(c, d));
}

void DLMeasureSampleRange(uint32_t frame, uint32_t kind, float f, uint32_t* start, uint32_t* end) {
    const int32_t frameSize = static_cast<int32_t>(TrackFrameSize());
    const int32_t length = static_cast<int32_t>(DLMeasureWindowLength(kind, f));
    const int32_t first = frameSize * static_cast<int32_t>(frame) + frameSize / 2 - length / 2;
    *start = static_cast<uint32_t>(std::max(0, first));
    *end = *start + static_cast<uint32_t>(length);
}

void DLSampleRangeToFrames(int32_t start, uint32_t end, uint32_t* firstFrame, uint32_t* endFrame) {
    const int32_t frameSize = static_cast<int32_t>(TrackFrameSize());
    if (frameSize == 0) {
        *firstFrame = 0;
        *endFrame = 0;
        return;
    }
    *firstFrame = static_cast<uint32_t>(start / frameSize);
    *endFrame = static_cast<uint32_t>((static_cast<int32_t>(end) + frameSize - 1) / frameSize);
}

void DLMeasureFrameRange(uint32_t frame, uint32_t kind, float f, uint32_t* start, uint32_t* end,
                         uint32_t* firstFrame, uint32_t* endFrame) {
    DLMeasureSampleRange(frame, kind, f, start, end);
    DLSampleRangeToFrames(static_cast<int32_t>(*start), *end, firstFrame, endFrame);
}

void DLMeasureFrameRangeFrames(uint32_t frame, uint32_t kind, float f, uint32_t* firstFrame,
                               uint32_t* endFrame) {
    uint32_t start = 0;
    uint32_t end = 0;
    DLMeasureFrameRange(frame, kind, f, &start, &end, firstFrame, endFrame);
}

uint32_t DLBandForFrequency(uint32_t enable, float f) {
    if (enable == 0) return DLBandCount;
    const float margin = std::max(DLTrackBinWidth(-1) / 2.0f, 40.0f);
    for (uint32_t k = DLBandCount; k-- > 1;) {
        if (DLBandFilters[k].passHigh - margin > f) return k;
    }
    return 0;
}
