// The main view's event consumers (see view_event_consumers.h). Relies on gui/view_event_services.h,
// storage/open_file_queue.h and the editor's pointer-move handler (editor/pointer_hover.h). Main thread.
#include "app/view_event_consumers.h"

#include "editor/editor_mouse_down.h"
#include "editor/pointer_hover.h"
#include "gui/view_event_services.h"
#include "storage/open_file_queue.h"

namespace {

// A dropped file joins the queue when its kind is one Korvo opens; false once the queue is full.
bool QueueDroppedFile(const char16_t* path) {
    bool queued = false;
    bool full = false;
    return OpenFileByExtension(path, &queued, &full) && !full;
}

int32_t QueuedFileCount() { return static_cast<int32_t>(OpenFileQueue.count); }

}  // namespace

void InstallViewEventConsumers() {
    ViewEventServices services = ViewServices;
    services.OpenFileByExtension = QueueDroppedFile;
    services.OpenFileQueueCount = QueuedFileCount;
    services.ScheduleOpenQueuedFiles = ScheduleOpenQueuedFiles;
    services.EditorOnMouseMove = EditorOnMouseMove;
    services.EditorOnMouseExited = EditorOnMouseExited;
    services.ApplyDeferredSelect = ApplyDeferredSelect;
    SetViewEventServices(services);
}
