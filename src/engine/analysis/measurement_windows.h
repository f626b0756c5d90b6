// Measurement windows of the sinusoid measurement: how many samples a partial of a given frequency is
// measured over, where that window lies around a frame, which frames it touches, and which band of
// the filter bank holds the frequency with room to spare. Reads the current track's rate and frame
// step, the analysis parameters and the band filter bank; changes nothing. Any worker thread.
#pragma once

#include <cstdint>

// Window length in samples for a partial at f Hz: 8 periods (kind non-zero) or 30 (kind 0), at least
// 25 ms, at most 35 ms (kind non-zero) or 150 ms (kind 0) and at most the look-back margin left
// beside the look-ahead frames. Lengths round as trunc(x + 0.5001) in single precision. 0 for f = 0.
uint32_t DLMeasureWindowLength(uint32_t kind, float f);

// The window of DLMeasureWindowLength(kind, f) samples centred on the middle of frame `frame`, its
// start held at 0 or above: [*start, *end) in samples.
void DLMeasureSampleRange(uint32_t frame, uint32_t kind, float f, uint32_t* start, uint32_t* end);

// The frames a sample range touches: *firstFrame = start / H, *endFrame = (end + H - 1) / H.
void DLSampleRangeToFrames(int32_t start, uint32_t end, uint32_t* firstFrame, uint32_t* endFrame);

// DLMeasureSampleRange and DLSampleRangeToFrames together.
void DLMeasureFrameRange(uint32_t frame, uint32_t kind, float f, uint32_t* start, uint32_t* end,
                         uint32_t* firstFrame, uint32_t* endFrame);
// The same, giving only the two frames.
void DLMeasureFrameRangeFrames(uint32_t frame, uint32_t kind, float f, uint32_t* firstFrame,
                               uint32_t* endFrame);

// The band that measures a partial at f Hz: the most decimated band (from the last down to band 1)
// whose measured pass high minus max(bin width / 2, 40 Hz) lies above f, else band 0. With enable 0
// the band count (the full-rate input copy).
uint32_t DLBandForFrequency(uint32_t enable, float f);
