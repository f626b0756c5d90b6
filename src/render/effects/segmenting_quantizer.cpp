// The segmenting pitch quantizer (see segmenting_quantizer.h). A frame step above 1 still fills the
// pitch, weight and distance arrays at every frame; only the corrections are written by the step.
#include "render/effects/segmenting_quantizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/timing/musical_scales.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_frame_walk.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/pitch_appliers.h"

namespace {

constexpr double kReferenceHz = 440.0;
// Window lengths in seconds: the smoothing window from 0.09 s (full amount) to 0.5 s, the least hold of
// a direction, and the longest final correction window.
constexpr double kSmoothingBase = 0.09;
constexpr double kSmoothingSpan = 0.41;
constexpr double kHoldSeconds = 0.05;
constexpr double kCorrectionSeconds = 0.1;
// A pitch number this close to a whole one counts as that pitch.
constexpr double kOnPitch = 0.333;
// A scan ends, past the hold, at a jump of the line or a change of its error this large.
constexpr double kScanJump = 0.67;
constexpr double kScanErrorChange = 0.5;

int32_t FramesOf(double seconds, double timeStep) {
    return static_cast<int32_t>(std::trunc(seconds / timeStep + 0.5));
}

double LevelAt(DLNoteData* body, int32_t f) {
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    double sum = 0.0;
    EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) {
        sum += harmonic.amplitude[l * frames + static_cast<size_t>(f)];
    });
    return sum;
}

// The mean of values over f - half .. f + half, weighted by weights and a triangle; the plain weighted
// sum when the weights add up to 0.
double TriangleMean(const std::vector<double>& values, const std::vector<double>& weights, int32_t f, int32_t half) {
    const int32_t frames = static_cast<int32_t>(values.size());
    double sum = 0.0;
    double total = 0.0;
    for (int32_t k = std::max(0, f - half); k <= std::min(frames - 1, f + half); ++k) {
        const double w = weights[k] * (half - std::abs(f - k) + 1) / (half + 1);
        sum += w * values[k];
        total += w;
    }
    return total != 0.0 ? sum / total : sum;
}

}  // namespace

bool SegmentingQuantizeApply(DLNoteData* body, int32_t track, const EffectEntry* entry, float amount,
                             bool scaleCorrection, int32_t mode, int32_t first, int32_t end, int32_t step,
                             float offset) {
    if ((body->flags & kNoteDataRefreshRender) == 0) return false;
    const int32_t frames = NoteDataFrameCount(body);
    if (frames <= 0) return false;
    double timeStep = DLTracks[track].timeStep;
    if (!(timeStep > 0.0)) timeStep = body->timeStep;
    if (!(timeStep > 0.0)) return false;
    step = std::max(step, 1);
    const double a = amount;
    const int32_t smoothing = std::max(1, FramesOf((1.0 - a) * kSmoothingSpan + kSmoothingBase, timeStep));
    const int32_t hold = std::max({smoothing, 1, FramesOf(kHoldSeconds, timeStep)});
    const int32_t correction = std::min(hold, std::max(1, FramesOf(kCorrectionSeconds, timeStep)));
    const int32_t stride = std::max(step, hold / 8);

    std::vector<double> P(frames), W(frames), U(frames), D(frames), X(frames);
    for (int32_t f = 0; f < frames; ++f) {
        P[f] = body->pitch[f] > 0.0f ? DLFrequencyToPitch(body->pitch[f], kReferenceHz) : 0.0;
    }
    for (int32_t f = 0; f < frames; ++f) {
        double d = 0.0;
        if (f > 0 && f < frames - 1) {
            const bool peak = P[f] > P[f - 1] && P[f] > P[f + 1];
            const bool dip = P[f] < P[f - 1] && P[f] < P[f + 1];
            if (!peak && !dip) d = std::fabs(P[f + 1] - P[f]) + std::fabs(P[f - 1] - P[f]);
        }
        W[f] = std::max(0.01, 0.5 - d) * LevelAt(body, f);
    }
    const uint16_t layerId = body->layerBlock[0].layerId;
    uint8_t mask[12] = {};
    for (int32_t f = 0; f < frames; ++f) {
        const double Q = (f == 0 || f == frames - 1) ? P[f] : TriangleMean(P, W, f, smoothing);
        EffectServiceScaleMaskAtTime(mask, track, layerId, EffectFrameTime(body, f, offset));
        const double nearest = std::trunc(Q + 0.5);
        const double q = std::fabs(Q - nearest) <= kOnPitch ? nearest : Q;
        int32_t lower = 0;
        int32_t upper = 0;
        ScaleNeighbours(mask, &lower, &upper, static_cast<float>(q));
        U[f] = upper - Q;
        D[f] = Q - lower;
    }
    const double downWeight = scaleCorrection ? 2.0 : 1.0;
    for (int32_t f = 0; f < frames; ++f) {
        double up = 0.0;
        double down = 0.0;
        auto scan = [&](int32_t from, int32_t direction) {
            double jump = 0.0;
            double errorChange = 0.0;
            for (int32_t k = from; k >= 0 && k < frames; k += direction * stride) {
                jump = std::max(jump, std::fabs(P[k] - P[f]));
                errorChange = std::max(errorChange, std::fabs(D[k] - U[k]));
                up += W[k] * U[k];
                down += downWeight * W[k] * D[k];
                if (std::abs(f - k) >= hold && (jump > kScanJump || errorChange >= kScanErrorChange)) break;
            }
        };
        scan(f - 1, -1);
        scan(f, 1);
        X[f] = down >= up ? U[f] : -D[f];
    }

    EffectWalkFrames(body, entry, first, end, step, offset, 1, 0, [&](int32_t f, const float* values) {
        const float hz = body->pitch[f];
        if (!(hz > 0.0f)) return;
        double moved = DLPitchToFrequency(P[f] + TriangleMean(X, W, f, correction), kReferenceHz);
        if (EffectSlotsHaveEnvelope(entry, 1) && a > 0.0) {
            const double r = std::clamp(values[0] / 100.0, 0.0, 1.0) / a;
            if (r < 1.0) moved = r * moved + (1.0 - r) * hz;
        }
        SetTargetPitch(body, f, mode,
                       static_cast<float>(std::clamp(moved, static_cast<double>(kEffectLowestPitchHz),
                                                     static_cast<double>(kEffectHighestPitchHz))));
    });
    return true;
}
