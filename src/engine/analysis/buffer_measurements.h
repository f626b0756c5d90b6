// Measurements in plain channel buffers outside an analysis block: the sample window of an analysis
// frame, a partial followed by a per-frame frequency track, and the amplitude and phase of an unpitched
// band's frequency, per channel slot. Also the neighbour envelope of a compressed spectrum. The
// window lengths of a frequency are DLMeasureWindowLength's (measurement_windows.h). Reads the current
// track's rate and frame step and the run's analysis window length; owns nothing; any thread.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// The channel buffers a measurement reads: with AnalysisChannelSlots 3 or more, slots 1 (left) and 2
// (right); otherwise slot 0 alone. Sample 0 of every buffer is the first sample of the first buffered
// frame; each holds `length` samples. A null slot reads as silence.
struct DLBufferAnalysisContext {
    const float* channels[kMaxChannelGroups];
    uint32_t length;
};

// One channel slot's measurement: the amplitude on the compressed scale (DLCompressAmplitude) and the
// phase (radians, [0, 2 pi)) at the first sample of the measured frame, so that
// amplitude x sin(phase + 2 pi f n / rate) continues the signal from that sample.
struct DLBufferMeasure {
    float amplitude;
    float phase;
};

// The sample window of analysis frame `frame` in the buffers whose first frame is `firstFrame`:
// w = the run's analysis window length (DLAnalysisWindowLength), start = samples per frame / 2 - w / 2
// + samples per frame x (frame - firstFrame), end = start + w. The start may lie before the buffer.
void FrameSampleWindow(uint32_t frame, uint32_t firstFrame, int32_t* start, int32_t* end);

// Measures the partial that `frequencyTrack` (trackFrames values, in Hz, the first for buffer frame
// trackFirstFrame) gives at buffer frame `frame` (relative to the first buffered frame), over the
// window of DLMeasureWindowLength(0, f) samples centred on the frame. The frequency is refined to the
// strongest response within one window resolution (rate / window length) on the channel side `side`
// (0 both channels, 1 left, 2 right) and returned; each channel slot's amplitude and phase at the refined
// frequency go to out[slot] (out holds kMaxChannelGroups records; unmeasured slots are zeroed).
// Returns 0 with silent records when the track has no frequency at the frame.
float BufferPartialAnalysis(const DLBufferAnalysisContext* context, uint32_t frame, const float* frequencyTrack,
                            uint32_t trackFirstFrame, uint32_t trackFrames, uint8_t side, DLBufferMeasure* out);

// Measures `bandFrequency` in each channel slot's buffer over the window of analysis frame `frame`
// (FrameSampleWindow with `firstFrame`) into out[slot] (kMaxChannelGroups records; unmeasured slots
// are zeroed).
void PercussionBandAnalysis(const DLBufferAnalysisContext* context, uint32_t frame, uint32_t firstFrame,
                            DLBufferMeasure* out, float bandFrequency);

// out[0] = in[0]; every other entry is min(in[i], the largest of its neighbours in `in`: two to each
// side for even i, one to each side for odd i, inside [0, count)). An entry without neighbours keeps
// its value.
void SpectrumNeighbourEnvelope(const float* in, float* out, uint32_t count);
