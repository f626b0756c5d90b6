// Starting a drag by its kind: each listed kind sets its drag action and records the pointer where it
// needs it; the kinds without a drag leave the action alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor/view/view_geometry.h"
#include "editor/drag/drag_action.h"
#include "editor/drag/drag_by_kind.h"
#include "platform/rectangles.h"
#include "platform/window_calls.h"
#include "platform/window_changes.h"

namespace {

TEST(DragByKind, SetsTheActionAndRecordsTheOrigin) {
    struct Row {
        uint32_t kind;
        uint32_t action;
        int32_t originX, originY, scrollOrigin;
    };
    // The pointer stands at (30, 40) in a main window whose frame starts at left 100, top 200.
    const Row rows[] = {
        {0, 10, -1, -1, -1},   {1, 11, -1, -1, -1},   {2, 12, 30, -1, -1}, {4, 14, 130, 160, -1},
        {5, 15, 30, -1, -1},   {10, 20, 30, 40, -1},  {15, 31, -1, 40, -40}, {16, 32, 30, -1, -1},
        {3, 7, -1, -1, -1},    {6, 7, -1, -1, -1},    {14, 7, -1, -1, -1},  {17, 7, -1, -1, -1},
    };
    const Rect32 savedFrame = StoredWindowFrame;
    StoredWindowFrame = Rect32{};
    StoredWindowFrame.left = 100;
    StoredWindowFrame.top = 200;
    SetMousePosition(Point{40, 30});
    for (const Row& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        DragAction = 7;
        DragOriginX = DragOriginY = DragScrollOrigin = -1;
        DragCancelled = true;
        BeginEditorDragByKind(row.kind);
        EXPECT_EQ(DragAction, row.action) << "the drag action is wrong for this kind";
        EXPECT_EQ(DragOriginX, row.originX) << "the horizontal origin is wrong";
        EXPECT_EQ(DragOriginY, row.originY) << "the vertical origin is wrong";
        EXPECT_EQ(DragScrollOrigin, row.scrollOrigin) << "the scroll origin is wrong";
        EXPECT_EQ(DragCancelled, row.action == 7) << "a new drag kept the skipped commit";
    }
    StoredWindowFrame = savedFrame;
    DragAction = 0;
    DragCancelled = false;
}

TEST(DragByKind, TheDragRunsWithTheEditorsCallbacks) {
    BeginEditorDragByKind(2);
    EXPECT_EQ(DragAction, 12u);
    ViewDragEnded();
    EXPECT_EQ(DragAction, 0u) << "the release should end a scroll-thumb drag through EndDragAction";
    SetDragHandlers(nullptr, nullptr);
}

}  // namespace
