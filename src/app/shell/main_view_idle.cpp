// The application's idle work on the main view's ticks (see main_view_idle.h).
#include "app/shell/main_view_idle.h"

#include <chrono>

#include "app/dialogs/video_window.h"
#include "app/fepper/fepper_idle.h"
#include "app/shell/single_instance.h"
#include "audio_io/playback/deferred_track_removal.h"
#include "document/document_changes.h"

namespace {

// Has a meaning only while listening is true; the flag, not this value, tells whether a listener
// is in place.
DocumentChangeListenerId installed = 0;
bool listening = false;

// The change record goes unread, since a tick carries nothing these calls need.
void RunIdleWork(const DocumentChangeRecord&) {
    FepperIdle();
    DLRunDeferredTrackRemoval(false);
    VideoWindowIdle(std::chrono::steady_clock::now());
    TakeHandedOverFiles();
}

}  // namespace

void InstallMainViewIdleWork() {
    // Left in place, the earlier listener would make each tick run the idle work twice.
    if (listening) StopListeningToDocumentChanges(installed);
    installed = ListenToDocumentChanges(DocumentChange::MainViewTick, RunIdleWork);
    listening = true;
}
