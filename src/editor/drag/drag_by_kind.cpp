// Starting a drag of one of the GUI's kinds (see drag_by_kind.h). Main thread.
#include "editor/drag/drag_by_kind.h"

#include "editor/view/view_geometry.h"
#include "editor/drag/drag_action.h"
#include "editor/drag/drag_callbacks.h"
#include "document/notes/note_set.h"
#include "editor/drag/note_drag_snapshots.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "platform/main_window_slots.h"
#include "platform/rectangles.h"
#include "platform/window_calls.h"
#include "platform/window_changes.h"

namespace {

// What a drag kind records of the pointer when it starts.
enum class Origin { kRedraw, kX, kWindowXY, kXY, kScrollY };

// One row of the lookup from a caller's kind to the DragAction value that the move and end
// callbacks branch on.
struct DragKind {
    uint32_t kind;
    uint32_t action;
    Origin origin;
};

// Kinds must stay unique: the search below runs to the end without a break, so a later duplicate
// would win.
constexpr DragKind kDragKinds[] = {
    {0, 10, Origin::kRedraw}, {1, 11, Origin::kRedraw}, {2, 12, Origin::kX},   {4, 14, Origin::kWindowXY},
    {5, 15, Origin::kX},      {10, 20, Origin::kXY},    {15, 31, Origin::kScrollY}, {16, 32, Origin::kX},
};

}  // namespace

void BeginEditorDragByKind(uint32_t kind) {
    const DragKind* found = nullptr;
    for (const DragKind& row : kDragKinds) {
        if (row.kind == kind) found = &row;
    }
    // Leaving before any write keeps a running drag's action and handlers intact.
    if (found == nullptr) return;
    // Left set from an earlier drag, this would make EndDragAction skip Commit.
    DragCancelled = false;
    DragAction = found->action;
    SetDragHandlers(EditorDragMove, EndDragAction);
    XYPoint pointer = {};
    GetMouse(&pointer);
    switch (found->origin) {
    case Origin::kRedraw:
        UpdateWindow(MainWindowSlots[kMainWindowSlot]);
        break;
    case Origin::kX:
        DragOriginX = pointer.x;
        break;
    case Origin::kWindowXY: {
        Rect32 frame = {};
        GetWindowRect(MainWindowSlots[kMainWindowSlot], &frame);
        DragOriginX = pointer.x + frame.left;
        // The vertical offset is subtracted from the frame's top: top 800 and pointer y 30 record
        // 770.
        DragOriginY = frame.top - pointer.y;
        break;
    }
    case Origin::kXY:
        DragOriginX = pointer.x;
        DragOriginY = pointer.y;
        break;
    case Origin::kScrollY:
        // PitchThumbStep measures its first travel from here, then moves this origin on at every
        // step.
        DragOriginY = pointer.y;
        DragScrollOrigin = -pointer.y;
        break;
    }
}

bool BeginNoteDragAt(int32_t x, int32_t y) {
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr || selection->count == 0) return false;
    if (!BeginNoteDrag(false, true, false, false, true, false, false)) return false;
    // The anchor includes the scroll because EditorDragMove adds the current scroll before
    // subtracting it, so scrolling under a still pointer also moves the notes. With x 50 and
    // scroll 200.7 the anchor is 250; after scrolling to 232.7, dx is 50 + 232 - 250 = 32.
    DragAnchorX = x + static_cast<int32_t>(ViewScrollX);
    DragAnchorY = y + ViewScrollY;
    DragCancelled = false;
    DragAction = kDragMoveNotes;
    SetDragHandlers(EditorDragMove, EndDragAction);
    return true;
}
