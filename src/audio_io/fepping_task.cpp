// The fepping task (see fepping_task.h). Relies on the fepping state, the wave checks and copies, the
// input roads, the slice store, the analysis parameters, the document model's finishing steps, the
// recognition and bar-line steps, the FepList and the platform's tasks and power assertion.
#include "audio_io/fepping_task.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/message_box.h"
#include "platform/message_by_key.h"
#include "platform/required_hook.h"
#include "audio_io/capture_control.h"
#include "document/load_progress.h"
#include "engine/fepping/new_note_finishing.h"
#include "document/notes/note_access.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_visibility.h"
#include "document/timing/rhythm_command.h"
#include "document/notes/slice_store.h"
#include "document/tracks/track_modified.h"
#include "document/tracks/track_table.h"
#include "platform/mouse_tracking.h"
#include "document/analysis/analysis_parameters.h"
#include "document/analysis/capture_work_state.h"
#include "document/analysis/frame_time_conversions.h"
#include "engine/fepping/capture_feed.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/input_feed.h"
#include "engine/fepping/run_settings.h"
#include "engine/fepping/source_onsets.h"
#include "engine/fepping/wave_checks.h"
#include "engine/fepping/wave_copy.h"
#include "engine/fepping_options.h"
#include "document/wave/wave_header_guard.h"
#include "notation/score/score_layout.h"
#include "platform/editor_setting_values.h"
#include "platform/memory_blocks.h"
#include "platform/power_assertion.h"
#include "recognition/fep_recognition_hooks.h"
#include "document/tracks/layer_render_state.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"

namespace {

// Carries a fep from the opened file or running capture to finished notes. DLOpenWaveFile checks
// the file, sets up the track, feed and slice store, and starts the task through
// DLCreateFeppingTask. DLFeppingTaskMain then waits on its semaphore, reads by the file or capture
// road as RecordingActive says, runs the finishing steps and frees its own record. Both threads
// share the semaphore, the task record and the state flags, so the flags are set before the task
// is created and FeppingTaskExists is cleared last.
OpenWaveFileHook openWaveFileHook = nullptr;

constexpr int32_t kTaskWeight = 100;
constexpr int32_t kCaptureStartWaitMs = 100;

// Closes the reader, shows the message and returns false, so that a failed check is one return
// statement. Pass null when the reader is not open or already closed.
bool Refuse(DLWaveReader* reader, const char* key) {
    if (reader != nullptr) DLWaveReaderClose(reader);
    ShowMessageByKey(0, key);
    return false;
}

// Copies the reader's format block into a block of its own: 20 bytes for tags 1, 3 and 0xFFFE,
// otherwise 20 plus its extra-size field, never more than the reader's block holds.
bool CopySourceFormat(const DLWaveReader& reader) {
    const WaveFormat& format = *reader.format;
    const uint16_t tag = format.formatTag;
    size_t size = sizeof(WaveFormat);
    if (tag != kWaveFormatPcm && tag != kWaveFormatIeeeFloat && tag != kWaveFormatExtensible) {
        size += format.extensionSize;
    }
    // The extra size comes from the file and may claim too much: 20 + 32 = 52 is cut to 50 when
    // the block holds 50. The next line raises a smaller result to the full structure, whose
    // unfilled end stays zero from calloc.
    size = std::min(size, HeapSize(GetProcessHeap(), 0, reader.format));
    size = std::max(size, sizeof(WaveFormat));
    WaveFormat* copy = static_cast<WaveFormat*>(std::calloc(1, size));
    if (copy == nullptr) return false;
    std::memcpy(copy, reader.format, std::min(size, HeapSize(GetProcessHeap(), 0, reader.format)));
    DLSourceWaveResetFormat();
    DLSourceWave.format = copy;
    DLSourceWave.formatSize = static_cast<uint32_t>(size);
    return true;
}

// The end of a finished file fep, in order: finishing the new notes, bar lines, layers, stems, groups and
// sorting.
void FinishFileFep() {
    // With no first new note (-1) the finishing starts at note 0.
    const uint32_t first = static_cast<uint32_t>(std::max(0, FepFirstNewNote));
    if (!DLFinaliseNewNotes(first, DLCurrentTrack, DLWorkerRun)) {
        // When the notes cannot be finalised the fep is removed and the remaining steps are
        // skipped, so FeppingProgress does not reach kFeppingNotesFinalised.
        FepListRemoveFep(-1, kRemoveFepAtOnce, kRemoveFepDropJobs, kRemoveFepWholeEntry, kRemoveFepKeepFiles);
        return;
    }
    FeppingProgress.store(kFeppingNotesFinalised);
    if (RhythmAfterFep != 0) {
        DLTrack* track = DLTrackRecord(-1);
        if (track != nullptr) track->startTime = 0.0f;
        const int32_t metronome = DLSettings.metronomeState;
        if (FeppingActive.load() == 0 && DefaultBarsOption != 0 &&
            (metronome == 2 || (metronome == 1 && DLCurrentTrack >= 1))) {
            DLDefaultBarLines(0, 0);
        } else {
            DLTrackDetectRhythm(false, 0, -1);
            ScoreLayout::Instance().RebuildBars();
        }
    }
    // A fep into one layer leaves the render state of the track's layers alone and, below, skips
    // instrument recognition and stem assignment.
    if (FepTargetLayer == -1) DLTrackResetLayerRenderState(-1);
    DLTrackSetModified(-1, 1);
    if (FepTargetLayer == -1) {
        // The voices the fep's own run sought (its record, not the views published since).
        if (FepRecogniseInstruments != 0 || DLWorkerRun.voices == 1) DLRecogniseInstruments(1, 1);
        else DLClearNoteLayers();
        DLAssignStemsToLayers(DLCurrentTrack);
    }
    // Uses first as a note index, so it must precede the sort, which can move notes.
    NoteGroupCreateFromAnalysis(DLCurrentTrack, first, 1, -1.0f);
    DLSortNotes(0, -1, 1, 0, 0, 0);
}

// Ends the task: deletes its semaphore and frees its record.
void EndTask() {
    TaskHandle* task = FeppingTask;
    {
        // Deletion and nulling happen under one lock, so whoever takes the same lock finds either
        // a live semaphore or null.
        auto hold = LockFeppingSemaphore();
        if (task != nullptr) DeleteTaskSemaphore(task);
        FeppingSemaphore = nullptr;
    }
    FeppingTask = nullptr;
    delete task;
    // Cleared last: a new recording is refused while this is set, so none can start while the old
    // record is still being taken down.
    FeppingTaskExists.store(0);
}

// Whether the capture writer has put audio into the file.
bool CaptureAudioWritten() {
    // The capture writer adds to the count under this mutex.
    MutexGuard guard(&WaveFileMutex);
    return CapturedByteCount > 0;
}

// A capture waits for the capture writer's first audio; false when an input-layer recording took
// over first (the capture is then finished).
bool WaitForFirstCaptureAudio() {
    if (FeppingSemaphore == nullptr) {
        ShowMessage(0, u"DLOpenWaveFileDataThread cannot be suspended", 0);
        DLFinishRecording();
        return false;
    }
    // The writer's signal for audio written before this wait may have been spent on the task's start
    // (the semaphore counts to one): what was written is looked at before every wait.
    while (!CaptureAudioWritten() && WaitOnSemaphore(FeppingSemaphore, kCaptureStartWaitMs) != 0) {
        // DLFinishRecording raises FeppingStopRequested only for a moment, which can pass between
        // two checks; RecordingActive stays 0 and is seen at the next one.
        if (FeppingInputLayerRecording.load() >= 0 || FeppingStopRequested.load() != 0 || RecordingActive.load() == 0) {
            DLFinishRecording();
            return false;
        }
    }
    return true;
}

}  // namespace

void DLFeppingPowerAssertion(bool on) {
    if (on) {
        const int32_t id = PowerAssertionCreate();
        if (id < 0) return;
        PowerAssertionId = id;
        PowerAssertionHeld = 1;
        return;
    }
    if (PowerAssertionHeld == 0) return;
    // A failed release keeps the id and the held flag, so that a later call with false tries
    // again.
    if (PowerAssertionRelease(PowerAssertionId)) {
        PowerAssertionHeld = 0;
        PowerAssertionId = -1;
    }
}

bool DLCreateFeppingTask() {
    DLEngineMutexesInit();
    TaskHandle* task = new TaskHandle();
    FeppingTask = task;
    // The record and this flag are set before CreateTask, because the new task may run at once.
    FeppingTaskExists.store(1);
    {
        auto hold = LockFeppingSemaphore();
        CreateTask(task, DLFeppingTaskMain, nullptr, &FeppingSemaphore, false, kTaskWeight);
    }
    if (task->taskId != 0) return true;
    // Task id 0 means creation failed; EndTask undoes the lines above, so the caller has only its
    // own state to reset.
    EndTask();
    return false;
}

void DLFeppingTaskMain(void* parameter) {
    (void)parameter;
    WaitOnSemaphore(FeppingSemaphore, kWaitForever);
    // On false the recording is already finished and the power assertion not yet taken, so neither
    // needs undoing here.
    if (RecordingActive.load() != 0 && !WaitForFirstCaptureAudio()) {
        EndTask();
        return;
    }
    DLFeppingPowerAssertion(true);
    // Only a file fep detects onsets (after its analysis); a capture's notes look for re-attacks.
    DLClearSourceOnsets();
    const bool read = RecordingActive.load() != 0 ? DLOpenWaveFileDataThread() : DLOpenFullWaveFileInConcurrentSections();
    if (!read) {
        FeppingActive.store(0);
        FeppingInProgress = false;
        FeppingProgress.store(kFeppingIdle);
        DLFeppingPowerAssertion(false);
        AnalysisSliceStoreFree();
        EndTask();
        return;
    }
    AnalysisSliceStoreFree();
    if (RecordingActive.load() == 0 && FeppingInputLayerRecording.load() < 0) {
        MutexGuard guard(&WaveFileMutex);
        DLRenderFileRestoreHeader(0);
    } else {
        // This is a worker thread, so the device itself is closed later from the main queue.
        DLFinishRecording();
    }
    AnalysisInputFinished.store(1);
    // DLFinishRecording has set RecordingActive to 0 by now, so after a capture FeppingActive
    // alone decides whether the finishing steps run.
    if (FeppingActive.load() != 0 && RecordingActive.load() == 0) FinishFileFep();
    DLClearSourceOnsets();
    // Kept set until the notes are finished, since DLCheckInputBusy blocks document changes during
    // a file fep by this flag.
    FeppingActive.store(0);
    FeppingInProgress = false;
    DLFeppingPowerAssertion(false);
    FeppingInputLayerRecording.store(-1);
    if (FepTargetLayer != -1) {
        // Reset before LayerFepFinished is raised, so that whoever sees that flag finds no first
        // new note left over.
        FepFirstNewNote = -1;
        LayerFepFinished.store(1);
    }
    EndTask();
}

bool DLOpenWaveFile(const char16_t* path, bool storeUndo, float startTime) {
    // Runs before every check, so also for a file that is then refused.
    RequiredHook(openWaveFileHook, "OpenWaveFileHook")(path, storeUndo, startTime);
    // A fep needs a track to fill; without one nothing can be started.
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return false;
    DLEngineMutexesInit();
    EndMouseTracking();
    *UndoDirtyFlagOf(-1) = 0;
    DLTrackResetLayerRenderState(-1);
    // A null path opens the last wave file again.
    if (path != nullptr) FeppingCopyPath(FeppingLastWavePath, path);
    DLSourceWaveResetFormat();
    FeppingCopyPath(FeppingSourcePath, FeppingLastWavePath);

    DLWaveReader reader = {};
    if (DLWaveReaderOpenRetry(&reader, FeppingSourcePath, 0, 0.0f) != 0) return Refuse(nullptr, "ER_DLwaveunsupported");
    const uint32_t oldCount = AnalysisChannelSlots >= 3 ? 3 : 1;
    AnalysisChannelSlots = DLAnalysedChannelsFor(reader.format->channels, DLSettings.downmixToMono);
    // Frees by the larger of the old and new slot counts: going from 3 to 1 still frees 3, so no
    // buffer of the former layout remains.
    DLSourceWaveFreeBuffers(std::max(oldCount, AnalysisChannelSlots));
    if (reader.format->bitsPerSample == 0) return Refuse(&reader, "ER_DLwaveunsupported");
    std::u16string copy;
    // Anything but 16 bits is read from a converted copy. The reader is reopened on that copy, so
    // the format, duration and tag checks below describe the copy, not the file chosen.
    if (reader.format->bitsPerSample != 16) {
        copy = DLWriteSixteenBitCopy(&reader, FeppingSourcePath);
        DLWaveReaderClose(&reader);
        if (copy.empty()) return Refuse(nullptr, "ER_DLwaveunsupported");
        if (DLWaveReaderOpenRetry(&reader, copy.c_str(), 0, 0.0f) != 0) return Refuse(nullptr, "ER_DLwaveunsupported");
        if (reader.format->bitsPerSample != 16) return Refuse(&reader, "ER_DLwaveunsupported");
    }
    if (!CopySourceFormat(reader)) return Refuse(&reader, "ER_DLwaveunsupported");
    // 441000 samples at 44100 Hz give 10 s; an absent count or a zero rate gives 0.
    FeppingSourceDuration = reader.format->sampleRate > 0 && reader.sampleCount != kWaveFieldAbsent
                                ? static_cast<float>(reader.sampleCount) / static_cast<float>(reader.format->sampleRate)
                                : 0.0f;
    if (reader.format->channels > kMaxSourceChannels) return Refuse(&reader, "ER_DLchannelerror");
    const uint16_t tag = reader.format->formatTag;
    if (tag != kWaveFormatPcm && tag != kWaveFormatExtensible) return Refuse(&reader, "ER_DLformaterror");

    DLTrackSetSourceFormat();
    DLWaveReaderClose(&reader);
    DLTrackPrepareAnalysis(-1, 1, kAnalysisModeDefault);

    RecordingActive.store(0);
    FeppingProgress.store(kFeppingIdle);
    DLFeed = DLFeedPositions{};
    FeppingInputLayerRecording.store(-1);
    FeppingStopRequested.store(0);
    DLResetLoadProgress(0, true);
    FepOptionsTakeFirstNewNote();
    // A track that already has frames gets its render file made plain here; the task restores the
    // header after reading.
    if (track->frameCount > 0) {
        MutexGuard guard(&WaveFileMutex);
        DLRenderFileMakePlain(0);
    }
    if (AnalysisSliceStoreAlloc() == 0) return Refuse(nullptr, "MGS_DLcoreramreq");
    AnalysisStartFrame = DLTimeToFrame(-1, startTime);
    // First and end frame are equal, so the slice store starts out empty.
    SliceStoreFirstFrame = AnalysisStartFrame;
    SliceStoreEndFrame = AnalysisStartFrame;
    const double lastFrameTime = DLFrameToTime(track->frameCount, -1);
    // New audio goes after the frames already there. Adding 0.5001 before the cut rounds to the
    // nearest sample: 2 s at 44100 Hz gives 88200, and 66150.6 gives 66151.
    DLFeed.startSample = static_cast<uint32_t>(lastFrameTime * track->sourceFormat.sampleRate + 0.5001);
    DLFeed.currentSample = DLFeed.startSample;
    FeppingCopyPath(FeppingReadPath, copy.empty() ? FeppingSourcePath : copy.c_str());
    DLFeed.bytePosition = 0;
    // Set before the task exists, since the task tests this flag for its finishing steps and
    // clears it at the end; setting it later could undo that clearing.
    FeppingActive.store(1);
    FeppingInProgress = true;
    FeppingProgress.store(kFeppingRunning);
    DLBeginLoadingDisplay(false, storeUndo);
    if (DLCreateFeppingTask()) return true;
    // No task will run to clear these, so they are put back here and the slice store is freed.
    FeppingActive.store(0);
    FeppingInProgress = false;
    FeppingProgress.store(kFeppingIdle);
    AnalysisSliceStoreFree();
    return false;
}

// Returns the former hook so that a caller can put it back.
OpenWaveFileHook SetOpenWaveFileHook(OpenWaveFileHook hook) {
    OpenWaveFileHook previous = openWaveFileHook;
    openWaveFileHook = hook;
    return previous;
}
