// Measurements in plain channel buffers (see buffer_measurements.h): a Hann-weighted quadrature fit
// of one sinusoid over a frame's window, per channel slot, with a three-point refinement of the
// frequency for partials. Reads the current track and the run's window length; any thread.
#include "engine/analysis/buffer_measurements.h"

#include <algorithm>
#include <cmath>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "engine/analysis/measurement_windows.h"

namespace {

// The frame size is kept signed because window starts computed from it can lie before the buffer's
// first sample.
struct TrackGeometry {
    double rate;
    int32_t frameSize;
};

// Zero rates and frame sizes are refused, as the callers divide by the rate and place windows by
// the frame size. On false, g is left as it was.
bool CurrentGeometry(TrackGeometry* g) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->frameSize == 0 || track->sourceFormat.sampleRate == 0) return false;
    g->rate = track->sourceFormat.sampleRate;
    g->frameSize = static_cast<int32_t>(track->frameSize);
    return true;
}

// The linear amplitude and the phase at sample `origin` of a sinusoid at f Hz fitted to
// signal[start, end) (the part inside [0, length)) under a Hann window spanning [start, end).
void FitSinusoid(const float* signal, uint32_t length, int32_t start, int32_t end, double f, double rate,
                 int32_t origin, double* amplitude, double* phase) {
    *amplitude = 0.0;
    *phase = 0.0;
    // Amplitude and phase are already 0 here, so a missing channel or an empty window reads as
    // silence.
    if (signal == nullptr || end <= start || f <= 0.0) return;
    const double w = kTwoPi * f / rate;
    const double span = end - start;
    double s = 0.0;
    double c = 0.0;
    double weights = 0.0;
    const int32_t from = std::max(start, 0);
    // Compared in 64 bits, so a length beyond the int32_t range does not turn negative. When the
    // window misses the buffer, to is not above from and the loop does not run.
    const int32_t to = std::min<int64_t>(end, length);
    for (int32_t n = from; n < to; ++n) {
        // The half-sample offset makes the weights symmetric and keeps the end samples above zero:
        // a span of 4 gives about 0.15, 0.85, 0.85, 0.15. The position counts from start even when
        // the window is cut off at the buffer's edge.
        const double h = 0.5 - 0.5 * std::cos(kTwoPi * (n - start + 0.5) / span);
        const double x = h * signal[n];
        const double angle = w * (n - origin);
        s += x * std::sin(angle);
        c += x * std::cos(angle);
        // Summing the weights actually used keeps the amplitude in scale for a window partly
        // outside the buffer. For A sin(angle + p), s comes to about A cos(p) x weights / 2 and c
        // to A sin(p) x weights / 2, hence the factor 2 and atan2(c, s) below.
        weights += h;
    }
    if (weights <= 0.0) return;
    *amplitude = 2.0 * std::sqrt(s * s + c * c) / weights;
    *phase = *amplitude > 0.0 ? WrapPhase(std::atan2(c, s)) : 0.0;
}

// The slots measured: 1 and 2 with two analysed channels, else 0.
uint32_t FirstSlot() { return AnalysisChannelSlots >= 3 ? 1 : 0; }
// Exclusive end; it must branch on the same test as FirstSlot, or the loops would mix the two slot
// ranges.
uint32_t EndSlot() { return AnalysisChannelSlots >= 3 ? 3 : 1; }

// The measuring functions call this before their checks, so an early return leaves zeros in every
// slot. The caller's array must hold kMaxChannelGroups records.
void ClearRecords(DLBufferMeasure* out) {
    for (uint32_t slot = 0; slot < kMaxChannelGroups; ++slot) out[slot] = DLBufferMeasure{0.0f, 0.0f};
}

// Writes the measured slots alone; the others keep the zeros from ClearRecords. Phase is relative
// to origin, which need not be the window's start.
void MeasureSlots(const DLBufferAnalysisContext* context, int32_t start, int32_t end, double f, double rate,
                  int32_t origin, DLBufferMeasure* out) {
    for (uint32_t slot = FirstSlot(); slot < EndSlot(); ++slot) {
        double amplitude = 0.0;
        double phase = 0.0;
        FitSinusoid(context->channels[slot], context->length, start, end, f, rate, origin, &amplitude, &phase);
        out[slot].amplitude = DLCompressAmplitude(static_cast<float>(std::min(amplitude, 32767.0)));
        out[slot].phase = static_cast<float>(phase);
    }
}

// The response at f on the chosen side: the mean of both slots' amplitudes (side 0) or one slot's.
double SideResponse(const DLBufferAnalysisContext* context, uint8_t side, int32_t start, int32_t end, double f,
                    double rate) {
    double total = 0.0;
    uint32_t count = 0;
    for (uint32_t slot = FirstSlot(); slot < EndSlot(); ++slot) {
        // Side 1 or 2 picks the slot of that number. With a single measured slot the side is
        // ignored.
        if (AnalysisChannelSlots >= 3 && side != 0 && slot != side) continue;
        double amplitude = 0.0;
        double phase = 0.0;
        // Passing start as the origin is fine here: moving the origin turns the phase, which is
        // dropped, and leaves the amplitude unchanged.
        FitSinusoid(context->channels[slot], context->length, start, end, f, rate, start, &amplitude, &phase);
        total += amplitude;
        ++count;
    }
    return count == 0 ? 0.0 : total / count;
}

}  // namespace

// The window is centred on the middle of the frame, with sample 0 at the start of firstFrame. With
// frame size 256 and window 4096, firstFrame itself spans -1920 to 2176, so callers must cope with
// a negative start.
void FrameSampleWindow(uint32_t frame, uint32_t firstFrame, int32_t* start, int32_t* end) {
    TrackGeometry g{};
    const int32_t frameSize = CurrentGeometry(&g) ? g.frameSize : 0;
    const int32_t w = static_cast<int32_t>(DLAnalysisWindowLength);
    *start = frameSize / 2 - w / 2 + frameSize * (static_cast<int32_t>(frame) - static_cast<int32_t>(firstFrame));
    *end = *start + w;
}

// The track is indexed from trackFirstFrame, but sample positions count from frame 0 at the
// buffer's start. Returns the refined frequency in Hz, or 0 with cleared records when nothing
// could be measured.
float BufferPartialAnalysis(const DLBufferAnalysisContext* context, uint32_t frame, const float* frequencyTrack,
                            uint32_t trackFirstFrame, uint32_t trackFrames, uint8_t side, DLBufferMeasure* out) {
    ClearRecords(out);
    TrackGeometry g{};
    if (!CurrentGeometry(&g) || frequencyTrack == nullptr || frame < trackFirstFrame ||
        frame - trackFirstFrame >= trackFrames) {
        return 0.0f;
    }
    const float f = frequencyTrack[frame - trackFirstFrame];
    const int32_t length = static_cast<int32_t>(DLMeasureWindowLength(0, f));
    // Written as a negated comparison so that a NaN frequency is refused too.
    if (!(f > 0.0f) || length == 0) return 0.0f;
    const int32_t origin = g.frameSize * static_cast<int32_t>(frame);
    const int32_t start = origin + g.frameSize / 2 - length / 2;
    const int32_t end = start + length;

    // Three responses a quarter of the window's resolution apart climb towards the strongest (at most
    // one resolution away); the parabola through them refines the frequency between the steps.
    const double step = g.rate / length / 4.0;
    double centre = f;
    double y0 = SideResponse(context, side, start, end, centre - step, g.rate);
    double y1 = SideResponse(context, side, start, end, centre, g.rate);
    double y2 = SideResponse(context, side, start, end, centre + step, g.rate);
    // Each climb reuses two responses and measures one. At 44100 Hz with a 4410-sample window the
    // step is 2.5 Hz, so four climbs move at most 10 Hz and cannot run off to a distant partial.
    for (uint32_t climb = 0; climb < 4 && (y0 > y1 || y2 > y1); ++climb) {
        if (y2 > y0) {
            centre += step;
            y0 = y1;
            y1 = y2;
            y2 = SideResponse(context, side, start, end, centre + step, g.rate);
        } else {
            centre -= step;
            y2 = y1;
            y1 = y0;
            y0 = SideResponse(context, side, start, end, centre - step, g.rate);
        }
    }
    double refined = centre;
    const double curvature = y0 - 2.0 * y1 + y2;
    // The parabola is used just when the middle response is the largest; if the climbs ran out
    // first, the centre stands. Responses 1, 3, 2 give curvature -3 and an offset of 0.5 x (1 - 2)
    // / -3, about +0.17 step, towards the stronger side.
    if (y1 >= y0 && y1 >= y2 && curvature < 0.0) {
        refined = centre + step * std::clamp(0.5 * (y0 - y2) / curvature, -1.0, 1.0);
    }
    MeasureSlots(context, start, end, refined, g.rate, origin, out);
    return static_cast<float>(refined);
}

// Measures at the given band frequency without refining it. Here the buffer begins at firstFrame,
// so both window and phase origin count from there, unlike in BufferPartialAnalysis.
void PercussionBandAnalysis(const DLBufferAnalysisContext* context, uint32_t frame, uint32_t firstFrame,
                            DLBufferMeasure* out, float bandFrequency) {
    ClearRecords(out);
    TrackGeometry g{};
    if (!CurrentGeometry(&g) || !(bandFrequency > 0.0f) || frame < firstFrame) return;
    int32_t start = 0;
    int32_t end = 0;
    FrameSampleWindow(frame, firstFrame, &start, &end);
    const int32_t origin = g.frameSize * static_cast<int32_t>(frame - firstFrame);
    MeasureSlots(context, start, end, bandFrequency, g.rate, origin, out);
}

// Lowers each value to its strongest neighbour, so a lone spike is cut while a broader peak
// survives. The first value is copied as it is. Input 1, 9, 2, 3 gives 1, 2, 2, 2. The buffers
// must not overlap, since values below i are read again after their outputs were written.
void SpectrumNeighbourEnvelope(const float* in, float* out, uint32_t count) {
    if (count == 0) return;
    out[0] = in[0];
    for (uint32_t i = 1; i < count; ++i) {
        // Even positions look two values to each side, odd ones one.
        const uint32_t radius = i % 2 == 0 ? 2 : 1;
        const uint32_t from = i >= radius ? i - radius : 0;
        const uint32_t to = std::min(count - 1, i + radius);
        bool any = false;
        float largest = 0.0f;
        for (uint32_t j = from; j <= to; ++j) {
            if (j == i) continue;
            // The first neighbour seeds the maximum instead of 0, so negative values are compared
            // correctly.
            largest = any ? std::max(largest, in[j]) : in[j];
            any = true;
        }
        out[i] = any ? std::min(in[i], largest) : in[i];
    }
}
