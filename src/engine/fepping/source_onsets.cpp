// The onsets of a file fep (see source_onsets.h). The range is read in chunks (DLReadSourceMix), so a
// long file costs the detector's flux curve, not its samples.
#include "engine/fepping/source_onsets.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/analysis/analysis_onsets.h"
#include "document/selection/edit_lock.h"
#include "document/analysis/frame_time_conversions.h"
#include "engine/analysis/onset_detection.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/input_feed.h"

namespace {

void Publish(std::vector<float> onsets) {
    EditLockGuard edit;
    AnalysisOnsetList = std::move(onsets);
}

}  // namespace

void DLDetectSourceOnsets(uint32_t start, uint32_t end) {
    std::vector<float> onsets;
    if (DLSourceWave.format != nullptr && end > start) {
        DLOnsetDetector detector(DLSourceWave.format->sampleRate);
        const bool read = DLReadSourceMix(start, end, [&detector](const float* samples, uint32_t count) {
            detector.Feed(samples, count);
        });
        if (read) {
            const float offset = static_cast<float>(DLFrameToTime(static_cast<uint32_t>(std::max(0, AnalysisStartFrame)), -1));
            onsets = detector.Finish();
            for (float& t : onsets) t += offset;
        }
    }
    Publish(std::move(onsets));
}

void DLClearSourceOnsets() { Publish({}); }
