// The consumers of the main view's events that are not built yet: the main menu's key equivalents, the
// menu bar, the popup menu, the side panels, the FepScript button and shortcut bindings, the editor's
// pointer-move and rubber-band handlers, the pitch axis moves, temporal effects and the open-file queue.
// Each is reached through one table that the program's composition root fills
// (app/view_event_consumers.cpp); an event that reaches an empty member stops the program. The pointer's
// cursor, the scripts' motion delivery and the editor's exit handler are called directly. Main thread.
#pragma once

#include <cstdint>

#include "gui/toolkit/view_event.h"

// The consumers are installed by app/view_event_consumers.cpp. The main menu's key equivalents are not
// among them: the main window's key filter (app/shell/main_menu.cpp) offers every key-down to the menu
// before it reaches the view, so a key the view gets is one the menu left.
struct ViewEventServices {
    // A FepScript with this shortcut is started or stopped; true when one was.
    bool (*FepScriptForShortcut)(uint32_t character, uint32_t modifiers, int32_t start, int32_t reserved);
    // The release offered to the menu bar, the popup menu and the side panels; true when used.
    bool (*MenuBarButtonEvent)(int32_t x, int32_t y, int32_t button, bool release, int32_t viewKind);
    bool (*DispatchPopupCommand)(int32_t x, int32_t y, int32_t release, int32_t viewKind);
    bool (*PanelsOnMouseButton)(int32_t x, int32_t y, int32_t button, int32_t clicks, int32_t release);
    // A wheel amount for the side panels; true when a panel scrolled.
    bool (*PanelsScrollWheel)(int32_t amount, int32_t flag);
    // The FepScript bindings of the pointer; true when a binding took the button event.
    bool (*DeliverMouseButtonEvent)(bool press, int32_t button, int32_t clicks, uint32_t modifiers);
    // The editor's pointer-move pass and rubber-band move.
    void (*EditorOnMouseMove)(int32_t window, int32_t x, int32_t y, int32_t reserved, int32_t viewKind,
                              int32_t flags);
    void (*RubberBandMove)();
    // Makes the pressed note or group the only selection.
    void (*ApplyDeferredSelect)();
    // Removes a temporal-effect entry.
    void (*RemoveTemporalEffect)(int32_t index);
    // The pitch axis: one zoom step about the anchor pitch (-1 the pointer's), a scroll in pixels.
    void (*PitchZoomStep)(int32_t step, int32_t anchor);
    void (*PitchScrollBy)(int32_t pixels);
    // Queues a dropped file for opening; false when the open-file queue is full.
    bool (*OpenFileByExtension)(const char16_t* path);
    // Entries in the open-file queue, and running it (0: at once).
    int32_t (*OpenFileQueueCount)();
    void (*ScheduleOpenQueuedFiles)(int32_t delay);
};

// The installed consumers.
extern ViewEventServices ViewServices;
// Installs the consumers and returns the ones they replace.
ViewEventServices SetViewEventServices(ViewEventServices services);
