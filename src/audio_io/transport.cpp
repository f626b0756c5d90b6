// The transport's playback state. See audio_io/transport.h. Main thread.
#include "audio_io/transport.h"

#include "document/panel_refresh.h"

float PlayRangeStart = 0.0f;
float PlayRangeEnd = 0.0f;
int32_t PlaybackTrack = -1;
int32_t PlaybackEndPosition = kPlaybackNoEnd;

int32_t DLPlayingTrackIndex() {
    return PlaybackTrack;
}

void DLRefreshTransport() {
    RequestPanelRefresh();
}
