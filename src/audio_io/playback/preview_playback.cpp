// The preview stop and the playback start time (see preview_playback.h).
#include "audio_io/playback/preview_playback.h"

#include "audio_io/playback/playback_position.h"
#include "audio_io/playback/playback_state.h"
#include "audio_io/playback/transport.h"

float PlaybackStartTime = 0.0f;
float PlaybackLeadIn = 0.0f;

bool DLStopPreviewPlayback(bool force, bool graceful) {
    if (!PlaybackPreviewing && !force) return false;
    if (!DLIsPlayingOrRecording(1, nullptr, nullptr, nullptr)) return false;
    if (graceful && !DLIsLoopPlayback()) {
        DLStopPlaybackSoon();
    } else {
        DLStopPlayback(false, false);
    }
    return true;
}

double DLPlaybackStartTime(bool withOffset) {
    double t = static_cast<double>(PlaybackStartTime) + PlaybackLeadIn;
    if (withOffset && PlaybackLeadIn != 0.0f) t -= kPlaybackLeadInOffset;
    return t;
}
