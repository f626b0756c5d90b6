// Whether the editor is busy with a pointer gesture: never without a current Fep; a drag action or a
// press makes it busy, and so does a tracked drag.
#include <gtest/gtest.h>

#include <cstdint>

#include "editor/drag/drag_action.h"
#include "editor/editor_busy.h"
#include "platform/mouse_tracking.h"
#include "storage/fep_list.h"

namespace {

TEST(EditorBusy, FollowsTheDragAndThePressOnlyWithACurrentFep) {
    struct Row {
        const char* name;
        int32_t currentFep;
        uint32_t dragAction;
        bool pressed, dragging, busy;
    };
    const Row rows[] = {
        {"no current Fep, dragging", -1, 12, true, true, false},
        {"idle", 0, 0, false, false, false},
        {"drag action", 0, 12, false, false, true},
        {"pressed", 0, 0, true, false, true},
        {"tracked drag", 0, 0, false, true, true},
    };
    const int32_t savedFep = CurrentFep;
    const MouseTrackingState savedTracking = MouseTracking;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CurrentFep = row.currentFep;
        DragAction = row.dragAction;
        MouseTracking.isPressed = row.pressed;
        MouseTracking.isDragging = row.dragging;
        EXPECT_EQ(EditorIsBusy(), row.busy) << "the Fepper merge would be deferred wrongly";
    }
    CurrentFep = savedFep;
    DragAction = 0;
    MouseTracking = savedTracking;
}

}  // namespace
