// The editing view's button-down handler and the press record it takes. The main view calls it for every
// press of a mouse button (gui/main_opengl_view.h); mouse tracking calls it again with a drag-start kind
// when a press has just become a drag at the press point (platform/mouse_tracking.h). Main thread.
#pragma once

#include <cstdint>

// A press handed to the editor.
struct PressRecord {
    int32_t x;      // points from the view's left edge
    int32_t negY;   // points from the view's top edge, negated
    uint32_t kind;  // the press kind below
    int32_t tag;    // -1 for a press from the view
};

// Press kinds. A kind with bit 1 set is a context press: the secondary button (0xFFFF) or the primary
// button with Control held (2).
constexpr uint32_t PressButtonDown = 1024;
constexpr uint32_t PressDoubleClick = 4;
constexpr uint32_t PressOptionDoubleClick = 1;
constexpr uint32_t PressSecondaryButton = 0xFFFF;
constexpr uint32_t PressControlClick = 2;
constexpr uint32_t PressDragStart = 64;
constexpr uint32_t PressDragStartOption = 16;

// The view kind of the main window's editing view; 0-2 are the menu windows.
constexpr int32_t kMainViewKind = 3;

// Handles a press (or a drag start) in the view of viewKind, inside the view's command bracket: refreshes
// the hover at the press point, offers the press to the FepScript bindings, then changes the selection by
// the edit mode and the modifier keys (context press, press by target, double and triple clicks), or on a
// drag start chooses DragAction and installs the drag callbacks. Takes the edit lock after the border
// areas and releases it on every path.
void EditorOnMouseDown(const PressRecord* record, int32_t viewKind);

// The release's deferred selection: the hovered note becomes the only selection. Takes the edit lock.
void ApplyDeferredSelect();

// Called by EditorOnMouseDown with its arguments before it acts: a watcher of the presses that reach the
// editor. The program has none; its composition root installs one that ignores them.
using EditorMouseDownHook = void (*)(const PressRecord* record, int32_t viewKind);

// Installs the hook EditorOnMouseDown calls and returns the one it replaces; a press stops the program
// when none is installed. Main thread.
EditorMouseDownHook SetEditorMouseDownHook(EditorMouseDownHook hook);
