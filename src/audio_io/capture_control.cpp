// The recording's main-side state, the capture start and finish, the loading display and the capture
// reset (see capture_control.h).
#include "audio_io/capture_control.h"

#include <atomic>

#include "audio_io/capture/audio_capture.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "document/document_changes.h"
#include "render/playback_position.h"
#include "audio_io/playback/transport.h"
#include "document/analysis/capture_work_state.h"
#include "document/analysis/input_activity.h"
#include "document/analysis/input_layer_recording.h"
#include "document/notes/note_access.h"
#include "document/panel_refresh.h"
#include "document/notes/slice_store.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "gui/toolkit/main_view_presence.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "audio_io/fepping_task.h"
#include "platform/folders.h"
#include "platform/main_queue.h"
#include "platform/message_box.h"
#include "platform/message_text.h"
#include "platform/task.h"
#include "platform/timed_status.h"
#include "platform/timers.h"
#include "render/render_file.h"
#include "audio_io/playback/fep_time_range.h"
#include "storage/undo_change_set.h"

bool RecordArmed = false;
int32_t RecordArmState = 0;
std::atomic<int32_t> RecordStopIndex{-1};
bool InputCapturePending = false;
uint32_t CaptureStartTick = 0;
int32_t RecordStartFrame = 0;
int32_t RecordAnalysisFlag = 0;
float RecordingRange[2] = {-1.0f, -1.0f};

namespace {

constexpr uint32_t kLoadingRedrawMs = 1000;

void SetCaptureFlag(int index, uint8_t value) { std::atomic_ref<uint8_t>(CaptureRecordingFlags[index]).store(value); }

// Redraws the main window once a second while a fep loads; the timer goes once no fep runs.
void LoadingRedraw(LoopTimer* /*timer*/, void* /*userData*/) {
    if (FeppingTaskExists.load() == 0) KillTimer(0, kLoadingRedrawTimerId);
    RequestMainViewRedraw();
}

// The start of the recording: the playback's time, else the start of the Fep's selected range.
float RecordingStartTime(bool fromPlayback) {
    if (fromPlayback) {
        const float now = DLPlaybackTime(0);
        if (now != kNoPlaybackTime) return now;
    }
    float start = -1.0f;
    CurrentFepTimeRange(&start, nullptr);
    return start > 0.0f ? start : 0.0f;
}

// Closes the device, wakes the capture thread (it ends, the device being stopped) and, unless input
// is recorded into layers, asks for the panels to be refreshed.
void CloseCaptureDevice() {
    DLCloseCaptureDevice();
    DLSignalCaptureThread();
    if (!InputLayerRecordingActive(false, false)) RequestPanelRefresh();
}

}  // namespace

bool DLStartCapture(bool resume, int32_t /*reserved*/, bool fromPlayback) {
    if (!resume) {
        if (DLStartCaptureUnit(true) != 0) {
            ShowMessage(0, u"Error with CoreAudio recording buffer. (2)", 0);
            return false;
        }
    } else {
        KillTimer(0, kCaptureResumeTimerId);
    }
    RecordStartFrame = DLTimeToFrame(-1, RecordingStartTime(fromPlayback));
    AnalysisStartFrame = RecordStartFrame;
    SliceStoreFirstFrame = RecordStartFrame;
    SliceStoreEndFrame = RecordStartFrame;
    if (const DLTrack* track = DLTrackRecord(-1); track != nullptr) {
        const uint32_t slot = track->audioTrack != kNoAudioTrack ? track->audioTrack : static_cast<uint32_t>(DLCurrentTrack);
        char16_t path[kFolderPathCapacity];
        GetSharedFolderPath(path, DLTrackTempFileName(slot, u"fw", 0).text);
        FeppingCopyPath(FeppingReadPath, path);
    }
    RecordingActive.store(1);
    DLFeed.totalSamples = 0;
    return DLCreateFeppingTask();
}

void DLFinishRecording() {
    DLRecordingStopHook();
    const bool mainTask = IsMainTask();
    if (mainTask && CaptureUnitRunning.load()) {
        if (DLStartCaptureUnit(false) != 0) ShowMessage(0, u"Error with CoreAudio recording buffer (4)", 0);
    }
    CaptureFinishing.store(true);
    DLSignalCaptureThread();
    FeppingStopRequested.store(1);
    FeppingStopRequested.store(0);
    SignalFeppingTask();
    {
        MutexGuard guard(&InputMutex);
    }
    {
        MutexGuard guard(&RenderFileMutex);
    }
    SetCaptureFlag(kCapturingFlag, 0);
    SetCaptureFlag(kRecordInProgressFlag, 0);
    CaptureTrack = -1;
    RecordStopIndex.store(-1);
    RecordingActive.store(0);
    FeppingProgress.store(kFeppingIdle);
    FeppingInputLayerRecording.store(-1);
    // A capture into input layers asks the live-input tick for the separation of its drums.
    if (DrumSeparationTrack >= 0) DrumSeparationRequested.store(1);
    CaptureFinishing.store(false);
    // The device belongs to the main thread: a finish from a worker closes it there.
    if (mainTask) {
        CloseCaptureDevice();
    } else {
        PostToMainQueue(CloseCaptureDevice);
    }
}

void DLBeginLoadingDisplay(bool clearView, bool storeUndo) {
    if (storeUndo) DLStoreUndoStep(nullptr, 0, -1, 0, 0);
    CaptureInputLevel.store(0.0f);
    if (clearView) RequestMainViewRedraw();
    char16_t text[kTimedStatusCapacity];
    LoadAppString("MGS_DLescapetostoploading", text, kTimedStatusCapacity);
    DLShowTimedStatus(u"%s", text);
    SetTimer(0, kLoadingRedrawTimerId, kLoadingRedrawMs, LoadingRedraw);
    AnnounceDocumentChange({DocumentChange::MainWindowTitle});
}

void DLCaptureReset() { CaptureStateReset(); }
