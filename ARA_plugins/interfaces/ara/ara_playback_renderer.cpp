// The playback renderer base's region assignment; see ara_playback_renderer.h. A region is assigned once;
// adding it twice or removing one not assigned is reported through the assertion hook and ignored.
// Host's main thread.
#include "ara_playback_renderer.h"

#include <algorithm>

#include "ara_debug.h"

namespace ARA::PlugIn {

void PlaybackRenderer::addPlaybackRegion(PlaybackRegion* region) {
    if (region == nullptr || std::find(regions_.begin(), regions_.end(), region) != regions_.end()) {
        ARA_VALIDATE(false, "addPlaybackRegion of a missing or already assigned region");
        return;
    }
    willAddPlaybackRegion(region);
    regions_.push_back(region);
}

void PlaybackRenderer::removePlaybackRegion(PlaybackRegion* region) {
    const auto found = std::find(regions_.begin(), regions_.end(), region);
    if (found == regions_.end()) {
        ARA_VALIDATE(false, "removePlaybackRegion of a region not assigned");
        return;
    }
    willRemovePlaybackRegion(region);
    regions_.erase(std::find(regions_.begin(), regions_.end(), region));
}

}  // namespace ARA::PlugIn
