// Capture start and finish and the loading display of a fep (see capture_control.h).
#include "audio_io/capture_control.h"

#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping_task.h"
#include "storage/undo_change_set.h"

uint64_t CapturedByteCount = 0;

bool DLStartCapture() {
    RecordingActive.store(1);
    DLFeed.totalSamples = 0;
    return DLCreateFeppingTask();
}

void DLFinishRecording() {
    FeppingStopRequested.store(1);
    FeppingStopRequested.store(0);
    SignalSemaphore(FeppingSemaphore);
    {
        MutexGuard guard(&InputMutex);
    }
    RecordingActive.store(0);
    FeppingProgress.store(kFeppingIdle);
    FeppingInputLayerRecording.store(-1);
}

void DLStartLoading(bool storeUndo) {
    if (storeUndo) DLStoreUndoStep(nullptr, 0, -1, 0, 0);
}
