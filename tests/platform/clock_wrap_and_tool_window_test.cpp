// The 31-bit clocks at their wrap, as functions of raw microseconds; and the tool-window placement:
// the corner table of PlaceToolWindow, the skip count after a resize and the clamps of
// ApplyToolWindowPlacement (no window needed: handle 0 is not moved).
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/clocks.h"
#include "platform/tool_windows.h"
#include "platform/window_calls.h"

// Checks clock arithmetic and tool-window placement, mostly with fixed inputs. The clock tests
// pass raw microseconds and tick pairs, so the wrap can be tested without waiting for it; only a
// few bounds use the live clocks. The placement tests share global state: the fixture sets the
// view bounds and clears the skip count, and each test supplies a window frame or a placement.
// PlaceToolWindow turns a frame into a corner and offsets, and ApplyToolWindowPlacement clamps
// such offsets to the view.
TEST(ClockWrap, BothClocksKeepThirtyOneBits) {
    struct Row {
        const char* name;
        uint64_t microseconds;
        uint32_t ticks;
        uint32_t hundredths;
    };
    // 2^31 ms is about 24.9 days. Hundredths wrap ten times later, so they must come from the
    // microseconds and not from the wrapped tick: at the tick wrap the tick is 0 but the
    // hundredths are 214748364. The shift is done in 64 bits because 2^31 doesn't fit in an int.
    const uint64_t wrapMs = uint64_t{1} << 31;
    const Row rows[] = {
        {"start", 0, 0, 0},
        {"one second", 1000000, 1000, 100},
        {"last millisecond before the wrap", (wrapMs - 1) * 1000 + 999, 0x7FFFFFFF, 214748364},
        {"tick count wraps at 2^31 ms", wrapMs * 1000, 0, 214748364},
        {"just past the tick wrap", wrapMs * 1000 + 5000, 5, 214748365},
        {"hundredths wrap at 2^31", wrapMs * 10000, 0, 0},
        {"hundredths just past their wrap", wrapMs * 10000 + 30000, 30, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TickCountFromMicroseconds(row.microseconds), row.ticks) << "wrong millisecond tick";
        EXPECT_EQ(Time100thsFromMicroseconds(row.microseconds), row.hundredths) << "wrong hundredths";
    }
    EXPECT_LE(GetTickCount(), 0x7FFFFFFFu) << "the live tick count has more than 31 bits";
    EXPECT_LE(GetTime100ths(), 0x7FFFFFFFu) << "the live hundredths count has more than 31 bits";
    // Relies on the machine's clock being set later than this count of seconds.
    EXPECT_GT(GetUnixTime(), 1600000000) << "Unix time is not counted from 1970";
}

// The distance is taken modulo 2^31, and a forward step of 2^30 or more counts as backward. From
// 0x7FFFFFF0 to 5 there are 16 ticks up to the wrap and 5 after it, so 21. Results run from -2^30
// to 2^30 - 1, so longer intervals can't be told apart.
TEST(ClockWrap, DistancesBetweenTicksSurviveTheWrap) {
    struct Row {
        const char* name;
        uint32_t since;
        uint32_t now;
        int32_t distance;
    };
    const Row rows[] = {
        {"later", 1000, 1033, 33},
        {"earlier", 1033, 1000, -33},
        {"the same", 5, 5, 0},
        {"across the wrap", 0x7FFFFFF0, 5, 21},
        {"back across the wrap", 5, 0x7FFFFFF0, -21},
        {"just under half the clock later", 0, 0x3FFFFFFF, 0x3FFFFFFF},
        {"half the clock round is taken as earlier", 0, 0x40000000, -0x40000000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClockTicksSince(row.since, row.now), row.distance) << "wrong distance on the 31-bit clock";
    }
}

// Placement works on globals, so they are set before each test and reset afterwards; a leftover
// skip count would make a later PlaceToolWindow do nothing.
class ToolWindowPlacementTest : public testing::Test {
protected:
    void SetUp() override {
        PlacementSkipCount = 0;
        // The order is top, left, bottom, right, so the height comes before the width.
        StoredViewBounds = {0, 0, 600, 800};  // the main view: 800 x 600
    }
    void TearDown() override {
        PlacementSkipCount = 0;
        StoredViewBounds = {0, 0, 0, 0};
        StoredWindowFrame = {0, 0, 0, 0};
    }
};

// In the corner number, 1 stands for right and 2 for lower, and they add up. Left and upper
// corners measure from the view's origin, right and lower ones from its far edges, which makes
// those offsets negative: the lower right row gives 700 - 800 + 6 = -94. A centre exactly on the
// view's counts as right or lower.
TEST_F(ToolWindowPlacementTest, CornerFromTheCentresAndOffsetsFromTheFrame) {
    struct Row {
        const char* name;
        Rect32 frame;  // top, left, bottom, right of the frame GetWindowRect reports
        uint8_t corner;
        int32_t xOffset;
        int32_t yOffset;
    };
    // The view's centre is (400, 300).
    const Row rows[] = {
        {"upper left", {100, 50, 200, 250}, 0, 50, 100 - 16},
        {"upper right", {100, 500, 200, 700}, 1, 700 - 800 + 6, 100 - 16},
        {"lower left", {400, 50, 500, 250}, 2, 50, 500 + 6 - 600},
        {"lower right", {400, 500, 500, 700}, 3, 700 - 800 + 6, 500 + 6 - 600},
        {"centre exactly on the view's counts as lower", {250, 50, 350, 250}, 2, 50, 350 + 6 - 600},
        {"horizontal centre on the view's is not left", {100, 300, 200, 500}, 1, 500 - 800 + 6, 100 - 16},
        {"centre just above the view's is not lower", {249, 50, 350, 250}, 0, 50, 249 - 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StoredWindowFrame = row.frame;
        ToolWindowPlacement placement = {0, 0, 0, 200, 100, 0};
        PlaceToolWindow(&placement);
        EXPECT_EQ(placement.anchorCorner, row.corner) << "wrong anchor corner";
        EXPECT_EQ(placement.xOffset, row.xOffset) << "wrong x-offset";
        EXPECT_EQ(placement.yOffset, row.yOffset) << "wrong y-offset";
    }
}

TEST_F(ToolWindowPlacementTest, SkipCountIgnoresTheNextTwoRequests) {
    StoredWindowFrame = {100, 50, 200, 250};
    // Starts at corner 3 while the frame above calls for corner 0, so a request that is not
    // ignored shows at once.
    ToolWindowPlacement placement = {0, 0, 0, 200, 100, 3};
    SetToolWindowSize(&placement, 220, 120);
    EXPECT_EQ(placement.width, 220u) << "the new width was not stored";
    EXPECT_EQ(placement.height, 120u) << "the new height was not stored";
    EXPECT_EQ(PlacementSkipCount, 2) << "resizing must make the next two placement requests be ignored";
    // Copied after the resize, so that only changes made by the placement requests are compared.
    const ToolWindowPlacement applied = placement;
    PlaceToolWindow(&placement);
    PlaceToolWindow(&placement);
    EXPECT_EQ(placement.anchorCorner, applied.anchorCorner) << "a placement request right after a resize counted";
    EXPECT_EQ(PlacementSkipCount, 0) << "the skip count did not run down";
    PlaceToolWindow(&placement);
    EXPECT_EQ(placement.anchorCorner, 0) << "the third placement request after a resize was ignored";
}

TEST_F(ToolWindowPlacementTest, ApplyKeepsTheWindowInsideTheView) {
    struct Row {
        const char* name;
        uint8_t corner;
        int32_t xOffset, yOffset;
        int32_t xAfter, yAfter;
    };
    // A 200 x 100 window in the 800 x 600 view.
    const Row rows[] = {
        {"top-left: negative x raised to 0, y raised to the 72-point margin", 0, -30, 10, 0, 72},
        {"top-left: too far right comes back inside", 0, 700, 100, 800 - 200 - 1, 100},
        {"top-left: too low comes back inside", 0, 10, 550, 10, 600 - 100 - 1},
        {"top-right: positive x lowered to -1", 1, 40, 100, -1, 100},
        {"top-right: too far left raised", 1, -900, 100, 200 - 800 + 6, 100},
        {"bottom-left: positive y lowered to -1", 2, 10, 30, 10, -1},
        {"bottom-right: above the margin pushed down", 3, -10, -500, -10, 100 + 72 - 600 + 6},
        {"bottom-right: in range stays", 3, -10, -50, -10, -50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ToolWindowPlacement placement = {0, row.xOffset, row.yOffset, 200, 100, row.corner};
        // Corrects the offsets in the struct itself, so the caller's placement changes.
        ApplyToolWindowPlacement(&placement);
        EXPECT_EQ(placement.xOffset, row.xAfter) << "wrong corrected x-offset";
        EXPECT_EQ(placement.yOffset, row.yAfter) << "wrong corrected y-offset";
    }
}
