// The input recording as the mixer sees it (see input_recording_state.h).
#include "audio_io/input_recording_state.h"

#include "audio_io/input_layers/metronome_clicks.h"
#include "document/timing/playback_start_time.h"

DLNote* InputLiveNotes(uint32_t* count) {
    if (count != nullptr) *count = static_cast<uint32_t>(ClickNotes.size());
    return ClickNotes.empty() ? nullptr : ClickNotes.data();
}

void DLRefreshLiveNotes(float t0, float t1) {
    (void)t1;
    // The count-in ends where the recording starts: playback's start after its lead-in.
    DLScheduleMetronomeClicks(t0, static_cast<float>(DLPlaybackStartTime(false)));
}
