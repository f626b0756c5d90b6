// What a Fepper process does (see fepper_job.h). Relies on the queue file, the engine's fepping task
// (audio_io/fepping_task.h) and its state, the project writer (storage/project_save.h), the track table
// and the platform's folders, clocks and processor figures. Main thread of the Fepper process; the fep
// itself runs on the fepping task and its workers.
#include "app/fepper/fepper_job.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "document/tracks/track_commands.h"
#include "document/notes/note_set.h"
#include "document/harmonics/sine_table.h"
#include "document/tracks/track_table.h"
#include "document/harmonics/loudness_tables.h"
#include "engine/fepper/fepper_options.h"
#include "engine/fepper/fepper_queue_file.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/section_plan.h"
#include "engine/fepping_options.h"
#include "audio_io/fepping_task.h"
#include "engine/segmentation/region_ids.h"
#include "platform/editor_setting_values.h"
#include "platform/folders.h"
#include "platform/posix_path.h"
#include "platform/system_info.h"
#include "platform/system_string.h"
#include "platform/task.h"
#include "platform/wide_string.h"
#include "platform/locked_file.h"
#include "platform/main_queue.h"
#include "storage/project_save.h"

namespace {

// How often the main thread looks whether the fep has ended.
constexpr int32_t kWatchPeriodMs = 50;
constexpr uint8_t kTakenState = 0;
constexpr uint8_t kLastProgressState = 99;

// The unfinished queue entry of the job; -1 when it is no longer there.
int32_t FindJobEntry(const FepperJob& job) {
    for (uint32_t i = 0; i < FepperQueueCount; ++i) {
        const FepperQueueEntry& entry = FepperQueueEntries[i];
        if (entry.state >= kFepperJobDone) continue;
        if (WideCompare(entry.fepPath, job.fepPath) != 0 || WideCompare(entry.cutName, job.cutName) != 0) continue;
        if (WideCompare(entry.sourcePath, job.sourcePath) != 0) continue;
        return static_cast<int32_t>(i);
    }
    return -1;
}

// The fep options of a job: its range, mono mix-down, thread budget and instrument kind.
void ApplyJobOptions(const FepperJob& job) {
    FepRangeStart = job.startTime;
    FepRangeEnd = job.endTime;
    DLSettings.downmixToMono = (job.flags & kFepperJobMono) != 0;
    DLSettings.reduceThreads = (job.flags & kFepperJobFewerThreads) != 0;
    FepQueued = (job.flags & kFepperJobShared) != 0;
    const uint16_t mode = FepperInstrumentIdOfKind((job.flags & kFepperJobKindMask) >> kFepperJobKindShift);
    if (mode != 0xFFFF) FepAnalysisMode = mode;
}

// The fep's progress 0..99: the share of the source's blocks handed to the analysis.
uint8_t FepProgress() {
    const float share = DLSectionProgress();
    const int32_t percent = static_cast<int32_t>(share * 100.0f);
    if (percent < 0) return 0;
    return static_cast<uint8_t>(percent > kLastProgressState ? kLastProgressState : percent);
}

// The tables and locks the fepping task relies on, made once before the first job.
void StartEngine() {
    InstalledMemoryMB = GetInstalledMemoryMB();
    ReadProcessorInfo();
    DLEngineMutexesInit();
    DLRegionIdMutexInit();
    SineTableInit();
    DLBuildLoudnessTables();
    NoteSetsInit();
}

}  // namespace

bool FepperTakeJob(FepperJob* job) {
    FILE* file = nullptr;
    if (!FepperQueueLoad(&file)) return false;
    for (uint32_t i = 0; i < FepperQueueCount; ++i) {
        FepperQueueEntry& entry = FepperQueueEntries[i];
        if (entry.state != kFepperJobQueued) continue;
        entry.state = kTakenState;
        *job = FepperJob{};
        WideCopy(job->sourcePath, kFepperPathCapacity, entry.sourcePath);
        WideCopy(job->fepPath, kFepperPathCapacity, entry.fepPath);
        WideCopy(job->cutName, kFepperCutNameCapacity, entry.cutName);
        job->flags = entry.flags;
        job->startTime = entry.startTime;
        job->endTime = entry.endTime;
        return FepperQueueSave(file);
    }
    CloseLockedFile(file);
    return false;
}

FepperJobNews FepperReportJobState(const FepperJob& job, uint8_t state) {
    FILE* file = nullptr;
    if (!FepperQueueLoad(&file)) return FepperJobNews::kGoesOn;
    const int32_t index = FindJobEntry(job);
    if (index < 0) {
        CloseLockedFile(file);
        return FepperJobNews::kGone;
    }
    FepperQueueEntry& entry = FepperQueueEntries[index];
    const bool finishNow = (entry.flags & kFepperJobFinishNow) != 0;
    if (entry.state == state) {
        CloseLockedFile(file);
    } else {
        entry.state = state;
        FepperQueueSave(file);
    }
    return finishNow ? FepperJobNews::kFinishNow : FepperJobNews::kGoesOn;
}

int32_t FepperRunJob(const FepperJob& job) {
    ApplyJobOptions(job);
    if (!DLNewTrack(DLNumTracks, kNewTrackKeepParent)) {
        return FepperReportJobState(job, kFepperJobEnded) == FepperJobNews::kGone ? -1 : kFepperJobEnded;
    }
    const int32_t track = DLCurrentTrack;
    FepperJobNews news = FepperReportJobState(job, kTakenState);
    bool endedEarly = news != FepperJobNews::kGoesOn;
    bool started = false;
    if (!endedEarly) started = DLOpenWaveFile(job.sourcePath, false, 0.0f);
    uint32_t lastReport = GetTickCountLow32();
    while (started && FeppingTaskExists.load() != 0) {
        SleepMs(kWatchPeriodMs);
        // This loop is the Fepper's main thread: what the fep's threads announced reaches its listeners
        // here, as the main view's timer does it in Korvo.
        DrainMainQueue();
        if (TickDifferenceMs(lastReport, GetTickCountLow32()) < static_cast<uint32_t>(kFepperReportPeriodMs)) continue;
        lastReport = GetTickCountLow32();
        if (news == FepperJobNews::kGone) continue;
        news = FepperReportJobState(job, FepProgress());
        if (news != FepperJobNews::kGoesOn) {
            endedEarly = true;
            FeppingStopRequested.store(1);
        }
    }
    DrainMainQueue();
    int32_t final = -1;
    if (news != FepperJobNews::kGone) {
        const bool saved = started && DLSaveProject(job.fepPath, -1, true, false, false, track, false, 0) == 1;
        const uint8_t state = saved && !endedEarly ? kFepperJobDone : kFepperJobEnded;
        final = FepperReportJobState(job, state) == FepperJobNews::kGone ? -1 : state;
    }
    // Every job starts from an empty table, its temporary files gone with its track.
    DLRemoveAllTracks(0, 0);
    DLCurrentTrack = -1;
    return final;
}

std::string FepperUsePrivateFolder() {
    char16_t temporary[kFolderPathCapacity];
    GetTempFolderPath(temporary);
    std::string folder;
    if (!WidePathToPosixString(temporary, &folder)) return std::string();
    folder += "/korvo-fepper-" + std::to_string(getpid());
    std::error_code error;
    std::filesystem::create_directories(folder + "/Quendal Shared/FepWaves", error);
    if (error) return std::string();
    // The shared folder of this process's temporary files; the queue keeps the real one.
    WideCopy(BaseFolderPath, kFolderPathCapacity, Utf8ToWide(folder).c_str());
    return folder;
}

int FepperProcessMain() {
    InitFolderGlobals();
    const std::string folder = FepperUsePrivateFolder();
    if (folder.empty()) return 0;
    StartEngine();
    FepperJob job;
    while (FepperTakeJob(&job)) FepperRunJob(job);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return 0;
}
