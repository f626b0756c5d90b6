// The transport's playback state that document and storage code read and adjust: the play range (the
// span the next playback covers; the pointer when both ends are equal), the track being played and the
// end of the running playback. Main thread.
#pragma once

#include <cstdint>

// The play range in seconds.
// Interim: plain values; the transport that derives and plays them is not built yet.
extern float PlayRangeStart;
extern float PlayRangeEnd;
// The track being played, -1 when nothing plays.
extern int32_t PlaybackTrack;
// End of the running playback in hundredths of a second; kPlaybackNoEnd when it has none.
constexpr int32_t kPlaybackNoEnd = 0x40000000;
extern int32_t PlaybackEndPosition;

// The track being played; -1 when nothing plays.
// Interim: nothing is ever played yet; answers PlaybackTrack, which stays -1 outside tests.
int32_t DLPlayingTrackIndex();

// Redraws the transport controls after the play range or the loop range changed.
// Interim: only requests a panel refresh; the transport controls are not built yet.
void DLRefreshTransport();
