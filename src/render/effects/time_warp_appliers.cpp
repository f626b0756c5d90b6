// The duration warps of Warp Time and Fit To Bars (see time_warp_appliers.h). No state.
#include "render/effects/time_warp_appliers.h"

#include <cmath>

#include "document/timing/bar_count.h"
#include "document/timing/bar_lines.h"
#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "render/bar_tables.h"
#include "render/effects/effect_frame_walk.h"
#include "document/effects/effect_neutrality.h"

namespace {

// A fit within 1 % of the span's own length is left as it is, so a note that already fills its bars is
// not resampled for a rounding difference.
constexpr double kFitLow = 0.99;
constexpr double kFitHigh = 1.01;

bool WarpRuns(const DLNoteData* body, const EffectEntry* entry) {
    if (body == nullptr || entry == nullptr || body->stepArray == nullptr) return false;
    return EffectEntryIsActive(entry);
}

// The length in seconds of n bars counted from bar index i0 of the current track (bar i0 starts at
// the line before it, or at the track start for i0 = 0); bars past the last line last as long as the
// last bar. Returns the start of the counting in *reference.
double LengthOfBars(const DLTrack* record, uint32_t i0, int32_t n, double* reference) {
    const uint32_t count = record->barCount;
    *reference = i0 == 0 ? record->startTime : DLBarLineTime(i0 - 1, -1);
    const int64_t k = static_cast<int64_t>(i0) - 1 + n;
    if (k < static_cast<int64_t>(count)) return DLBarLineTime(static_cast<uint32_t>(k), -1) - *reference;
    const double last = DLBarLineTime(count - 1, -1);
    const double beforeLast = count >= 2 ? DLBarLineTime(count - 2, -1) : record->startTime;
    return (last - *reference) + static_cast<double>(k - (static_cast<int64_t>(count) - 1)) * (last - beforeLast);
}

}  // namespace

double DLValueToStretchRatio(double v) { return v >= 0.0 ? v + 1.0 : 1.0 / (1.0 - v); }

bool DLApplyWarpTime(DLNoteData* body, const EffectEntry* entry, float t0) {
    if (!WarpRuns(body, entry)) return false;
    return EffectWalkFrames(body, entry, 0, NoteDataFrameCount(body), 1, t0, 1, kEffectWalkUnclamped,
                            [&](int32_t i, const float* values) {
                                body->stepArray[i] =
                                    static_cast<float>(body->stepArray[i] * DLValueToStretchRatio(values[0]));
                            });
}

bool DLApplyFitToBars(DLNoteData* body, const EffectEntry* entry, float t0) {
    if (!WarpRuns(body, entry)) return false;
    float values[kEffectValueSlotLimit] = {};
    EffectWalkValues(entry, EffectSlotsHaveEnvelope(entry, 1), false, t0, values);
    const int32_t n = static_cast<int32_t>(std::trunc(values[0] + 0.5f));
    const DLTrack* record = DLTrackRecord(-1);
    if (n < 1 || record == nullptr || record->barCount == 0) return false;

    double reference = 0.0;
    const double length = LengthOfBars(record, DLTrackBarIndexAt(-1, entry->start), n, &reference);
    const double span = SpanDurationClamped(entry->start, entry->end);
    // A span without length (it ends at or before its start, or starts at the track's end) has nothing
    // to fit, and dividing by it would give every frame an infinite duration; bars without length would
    // give durations of zero or below.
    if (!(span > 0.0) || !(length > 0.0)) return false;
    const double ratio = length / span;
    if (ratio >= kFitLow && ratio <= kFitHigh) return false;
    const int32_t frames = NoteDataFrameCount(body);
    for (int32_t i = 0; i < frames; ++i) body->stepArray[i] = static_cast<float>(body->stepArray[i] * ratio);
    return true;
}
