// The preview stop (see preview_playback.h).
#include "audio_io/playback/preview_playback.h"

#include "render/playback_position.h"
#include "audio_io/playback/transport.h"
#include "render/playback_state.h"

bool DLStopPreviewPlayback(bool force, bool graceful) {
    if (!PlaybackPreviewing && !force) return false;
    // Flag 1 also counts a pending restart or resume time, so this can pass with no player
    // running.
    if (!DLIsPlayingOrRecording(1, nullptr, nullptr, nullptr)) return false;
    if (graceful && !DLIsLoopPlayback()) {
        DLStopPlaybackSoon();
    } else {
        // The first false leaves the pointer where it is.
        DLStopPlayback(false, false);
    }
    return true;
}
