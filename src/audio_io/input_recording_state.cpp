// The input recording as the mixer sees it (see input_recording_state.h).
#include "audio_io/input_recording_state.h"

int32_t InputRecordingFirstNote = -1;
bool InputRecordingInProgress = false;

DLNote* InputLiveNotes(uint32_t* count) {
    if (count != nullptr) *count = 0;
    return nullptr;
}

void DLRefreshLiveNotes(float t0, float t1) {
    (void)t0;
    (void)t1;
}
