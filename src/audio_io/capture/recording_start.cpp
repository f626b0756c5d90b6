// Starting and stopping a recording (see recording_start.h).
#include "audio_io/capture/recording_start.h"

#include "audio_io/capture/audio_capture.h"
#include "engine/fepping/fepping_state.h"
#include "platform/task.h"

int32_t DLStartRecording(int32_t /*mode*/, int32_t /*arm*/, int32_t /*flags*/) { return 1; }

void DLStopRecording() {
    if (!CaptureUnitRunning) return;
    DLStartCaptureUnit(false);
    DLSignalCaptureThread();
    if (FeppingSemaphore != nullptr) SignalSemaphore(FeppingSemaphore);
}
