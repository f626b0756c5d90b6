// Where the scripts' Tk windows go, as pure functions over made-up frames: the anchors a window is
// announced with, the anchored frame, the free place found beside windows it would cover, the dock
// strip and its rows, and the shift when the main window moves or grows.
#include <gtest/gtest.h>

#include "scripting/events/script_window_placement.h"

namespace {

// An editing area and a main window around it ({top, left, bottom, right}).
constexpr Rect32 kEditArea{100, 0, 700, 900};
constexpr Rect32 kMain{80, 0, 720, 900};

Rect32 Sized(int32_t width, int32_t height) { return {0, 0, height, width}; }

void ExpectFrame(const Rect32& actual, const Rect32& expected, const char* what) {
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
}

}  // namespace

TEST(ScriptWindowPlacement, SidesGiveAnchorsAndFrames) {
    const struct {
        const char* sides;
        uint16_t flags;
        Rect32 anchored;  // of a 200 x 100 window in kEditArea
    } kRows[] = {
        {"", kScriptWindowSides, {216, 350, 316, 550}},  // a third of the way down, centred across
        {"ne", kScriptWindowNorth | kScriptWindowEast, {100, 700, 200, 900}},
        {"SW", kScriptWindowSouth | kScriptWindowWest, {600, 0, 700, 200}},
        {"T", kScriptWindowDocked | kScriptWindowNorth | kScriptWindowWest, {100, 0, 200, 200}},
        {"Tse", kScriptWindowDocked | kScriptWindowNorth | kScriptWindowWest, {100, 0, 200, 200}},
        {"x?", kScriptWindowSides, {216, 350, 316, 550}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.sides);
        const uint16_t flags = ScriptWindowFlagsOfSides(row.sides, false);
        EXPECT_EQ(flags, row.flags) << "the window was anchored to the wrong sides";
        ExpectFrame(AnchoredScriptWindowFrame(flags, Sized(200, 100), kEditArea), row.anchored,
                    "the anchored window is in the wrong place");
    }
    EXPECT_EQ(ScriptWindowFlagsOfSides("n", true), kScriptWindowNorth | kScriptWindowFlagArgument);
}

TEST(ScriptWindowPlacement, ASecondWindowOnTheSameCornerGoesWhereItStraysLeast) {
    const uint16_t nw = ScriptWindowFlagsOfSides("nw", false);
    const struct {
        const char* name;
        int32_t width;
        int32_t height;
        Rect32 placed;
    } kRows[] = {
        {"wide: to the right, 10 points over", 200, 100, {100, 190, 200, 390}},
        {"tall: below, 2 points over", 100, 300, {398, 0, 698, 100}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        const Rect32 first = AnchoredScriptWindowFrame(nw, Sized(row.width, row.height), kEditArea);
        const PlacedScriptWindow others[] = {{static_cast<uint16_t>(nw | kScriptWindowPlaced), first}};
        ExpectFrame(FirstScriptWindowPlacement(nw, Sized(row.width, row.height), kEditArea, kMain, others, 1),
                    row.placed, "the second window covers the first or strays too far");
    }
    // A window anchored to the bottom never pushes one anchored to the top away.
    const PlacedScriptWindow south[] = {{ScriptWindowFlagsOfSides("s", false), {100, 0, 200, 900}}};
    ExpectFrame(FirstScriptWindowPlacement(nw, Sized(200, 100), kEditArea, kMain, south, 1),
                {100, 0, 200, 200}, "a window anchored elsewhere moved the new one");
}

TEST(ScriptWindowPlacement, AFreePlaceIsKeptOnTheMainWindow) {
    const uint16_t east = ScriptWindowFlagsOfSides("e", false);  // right side, centred up and down
    const Rect32 first = AnchoredScriptWindowFrame(east, Sized(600, 100), kEditArea);
    const PlacedScriptWindow others[] = {{east, first}};
    // Left of the first there is no room: the free place (-290, and above the main window) is pulled
    // back onto the main window.
    ExpectFrame(FirstScriptWindowPlacement(east, Sized(600, 100), kEditArea, kMain, others, 1), {80, 0, 180, 600},
                "the window was left off the main window's left edge");
    const Rect32 narrow = AnchoredScriptWindowFrame(east, Sized(300, 100), kEditArea);
    const PlacedScriptWindow narrowOthers[] = {{east, narrow}};
    ExpectFrame(FirstScriptWindowPlacement(east, Sized(300, 100), kEditArea, kMain, narrowOthers, 1),
                {80, 310, 180, 610}, "a window with room was not put left of the first, 10 points over");
}

TEST(ScriptWindowPlacement, DockedWindowsWrapIntoRows) {
    const Rect32 main{0, 0, 800, 1000};
    DockStripLayout layout{0, 0, 0};
    const struct {
        int32_t width;
        XYPoint corner;
        uint32_t areaHeight;
    } kRows[] = {
        {400, {2, 38}, 54},      // the first row starts 2 points in
        {400, {402, 38}, 54},
        {400, {2, 90}, 106},     // no room left: a new row 2 points above the height reached
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.corner.x);
        const Rect32 strip{30, 0, 30 + static_cast<int32_t>(layout.areaHeight), 1000};
        const XYPoint corner = NextDockSlot(&layout, row.width, 50, main, strip, 8);
        EXPECT_EQ(corner.x, row.corner.x) << "the docked window is at the wrong place in its row";
        EXPECT_EQ(corner.y, row.corner.y) << "the docked window is in the wrong row";
        EXPECT_EQ(layout.areaHeight, row.areaHeight) << "the strip's height is wrong";
    }
    DockStripLayout tall{0, 0, 0};
    const Rect32 strip{30, 0, 30, 1000};
    NextDockSlot(&tall, 400, 700, main, strip, 2);
    EXPECT_EQ(tall.areaHeight, 23u) << "a very tall docked window took more than a third of the free height";
}

TEST(ScriptWindowPlacement, WindowsFollowTheEditingArea) {
    const Rect32 moved{kEditArea.top + 20, kEditArea.left + 10, kEditArea.bottom + 20, kEditArea.right + 10};
    const Rect32 taller{kEditArea.top, kEditArea.left, kEditArea.bottom + 50, kEditArea.right};
    const Rect32 strip{30, 0, 80, 900};
    const Rect32 stripMoved{50, 10, 100, 910};
    const struct {
        const char* sides;
        Rect32 editArea;
        XYPoint shift;
    } kRows[] = {
        {"sw", moved, {10, 20}},
        {"sw", taller, {0, 50}},
        {"nw", taller, {0, 0}},
        {"", taller, {0, 25}},      // centred: half the growth
        {"e", taller, {0, 0}},      // right only: with the top
        {"T", moved, {10, 20}},     // docked: with the strip
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.sides);
        const XYPoint shift = ScriptWindowShift(ScriptWindowFlagsOfSides(row.sides, false), kEditArea, row.editArea,
                                                strip, stripMoved);
        EXPECT_EQ(shift.x, row.shift.x) << "the window moved sideways wrongly with the main window";
        EXPECT_EQ(shift.y, row.shift.y) << "the window moved up or down wrongly with the main window";
    }
}
