// The application's start-up and shut-down around the Tk main loop: main's order before and after the
// loop, the application delegate's launch handler (run as the first event inside the loop), the two
// start-up phases, the offline-update reminder, files handed over before launching finishes, and the
// decisions of the phases (free space, cores, the reminder's due date) as plain functions. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the free space of the shared folder's volume allows.
enum class FreeSpaceVerdict { Enough, Warn, Quit };

// Below 1 MiB start-up ends ("ER_discspqu"); below 4 MiB it warns ("ER_discspcr") and goes on.
FreeSpaceVerdict FreeSpaceVerdictFor(int64_t freeBytes);

// The note shown once about the processor cores: for 0 or 1 cores the minimum-cores note, for 2 or 3
// the slower-fepping note, else none (empty).
std::u16string LowCoreNote(int32_t physicalCores);

// Whether the offline-update reminder is shown now, given the recorded time (the first run records
// now): only when it differs from now and 90 days (7,776,000 s) have passed.
bool OfflineReminderDue(int64_t recordedSeconds, int64_t nowSeconds);

class QDVideoWindowController;

// The application delegate: a plain object whose state the launch handler sets. isRunning is set when
// launching has finished.
struct QDAppDelegate {
    bool isRunning;
    // The video window's controller, made and deleted by app/dialogs/video_window.h's entry points;
    // null while no video window exists.
    QDVideoWindowController* videoWindowController = nullptr;
};
extern QDAppDelegate AppDelegate;

// The first start-up phase: processor figures, memory check, crash marker, settings, the free-disk
// check (may end the process), the low-core note, the second phase, the separation accelerator probe.
// Returns 0.
int32_t StartupPhase1();
// The second start-up phase: Ctrl+Shift held discards the stored data; the engine start-up (the
// instrument list) and the status file; the Fepper queue reset and resumed; the offline-update reminder.
void StartupPhase2();
// Shows "MGS_QDOfflineUpdateInfo" at most once in 90 days; the first run only records the time.
void OfflineUpdateReminder();

// Files the desktop handed over (the command line, or a second korvo): each file of a kind the
// application opens joins the open-file queue (storage/open_file_queue.h) in order; the queue is worked
// off at once when launching has finished, else when it finishes. Called inside a native command.
void OpenFilesRequest(const std::vector<std::u16string>& paths);

// The delegate's launch handler, run as the first event of the Tk loop: a native command that makes
// the main window, runs the first phase and marks launching finished.
void ApplicationDidFinishLaunching();

// main's steps before the run loop (folders, TCL_LIBRARY, the interpreter and Tk, the memory figure),
// the run loop itself, and the orderly shut-down after it. Returns main's exit code (0).
int32_t RunApplication(const std::vector<std::u16string>& handedOverFiles);
