// Sample positions of playback regions from their times and rates, rounded to the nearest sample (halves
// up); see ara_model_objects.h. The modification's positions use its audio source's rate, the playback
// positions the rate the caller gives. Pure computations on the region's properties.
#include "ara_model_objects.h"

#include <cmath>

namespace ARA::PlugIn {

SamplePosition SamplePositionAtTime(TimePosition time, SampleRate rate) {
    return static_cast<SamplePosition>(std::floor(time * rate + 0.5));
}

SamplePosition PlaybackRegion::getStartInAudioModificationSamples() const {
    return SamplePositionAtTime(getStartInAudioModificationTime(), getAudioSource()->getSampleRate());
}

SamplePosition PlaybackRegion::getEndInAudioModificationSamples() const {
    return SamplePositionAtTime(getEndInAudioModificationTime(), getAudioSource()->getSampleRate());
}

SamplePosition PlaybackRegion::getStartInPlaybackSamples(SampleRate rate) const {
    return SamplePositionAtTime(getStartInPlaybackTime(), rate);
}

SamplePosition PlaybackRegion::getEndInPlaybackSamples(SampleRate rate) const {
    return SamplePositionAtTime(getEndInPlaybackTime(), rate);
}

}  // namespace ARA::PlugIn
