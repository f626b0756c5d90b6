// Capture counters and the input busy test (see capture_counters.h). Main thread.
#include "audio_io/capture_counters.h"

#include <atomic>

#include "audio_io/capture/audio_capture.h"
#include "audio_io/capture_control.h"
#include "audio_io/input_layers/practice_clips.h"
#include "document/analysis/input_activity.h"
#include "document/tracks/track_table.h"
#include "engine/fepping/fepping_state.h"
#include "platform/timed_status.h"

namespace {

// The capture has ended and its audio is still being fepped.
bool RecordedAudioBeingProcessed() { return RecordingActive.load() != 0 && !CaptureRecording(); }

// The track input records into: the armed track, else the current one while a capture runs; -1.
int32_t RecordingTrack() {
    if (InputLayerTrack >= 0) return InputLayerTrack;
    return CaptureRecording() || PracticeTakeRecording ? DLCurrentTrack : -1;
}

}  // namespace

void DLResetCaptureCounters() {
    // Runs for a new document, while no capture feeds the fepping task (the only other reader), and
    // often under the edit lock, which ranks above WaveFileMutex: so no lock is taken.
    CapturedByteCount = 0;
    CaptureInputLevel = 0.0f;
}

int32_t DLCaptureResetNotify() { return 0; }

bool DLCheckInputBusy(int32_t forEdit, int32_t track) {
    const int32_t recording = RecordingTrack();
    const bool blocks = recording >= 0 && forEdit != 0 && (track == -1 || track == recording);
    if (!blocks) {
        if (track >= 0 && track != DLCurrentTrack) return false;
        if (!CaptureRecording() && !RecordedAudioBeingProcessed()) {
            if (FeppingActive.load() == 0 || RecordingActive.load() != 0) return false;
            DLShowTimedStatus(u"Please wait for audio to be loaded");
            return true;
        }
    }
    if (RecordedAudioBeingProcessed()) {
        DLShowTimedStatus(u"Please wait for recorded audio to be processed, or cancel it by clicking Stop");
    } else if (!PracticeTakeRecording) {
        DLShowTimedStatus(u"Please stop recording first");
    } else {
        DLShowTimedStatus(u"Please wait for practice session to finish recording, or cancel it by clicking Stop");
    }
    return true;
}
