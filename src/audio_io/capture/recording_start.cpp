// The recording commands (see recording_start.h).
#include "audio_io/capture/recording_start.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "audio_io/capture/audio_capture.h"
#include "audio_io/capture_control.h"
#include "audio_io/capture_counters.h"
#include "document/analysis/input_activity.h"
#include "audio_io/input_device_layers.h"
#include "audio_io/live_input_state.h"
#include "audio_io/output_setup.h"
#include "audio_io/playback/transport.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/notes/slice_store.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/wave_checks.h"
#include "platform/editor_setting_values.h"
#include "platform/clocks.h"
#include "platform/message_box.h"
#include "platform/task.h"
#include "audio_io/playback/fep_time_range.h"

namespace {

// Starts, stops, toggles and aborts a recording by setting shared state and waking the capture
// thread and the fepping task. A start prepares format, buffers, thread, temporary file and
// counters in that order before capture begins. An ordinary stop pauses the device and lets the
// threads work off what is left, whereas a toggle or abort raises CaptureFinishing to end them at
// their next wake-up. RecordStopIndex is -1 while no stop has been asked for.
constexpr int64_t kAbortPollMs = 10;
// Compared with GetTime100ths differences, so 500 hundredths make 5 seconds; the constants around
// it are milliseconds.
constexpr uint32_t kAbortLimit100ths = 500;
constexpr int64_t kAbortGraceMs = 500;

bool Capturing() { return std::atomic_ref<uint8_t>(CaptureRecordingFlags[kCapturingFlag]).load() != 0; }

void SetCaptureFlag(int index, uint8_t value) { std::atomic_ref<uint8_t>(CaptureRecordingFlags[index]).store(value); }

void WakeBothThreads() {
    DLSignalCaptureThread();
    SignalFeppingTask();
}

// Hands the capture's format to the fepping task, which reads the growing file in it, and to the
// track, whose analysis is prepared for its rate.
bool HandFormatToFepping() {
    // DLSourceWave keeps this pointer after the return, so the copy has to live on the heap.
    auto* format = static_cast<WaveFormat*>(std::calloc(1, sizeof(WaveFormat)));
    if (format == nullptr) return false;
    *format = CaptureFormat;
    DLSourceWaveResetFormat();
    DLSourceWave.format = format;
    DLSourceWave.formatSize = sizeof(WaveFormat);
    // Read before AnalysisChannelSlots changes, so the buffers of the larger layout are covered:
    // going from 3 slots to 1 passes max(3, 1) = 3.
    const uint32_t oldCount = AnalysisChannelSlots >= 3 ? 3 : 1;
    AnalysisChannelSlots = DLAnalysedChannelsFor(format->channels, DLSettings.downmixToMono);
    DLSourceWaveFreeBuffers(std::max(oldCount, AnalysisChannelSlots));
    return DLTrackSetSourceFormat();
}

}  // namespace

int32_t DLStartRecording(int32_t /*reserved*/, int32_t analysisFlag, int32_t fromPlayback) {
    // Without a current track there is no file to record into.
    if (FeppingTaskExists.load() != 0 || DLTrackRecord(-1) == nullptr) return 1;
    // DLStopRecording does nothing but return 1 while this is unset.
    RecordArmed = true;
    if (DLSelectCaptureFormat(true) != 0 || !HandFormatToFepping()) return 1;
    RecordAnalysisFlag = analysisFlag;
    CaptureInputLevel.store(0.0f);
    DLTrackPrepareAnalysis(-1, 1, static_cast<uint32_t>(analysisFlag));
    if (CreateCaptureBuffer(&CaptureFormat) != 0) {
        ShowMessage(0, u"Error with CoreAudio recording buffer (1)", 0);
        return 1;
    }
    // Must be lowered before the thread starts, since a value left raised by an earlier toggle or
    // abort would end it at its first wake-up.
    CaptureFinishing.store(false);
    // The thread can start before the file and counters exist because it first sleeps until input
    // or a stop signals it.
    DLStartCaptureThread();
    FeppingInProgress = false;
    SetCaptureFlag(kRecordInProgressFlag, 1);
    InputCapturePending = false;
    CaptureStartTick = GetTime100ths();
    RecordStopIndex.store(-1);
    SetCaptureFlag(kCapturingFlag, 1);
    CaptureTrack = DLCurrentTrack;
    if (DLCreateTempWaveFiles(DLCurrentTrack, false, 1, nullptr) != 0) return 1;
    DLFeed = DLFeedPositions{};
    FeppingInputLayerRecording.store(-1);
    FeppingStopRequested.store(0);
    DLResetCaptureCounters();
    if (AnalysisSliceStoreAlloc() == 0) return 1;
    // Recorded into armed input layers, the audio's notes are built as live input into its layer.
    if (InputLayerTrack >= 0) DLLiveInputBegin();
    DLStartCapture(false, 0, fromPlayback != 0);
    return 0;
}

// Works in two stages. The first call moves RecordStopIndex from -1 to 1, pauses the device and
// wakes the threads; the capture thread then empties its FIFO and asks the main thread to finish.
// A call that finds the index at 0 or above goes straight to DLFinishRecording.
int32_t DLStopRecording() {
    if (!RecordArmed) return 1;
    CaptureInputLevel.store(0.0f);
    if (RecordStopIndex.load() >= 0) {
        DLFinishRecording();
        return 0;
    }
    RecordStopIndex.store(1);
    CurrentFepTimeRange(&RecordingRange[0], &RecordingRange[1]);
    // The device stands before the threads are woken: input delivered after the capture thread's last
    // look would stay unwritten in its FIFO.
    if (DLStartCaptureUnit(false) != 0) ShowMessage(0, u"Error with CoreAudio recording buffer (3)", 0);
    // Stored here as well, so the capture thread sees a stopped device even if the pause failed;
    // with an empty FIFO it would otherwise wait for another wake-up.
    CaptureUnitRunning.store(false);
    WakeBothThreads();
    return 0;
}

int32_t DLRecordCommand(bool abort) {
    if (!abort) {
        if (FeppingInProgress) {
            DLToggleRecording();
        } else {
            DLStopRecording();
        }
        return 1;
    }
    if (Capturing()) DLRecordingStopHook();
    CaptureFinishing.store(true);
    WakeBothThreads();
    // Waits only if both threads are alive, and stops waiting as soon as either ends,
    // CaptureFinishing is lowered or the limit passes.
    if (DLCaptureThreadAlive() && FeppingTaskExists.load() != 0) {
        const uint32_t start = GetTime100ths();
        while (DLCaptureThreadAlive() && FeppingTaskExists.load() != 0 && CaptureFinishing.load() &&
               GetTime100ths() - start < kAbortLimit100ths) {
            SleepMs(kAbortPollMs);
        }
        // The loop may leave with one thread still running, which gets this extra half second to
        // end.
        SleepMs(kAbortGraceMs);
    }
    return 1;
}

// Starts with the analysis flag set when neither capture nor fepping is under way. Otherwise it
// ends the recording without waiting: the capture thread wakes, sees CaptureFinishing and finishes
// the recording itself.
void DLToggleRecording() {
    if (!DLIsInputLayerArmed()) return;
    if (!Capturing() && !FeppingInProgress) {
        DLStartRecording(0, 1, 0);
        return;
    }
    if (Capturing()) DLRecordingStopHook();
    CaptureFinishing.store(true);
    DLSignalCaptureThread();
}
