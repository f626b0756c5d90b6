// When a press in the main view becomes a drag: the distance and time table at two backing scales, the
// drag starting at the press point with the editor's handler called once, a move from another view
// clearing the press, and the end of tracking clearing the editor's drag action.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "editor/drag/drag_action.h"
#include "editor/editor_mouse_down.h"
#include "fixture_key_state.h"
#include "platform/backing_scale.h"
#include "platform/key_codes.h"
#include "platform/mouse_tracking.h"
#include "support/scoped_hook.h"

namespace {

// Plays a view's part in mouse tracking: a press is recorded with BeginMouseTracking, moves go
// through TrackMouseDrag, and EndMouseTracking or ResetMouseTracking finishes it. The backing
// scales, the tracking record, DragAction and the list of editor presses are global, so the
// fixture puts them back around each test. A hook on the editor's button-down handler copies what
// it is given into that list, which lets the tests check both how often the editor was called and
// with which press.
constexpr WindowHandle kView = 3;

// One call of the editor's button-down handler, as its hook saw it.
struct EditorPress {
    PressRecord record;
    int32_t viewKind;
};
// The hook's lambda captures nothing, so it records here rather than in a fixture member. SetUp
// empties the list, so counts start at 0 in each test.
std::vector<EditorPress> editorPresses;

class MouseDragStartTest : public testing::Test {
protected:
    void SetUp() override {
        // At scale 1 points and pixels are the same number, so the tracking tests can state their
        // distances in points.
        BackingScaleX = 1.0f;
        BackingScaleY = 1.0f;
        ResetMouseTracking();
        editorPresses.clear();
    }
    void TearDown() override {
        BackingScaleX = 1.0f;
        BackingScaleY = 1.0f;
        ResetMouseTracking();
        // SetUp does not touch DragAction, so a value left by a test (9 or 2 below) would reach
        // the next one without this line.
        DragAction = 0;
    }
    FixtureKeyState keys;
    // The record is copied through the pointer, so the checks do not depend on how long the
    // handler's argument lives.
    ScopedHook<EditorMouseDownHook> pressHook{SetEditorMouseDownHook, [](const PressRecord* record, int32_t viewKind) {
        editorPresses.push_back({*record, viewKind});
    }};
};

}  // namespace

TEST_F(MouseDragStartTest, DistanceAndTimeDecide) {
    struct Row {
        const char* name;
        float scale;
        int64_t dx, dy;
        // Hundredths of a second: 25 is 0.25 s.
        uint32_t elapsed100ths;
        bool startsDrag;
    };
    // The rows sit on both sides of each limit. At scale 1 a move of 3 is too short and 4 is
    // enough; with no move, 19 hundredths are too few and 20 are enough. Distances are in pixels,
    // so at scale 2 the 4-point limit becomes 8 and a move of 7 still starts nothing.
    const Row rows[] = {
        {"3 points after 0.1 s", 1.0f, 3, 0, 10, false},
        {"4 points at once", 1.0f, 4, 0, 0, true},
        {"4 points upwards", 1.0f, 0, -4, 0, true},
        {"1 point after 0.25 s", 1.0f, 1, 1, 25, true},
        {"no move after 0.2 s", 1.0f, 0, 0, 20, true},
        {"no move after 0.19 s", 1.0f, 0, 0, 19, false},
        {"scale 2: 4 pixels is inside the box", 2.0f, 4, 4, 0, false},
        {"scale 2: 7 pixels is inside the box", 2.0f, -7, 0, 0, false},
        {"scale 2: 8 pixels starts a drag", 2.0f, 8, 0, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BackingScaleX = row.scale;
        BackingScaleY = row.scale;
        EXPECT_EQ(MoveStartsDrag(row.dx, row.dy, row.elapsed100ths), row.startsDrag) << "wrong drag decision";
    }
    BackingScaleX = 2.0f;
    EXPECT_EQ(ToBackingX(4), 8) << "4 points at scale 2 should be 8 pixels";
    // 3 * 1.5 is 4.5; truncating, or rounding halves to even, would give 4 instead.
    BackingScaleX = 1.5f;
    EXPECT_EQ(ToBackingX(3), 5) << "4.5 pixels should round to 5";
}

TEST_F(MouseDragStartTest, DragStartsAtThePressPointOnce) {
    BeginMouseTracking(kView, 100, 50, kPressKindSingleClick);
    // This also relies on the call coming less than 0.2 s after the press, because time alone can
    // start a drag.
    EXPECT_EQ(TrackMouseDrag(kView, 102, 51, 0), 0) << "a move of 2 points right after the press started a drag";
    EXPECT_EQ(editorPresses.size(), 0u) << "the editor heard of a drag that did not start";

    // Option goes down after the press, so the kind checked below shows that the key counts when
    // the drag starts, not when the button went down.
    keys.Hold({kVirtualKeyOption});
    EXPECT_EQ(TrackMouseDrag(kView, 104, 50, 7), 1) << "a move of 4 points did not start a drag";
    ASSERT_EQ(editorPresses.size(), 1u) << "the editor's handler was not called once";
    EXPECT_EQ(editorPresses.back().viewKind, kMainViewKind) << "the drag start must reach the main view's handler";
    EXPECT_EQ(editorPresses.back().record.x, 100) << "the drag must start at the press point, not the pointer";
    EXPECT_EQ(editorPresses.back().record.negY, -50) << "the press y must be handed over negated";
    EXPECT_EQ(editorPresses.back().record.kind, PressDragStartOption) << "Option held should give the Option drag start";
    EXPECT_EQ(editorPresses.back().record.tag, -1) << "a drag start is a press from the view";

    // The pointer is far outside the limit, so only the drag already under way can explain the 0.
    EXPECT_EQ(TrackMouseDrag(kView, 200, 200, 0), 0) << "a drag in progress was started again";
    EXPECT_EQ(editorPresses.size(), 1u) << "the editor's handler was called again during the drag";

    DragAction = 5;
    EndMouseTracking();
    EXPECT_FALSE(MouseTracking.isPressed) << "the press outlived the button-up";
    EXPECT_FALSE(MouseTracking.isDragging) << "the drag outlived the button-up";
    EXPECT_EQ(DragAction, 0u) << "ending the tracking must clear the editor's drag action";
}

TEST_F(MouseDragStartTest, ButtonStateWithoutOptionIsSixtyFour) {
    BeginMouseTracking(kView, 10, 10, kPressKindSingleClick);
    // 20 points are past the distance limit, so the result does not depend on how quickly the call
    // follows the press.
    ASSERT_EQ(TrackMouseDrag(kView, 30, 10, 0), 1) << "a long move did not start a drag";
    ASSERT_EQ(editorPresses.size(), 1u) << "the editor's handler was not called once";
    EXPECT_EQ(editorPresses.back().record.kind, PressDragStart) << "a plain press should give the plain drag start";
}

TEST_F(MouseDragStartTest, TimePassedStartsADragOnASmallMove) {
    BeginMouseTracking(kView, 10, 10, kPressKindSingleClick);
    // 250 ms is past the 0.2 s limit while the 1-point move stays under 4 points, so only the time
    // can start this drag.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(TrackMouseDrag(kView, 11, 10, 0), 1) << "a 1-point move 0.25 s after the press did not start a drag";
}

TEST_F(MouseDragStartTest, MoveFromAnotherViewClearsThePress) {
    BeginMouseTracking(kView, 10, 10, kPressKindSingleClick);
    DragAction = 9;
    EXPECT_EQ(TrackMouseDrag(4711, 100, 100, 0), 0) << "a move from another view started a drag";
    EXPECT_FALSE(MouseTracking.isPressed) << "a move from another view did not clear the press";
    // The right view and a move of 90 points would start a drag if the press were still recorded.
    EXPECT_EQ(TrackMouseDrag(kView, 100, 100, 0), 0) << "a cleared press still started a drag";
    EXPECT_EQ(DragAction, 9u) << "clearing the press must not touch the editor's drag action";
    EXPECT_EQ(editorPresses.size(), 0u) << "the editor heard of a drag that never started";
}

TEST_F(MouseDragStartTest, ResetForgetsThePressOnly) {
    BeginMouseTracking(kView, 10, 10, kPressKindSingleClick);
    DragAction = 2;
    // Unlike EndMouseTracking, which sets DragAction to 0, a reset drops the press and leaves the
    // 2 in place.
    ResetMouseTracking();
    EXPECT_EQ(TrackMouseDrag(kView, 100, 100, 0), 0) << "a reset press still started a drag";
    EXPECT_EQ(DragAction, 2u) << "a reset must not touch the editor's drag action";
}
