// The main view's event consumers (see view_event_consumers.h). Relies on gui/view_event_services.h,
// storage/open_file_queue.h, the editor's pointer-move handler (editor/pointer_hover.h), the FepScript
// shortcuts (scripting/host/fep_script_runner.h) and the deliveries of script bindings
// (scripting/events/event_delivery.h). Main thread.
#include "app/view_event_consumers.h"

#include "editor/editor_mouse_down.h"
#include "editor/view/pitch_axis_moves.h"
#include "editor/pointer_hover.h"
#include "editor/drag/rubber_band.h"
#include "editor/effects/temporal_effect_edit.h"
#include "gui/menu_bar_tracking.h"
#include "gui/popup_menu_commands.h"
#include "gui/side_panel_pointer.h"
#include "gui/view_event_services.h"
#include "platform/clocks.h"
#include "scripting/events/event_delivery.h"
#include "scripting/host/fep_script_runner.h"
#include "storage/open_file_queue.h"

namespace {

// A dropped file joins the queue when its kind is one Korvo opens; false once the queue is full.
bool QueueDroppedFile(const char16_t* path) {
    bool queued = false;
    bool full = false;
    return OpenFileByExtension(path, &queued, &full) && !full;
}

// The wheel and the pinch zoom and scroll the pitch axis.
void ZoomPitchAxis(int32_t step, int32_t anchor) { PitchZoomStep(step, anchor); }

int32_t QueuedFileCount() { return static_cast<int32_t>(OpenFileQueue.count); }

// A typed character (a letter in either case) with the modifier mask starts or stops the FepScript
// whose shortcut it is; the application's own shortcuts are never a script's.
bool StartFepScriptForShortcut(uint32_t character, uint32_t modifiers, int32_t start, int32_t /*reserved*/) {
    if (character == 0) return false;
    // Upper-cased here: a small p..u would otherwise be read as the key codes of F1..F6.
    if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
    return FepScriptForShortcut(static_cast<int32_t>(character), static_cast<int32_t>(modifiers), start != 0,
                                nullptr) != nullptr;
}

// A button event of the editing view offered to the scripts' bindings (clicks: the click index).
bool DeliverViewButtonEvent(bool press, int32_t button, int32_t clicks, uint32_t modifiers) {
    return DeliverMouseButtonEvent(press, static_cast<uint32_t>(button), static_cast<uint32_t>(clicks), modifiers);
}

// The release after a press the panels may have taken (the press comes through the editor).
bool PanelsRelease(int32_t x, int32_t y, int32_t /*button*/, int32_t /*clicks*/, int32_t release) {
    return PanelsOnMouseButton(x, y, false, false, release != 0);
}

// The release offered to the menu bar: it chooses the hovered item of an open drop-down.
bool MenuBarRelease(int32_t x, int32_t y, int32_t /*button*/, bool release, int32_t viewKind) {
    return MenuBarButtonEvent(x, y, GetTime100ths(), release, viewKind);
}

}  // namespace

void InstallViewEventConsumers() {
    ViewEventServices services = ViewServices;
    services.OpenFileByExtension = QueueDroppedFile;
    services.OpenFileQueueCount = QueuedFileCount;
    services.ScheduleOpenQueuedFiles = ScheduleOpenQueuedFiles;
    services.FepScriptForShortcut = StartFepScriptForShortcut;
    services.DeliverMouseButtonEvent = DeliverViewButtonEvent;
    services.EditorOnMouseMove = EditorOnMouseMove;
    services.RemoveTemporalEffect = [](int32_t index) {
        if (index >= 0) TemporalEffectListRemoveAt(static_cast<uint32_t>(index));
    };
    services.ApplyDeferredSelect = ApplyDeferredSelect;
    services.MenuBarButtonEvent = MenuBarRelease;
    services.DispatchPopupCommand = DispatchPopupCommand;
    services.PanelsOnMouseButton = PanelsRelease;
    services.PanelsScrollWheel = PanelsScrollWheel;
    services.RubberBandMove = RubberBandModifierChanged;
    services.PitchZoomStep = ZoomPitchAxis;
    services.PitchScrollBy = PitchScrollBy;
    SetViewEventServices(services);
}
