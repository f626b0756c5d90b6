// Fepping a rendered WAVE file for the generators (see fep_wave_file.h).
#include "fep_wave_file.h"

#include <chrono>
#include <thread>

#include "app/global_locks.h"
#include "document/harmonics/sine_table.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping_options.h"
#include "audio_io/fepping_task.h"
#include "platform/app_folder_tree.h"
#include "platform/editor_setting_values.h"
#include "platform/folders.h"
#include "platform/main_queue.h"
#include "platform/system_info.h"
#include "platform/system_string.h"
#include "recognition/instrument_types.h"

// Sets the engine's globals once, then makes each fep a blocking call: opening the wave starts a
// task, and the calling thread serves the main queue until that task is gone. The set-up comes
// before the first fep, and the caller chooses DLCurrentTrack before each one.
void PrepareEngineForFileFeps() {
    CreateGlobalLocks();
    InitFolderGlobals();
    CreateAppFolders(0);
    EnsureInstrumentTables();
    SineTableInit();
    PhysicalCPUCount = 3;
    LogicalCPUCount = 3;
    DLMemoryWorkerLimit = kMaxWorkers;
    DLSettings.downmixToMono = false;
    FepAnalysisMode = 8;
    FepRecogniseInstruments = 0;
    FepTargetLayer = -1;
    FepRangeStart = -1.0f;
    FepRangeEnd = -1.0f;
    DLBlockWork = kStandardBlockWork;
}

bool FepWaveIntoCurrentTrack(const std::string& wave) {
    // Cleared before the open, so a stop request left from an earlier fep does not carry into this
    // one.
    FeppingStopRequested.store(0);
    const std::u16string path = Utf8ToWide(wave);
    if (!DLOpenWaveFile(path.c_str(), false, 0.0f)) return false;
    while (FeppingTaskExists.load() != 0) {
        DrainMainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Runs what was queued between the loop's last drain and the task's end.
    DrainMainQueue();
    DLSourceWaveFreeBuffers(3);
    DLSourceWaveResetFormat();
    // True tells only that the task started and has ended.
    return true;
}
