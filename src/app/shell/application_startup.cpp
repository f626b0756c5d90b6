// Start-up and shut-down around the run loop (see application_startup.h). Sections: the phase
// decisions; the phases and the reminder; files handed over; the launch handler; main's order before
// and after the loop. Relies on the scripting host for the interpreter, Tk and the brackets, on
// app/shell/engine_startup.h, the settings tables, and platform files, folders and keys. Takes
// DocumentsMutex to raise ShuttingDown. Main thread.
#include "app/shell/application_startup.h"

#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/editor_settings.h"
#include "app/session_status_services.h"
#include "app/general_settings.h"
#include "app/shell/document_reset.h"
#include "app/shell/engine_startup.h"
#include "app/shell/main_window_controller.h"
#include "app/shell/single_instance.h"
#include "platform/startup_flags.h"
#include "app/shell/termination_signal.h"
#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/playback/playback_transport.h"
#include "audio_io/playback/transport.h"
#include "app/fepper/fepper_gpu_probe.h"
#include "app/fepper/fepper_helpers.h"
#include "engine/fepper/fepper_options.h"
#include "gui/gui_gl_startup.h"
#include "gui/gui_panels.h"
#include "gui/hover_help.h"
#include "app/shell/interface_startup_check.h"
#include "gui/main_opengl_view.h"
#include "engine/fepping/analysis_workers.h"
#include "platform/app_folder_tree.h"
#include "platform/editor_setting_values.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "platform/message_by_key.h"
#include "platform/mouse_tracking.h"
#include "platform/mutex.h"
#include "storage/open_file_queue.h"
#include "platform/settings_store.h"
#include "platform/system_info.h"
#include "platform/system_string.h"
#include "platform/task.h"
#include "platform/termination_request.h"
#include "platform/timers.h"
#include "scripting/editor/script_editor_window.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/events/script_windows.h"
#include "sounds/builtin_palette.h"
#include "storage/fep_list_locks.h"
#include "storage/session_status.h"

QDAppDelegate AppDelegate = {false};

namespace {

constexpr int64_t kQuitBelowBytes = 1048576;     // 1 MiB
constexpr int64_t kWarnBelowBytes = 4194304;     // 4 MiB
constexpr int64_t kReminderPeriodSeconds = 7776000;  // 90 days
constexpr uint32_t kPathUnits = 1024;
constexpr int64_t kShutDownSettleMs = 1000;

}  // namespace

// ---- The phase decisions ----

FreeSpaceVerdict FreeSpaceVerdictFor(int64_t freeBytes) {
    if (freeBytes < kQuitBelowBytes) return FreeSpaceVerdict::Quit;
    if (freeBytes < kWarnBelowBytes) return FreeSpaceVerdict::Warn;
    return FreeSpaceVerdict::Enough;
}

std::u16string LowCoreNote(int32_t physicalCores) {
    if (physicalCores <= 1) {
        return u"Please Note: This computer has less than 2 cores, the minimum number required for reliable "
               u"operation.\n\n4 or more cores are recommended for the best performance and Fepping speed.";
    }
    if (physicalCores <= 3) {
        return u"Please Note: While Korvo should run smoothly, this computer has less than 4 cores, so could "
               u"take longer to Fep tracks.";
    }
    return u"";
}

bool OfflineReminderDue(int64_t recordedSeconds, int64_t nowSeconds) {
    return recordedSeconds != nowSeconds && recordedSeconds + kReminderPeriodSeconds < nowSeconds;
}

// ---- The phases ----

int32_t StartupPhase1() {
    ReadProcessorInfo();
    InstalledMemoryMB = GetInstalledMemoryMB();
    DLAnalysisCheckMemory(true, false);
    CrashCheckBegin();
    LoadGeneralSettings();
    LoadDLGeneralSettings();
    CreateMouseStateMutex();
    LoadGlobalSettings();
    LoadDLGlobalSettings();
    char16_t shared[kPathUnits];
    GetSharedFolderPath(shared, nullptr);
    const uint64_t freeBytes = GetFreeDiskSpace(shared);
    const int64_t signedFree = freeBytes > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(freeBytes);
    switch (FreeSpaceVerdictFor(signedFree)) {
        case FreeSpaceVerdict::Quit:
            // The process ends here: no shut-down runs and "crash_check.log" stays.
            ShowMessageByKey(0, "ER_discspqu");
            std::fflush(nullptr);
            std::_Exit(0);
        case FreeSpaceVerdict::Warn:
            ShowMessageByKey(0, "ER_discspcr");
            break;
        case FreeSpaceVerdict::Enough:
            break;
    }
    if (DLSettings.showLowCoresWarning) {
        // Written back with the settings at shut-down, so a clean exit shows the note only once.
        DLSettings.showLowCoresWarning = false;
        const std::u16string note = LowCoreNote(PhysicalCPUCount);
        if (!note.empty()) ShowMessage(0, note.c_str(), 0);
    }
    StartupPhase2();
    FepperProbeGpu();
    return 0;
}

void StartupPhase2() {
    if (IsKeyDown(kVirtualKeyControl, false) != 0 && IsKeyDown(kVirtualKeyShift, false) != 0) {
        ResetStoredDataOnStart = 1;
    }
    EngineStartup();
    if (QDOpenGLView::MainView() != nullptr) InterfaceStartupCheck();
    DLAddDefaultEffects();  // a failure leaves a shorter palette and is not reported
    CreatePanels();
    LoadInteractiveHelp();
    // The status file is read once the panels exist, so their stored placement has panels to go to.
    // Reading it also opens the FepList, starts the FepScripts that were running and builds the Sound
    // Palette.
    InstallSessionStatusServices();
    LoadSessionStatus(true);
    FepperQueueReset();
    FepperResumeQueue();
    OfflineUpdateReminder();
}

void OfflineUpdateReminder() {
    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1)) return;
    const int64_t nowSeconds = static_cast<int64_t>(now);
    uint8_t stored[8] = {};
    uint8_t nowBytes[8];
    for (int index = 0; index < 8; ++index) nowBytes[index] = static_cast<uint8_t>(nowSeconds >> (8 * index));
    int32_t size = sizeof(stored);
    ReadSettingBytes(nullptr, u"OfflineUpdateReminder", stored, &size, nowBytes, sizeof(nowBytes),
                     kSettingCurrentUser);
    int64_t recorded = 0;
    for (int index = 0; index < 8; ++index) recorded |= static_cast<int64_t>(stored[index]) << (8 * index);
    if (recorded != nowSeconds) {
        if (!OfflineReminderDue(recorded, nowSeconds)) return;
        ShowMessageByKey(0, "MGS_QDOfflineUpdateInfo");
    }
    WriteSettingBytes(nullptr, u"OfflineUpdateReminder", nowBytes, sizeof(nowBytes), kSettingCurrentUser);
}

// ---- Files handed over ----

void OpenFilesRequest(const std::vector<std::u16string>& paths) {
    for (const std::u16string& path : paths) {
        if (!OpenFileByExtension(path.c_str(), nullptr, nullptr)) break;
    }
    if (LaunchFinished != 0 && OpenFileQueue.count > 0) ScheduleOpenQueuedFiles(0);
}

// ---- The launch handler ----

void ApplicationDidFinishLaunching() {
    BeginAppCommand(false, false);
    if (!CreateMainWindowController()) {
        ShowMessage(0, u"Korvo could not open its main window.", 0);
    }
    StartupPhase1();
    AppDelegate.isRunning = true;
    LaunchFinished = 1;
    if (OpenFileQueue.count > 0) ScheduleOpenQueuedFiles(0);
    EndAppCommand();
}

// ---- main's order ----

namespace {

// The run loop when Tk could not start: the platform timers, the view's tick among them, until the
// main window is closed.
void RunLoopWithoutTk() {
    EndAppCommand();
    ApplicationDidFinishLaunching();
    while (!ApplicationQuitRequested() && !TerminationRequested()) {
        RunDueTimers();
        const int64_t waitMs = MsUntilNextTimer();
        SleepMs(waitMs < 0 || waitMs > 10 ? 10 : waitMs);
    }
    BeginAppCommand(true, false);
}

// The launch handler as the first event inside the Tk loop.
void LaunchWhenIdle(ClientData /*data*/) { ApplicationDidFinishLaunching(); }

void ShutDown() {
    // The run loop returned with a native command open (TkMainLoop's BeginAppCommand).
    CrashCheckEnd();
    WaitForMutex(&DocumentsMutex, kWaitForever);
    ShuttingDown = 1;
    ReleaseMutex(&DocumentsMutex);
    SetScriptWindowsVisible(false, true);
    CloseFepScriptEditor();
    DLWriteDeviceConfigs();
    DLStopPlayback(false, false);
    DLDisposePlayback();
    ResetDocument(false, false, true, -1);
    FreeMenuWindows();
    FreeMainWindowController();
    FreePanels();
    SaveGlobalSettings();
    SaveGeneralSettings();
    SaveDLGlobalSettings();
    SaveDLGeneralSettings();
    EngineShutdown();
    // Worker tasks and the audio threads notice the stopped state before the interpreter goes.
    SleepMs(kShutDownSettleMs);
    EndAppCommand();
    PythonStop();
}

}  // namespace

int32_t RunApplication(const std::vector<std::u16string>& handedOverFiles) {
    InitFolderGlobals();
    char16_t tcl[kPathUnits];
    GetResourcePath(tcl, u"tcl8.6");
    const std::string tclLibrary = WideToUtf8(tcl);
    std::error_code error;
    if (std::filesystem::is_directory(tclLibrary, error)) setenv("TCL_LIBRARY", tclLibrary.c_str(), 1);
    PythonStart();
    TkCreateRoot();
    InstalledMemoryMB = GetInstalledMemoryMB();
    CreateAppFolders(0);
    if (!handedOverFiles.empty()) OpenFilesRequest(handedOverFiles);
    ListenForHandOver();
    InstallTerminationSignal();
    if (TkRoot != nullptr) {
        Tcl_DoWhenIdle(LaunchWhenIdle, nullptr);
        TkMainLoop();
    } else {
        RunLoopWithoutTk();
    }
    StopListeningForHandOver();
    RemoveTerminationSignal();
    ShutDown();
    return 0;
}
