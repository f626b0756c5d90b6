// The loop state of the running playback (see playback_render_state.h). Main thread, except that the
// playback side reads and clears the re-render flag.
#include "render/playback_render_state.h"

#include "document/feps/fep_selected_range.h"
#include "document/timing/playback_start_time.h"
#include "document/tracks/track_table.h"
#include "render/fepple_cuts.h"
#include "render/playback_state.h"

PlaybackLoopState PlaybackLoop = {0, -1, -1.0f, -1.0f, 0};

namespace {

// The track a loop argument names: -1 is the current track (itself -1 when there is none).
int32_t LoopTrackIndex(int32_t track) { return track == -1 ? DLCurrentTrack : track; }

// The playback start, as the loop tests compare it with the range's end.
float PlaybackStart() { return static_cast<float>(DLPlaybackStartTime(true)); }

}  // namespace

bool DLRangeTouchesPlaybackLoop(float t0, float t1) {
    float rs = -1.0f;
    float re = -1.0f;
    CurrentFepTimeRange(&rs, &re);
    return rs >= 0.0f && rs < t1 && re > t0 && PlaybackStart() < re - 0.001f;
}

void DLMarkPlaybackRenderDirty(int32_t track, float t0, float t1) {
    if (PlaybackLoop.active == 0 || LoopTrackIndex(track) != PlaybackLoop.track) return;
    const bool everything = t0 == -1.0f && t1 == -1.0f;
    if (everything || DLRangeTouchesPlaybackLoop(t0, t1)) PlaybackLoop.rerender = 1;
}

void DLPlaybackLoopBegin(int32_t track) {
    float rs = -1.0f;
    float re = -1.0f;
    CurrentFepTimeRange(&rs, &re);
    const bool looping = !PlaybackPreviewing && re >= 0.0f && re > rs + 0.001f && PlaybackStart() < re - 0.001f;
    PlaybackLoop.active = looping ? 1 : 0;
    PlaybackLoop.track = LoopTrackIndex(track);
    PlaybackLoop.startSeconds = rs;
    PlaybackLoop.endSeconds = re;
    DLDeleteFeppleCutsFrom(track, DLNextFeppleNumber(track));
}
