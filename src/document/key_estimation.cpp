// The key of a track at its start and at its end (see key_estimation.h).
// Main thread.
#include "document/key_estimation.h"

#include <algorithm>

#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "platform/required_hook.h"

namespace {

KeyDetectionHook InstalledDetector = nullptr;

// A track long enough for separate start and end windows, seconds.
constexpr float kSeparateWindowsAbove = 30.0f;
// The start window begins, and the end window ends, this far inside the track.
constexpr float kWindowInset = 10.0f;
constexpr float kShortestWindowEnd = 20.0f;
constexpr float kWindowShare = 0.25f;
// The middle window of a short track, as shares of its duration.
constexpr float kMiddleFrom = 0.333f;
constexpr float kMiddleTo = 0.667f;

void Detect(uint16_t* result, int32_t track, float from, float to) {
    if (result == nullptr) return;
    RequiredHook(InstalledDetector, "KeyDetectionHook")(result, track, nullptr, nullptr, from, to);
}

}  // namespace

KeyDetectionHook SetKeyDetectionHook(KeyDetectionHook hook) {
    const KeyDetectionHook previous = InstalledDetector;
    InstalledDetector = hook;
    return previous;
}

void DLEstimateStartEndKey(int32_t track, uint16_t* startKey, uint16_t* endKey) {
    if (startKey != nullptr) startKey[0] = startKey[1] = 0;
    if (endKey != nullptr) endKey[0] = endKey[1] = 0;
    if (track == -1) track = DLCurrentTrack;
    if (track < 0 || track >= static_cast<int32_t>(DLNumTracks)) return;
    const auto d = static_cast<float>(DLTrackDuration(track));
    if (d > kSeparateWindowsAbove) {
        const float w = std::max(kShortestWindowEnd, kWindowShare * d);
        Detect(startKey, track, kWindowInset, w);
        Detect(endKey, track, d - w, d - kWindowInset);
        return;
    }
    Detect(startKey, track, kMiddleFrom * d, kMiddleTo * d);
    Detect(endKey, track, kMiddleFrom * d, kMiddleTo * d);
}
