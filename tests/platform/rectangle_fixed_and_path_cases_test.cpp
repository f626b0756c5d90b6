// Rectangle conversions, point tests, the coordinate clip, Fixed numbers, bitmap row sizes, the circle
// and normal tables, Bezier flattening and the path routines, as tables of cases; and the stored frame
// and view bounds read back through 16 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/path_routines.h"
#include "platform/rectangles.h"
#include "platform/toolbox_routines.h"
#include "platform/window_calls.h"
#include "platform/window_changes.h"

// Pins down the numeric edge cases of the rectangle, point, Fixed, table, curve and path routines
// with values worked out by hand. Much of it turns on 16-bit coordinates: a value is cut to its
// low 16 bits and then read as signed, so large positive edges can come back negative. Rectangles
// are listed as top, left, bottom, right and points as v, h, which matters when reading the
// initialisers. The last test writes the global window frame and view bounds, reads them through
// the getters and sets them to zero again.
TEST(RectangleCases, ConversionsCutAndSignExtend) {
    Rect32 wide = {70000, -1, 40000, 65535};
    Rect16 narrow;
    RectToRect16(&narrow, &wide);
    // Cutting keeps the value modulo 65536: 70000 - 65536 = 4464, while 40000 exceeds 32767 and so
    // reads as 40000 - 65536 = -25536.
    EXPECT_EQ(narrow.top, 4464) << "70000 cut to 16 bits should read 4464";
    EXPECT_EQ(narrow.left, -1) << "-1 changed on the way to 16 bits";
    EXPECT_EQ(narrow.bottom, -25536) << "40000 cut to 16 bits should read -25536";
    EXPECT_EQ(narrow.right, -1) << "65535 cut to 16 bits should read -1";

    Rect32 back;
    // Widening copies the signed value and cannot bring back the lost bits: bottom stays -25536
    // and does not return to 40000.
    Rect16ToRect(&back, &narrow);
    EXPECT_EQ(back.left, -1) << "a 16-bit -1 was not sign-extended";
    EXPECT_EQ(back.bottom, -25536) << "a negative 16-bit field was not sign-extended";

    Rect16 set16;
    // The arguments run left, top, right, bottom, unlike the order of the fields; four different
    // numbers expose any exchange.
    SetRect16(&set16, 1, 2, 3, 4);
    EXPECT_EQ(set16.top, 2) << "SetRect16 put the top in the wrong field";
    EXPECT_EQ(set16.left, 1) << "SetRect16 put the left in the wrong field";
    EXPECT_EQ(set16.bottom, 4) << "SetRect16 put the bottom in the wrong field";
    EXPECT_EQ(set16.right, 3) << "SetRect16 put the right in the wrong field";
    Rect32 set32;
    SetRect32(&set32, 70000, 0, 0, 0);
    EXPECT_EQ(set32.left, 4464) << "SetRect32 must pass its edges through 16 bits";

    // v is negative on purpose: -3 is 0xFFFD in 16 bits, and its sign bits must not spill into the
    // half that holds h.
    const Point point = {-3, 7};
    const Point unpacked = UnpackPoint(PackPoint(point));
    EXPECT_EQ(PackPoint(point), 0x0007FFFDu) << "a point packs v in the low half and h in the high half";
    EXPECT_EQ(unpacked.v, -3) << "v lost on a pack round trip";
    EXPECT_EQ(unpacked.h, 7) << "h lost on a pack round trip";
}

TEST(RectangleCases, PointInRectangleEdges) {
    const Rect16 rect = {10, 20, 30, 40};         // top, left, bottom, right
    const Rect16 upsideDown = {30, 20, 10, 40};   // top and bottom exchanged
    struct Row {
        const char* name;
        Point point;  // {v, h}
        const Rect16* rect;
        bool inside;
    };
    // The lower edge value is inside and the higher one outside, whichever field holds it. With
    // top 30 and bottom 10, v = 10 is inside and v = 30 is outside.
    const Row rows[] = {
        {"top edge is inside", {10, 25}, &rect, true},
        {"bottom edge is outside", {30, 25}, &rect, false},
        {"left edge is inside", {15, 20}, &rect, true},
        {"right edge is outside", {15, 40}, &rect, false},
        {"above", {9, 25}, &rect, false},
        {"upside down: the lower value is inside", {10, 25}, &upsideDown, true},
        {"upside down: the top value is outside", {30, 25}, &upsideDown, false},
        {"upside down: middle", {20, 39}, &upsideDown, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PtInRect16(row.point, row.rect), row.inside) << "point placed on the wrong side";
    }
    // 65546 - 65536 = 10, so the point at v = 10 lies on the top edge only once the rectangle has
    // been cut.
    const Rect32 wide = {65546, 20, 30, 40};  // top cut to 16 bits is 10
    EXPECT_TRUE(PtInRect32({10, 25}, &wide)) << "PtInRect32 must test the rectangle cut to 16 bits";
}

TEST(RectangleCases, ClipToTheCoordinateLimit) {
    struct Row {
        const char* name;
        int32_t x, y, width, height;
        int32_t result;
        int32_t clippedX, clippedWidth;
    };
    // The limit is 16383 either way, and a negative extent runs backwards from its start. From
    // -20000 with width 30000 the far edge is 10000, so the width becomes 10000 + 16383 = 26383.
    // From 20000 with width -10000 the far edge is also 10000, which leaves 10000 - 16383 = -6383.
    const Row rows[] = {
        {"start below the limit", -20000, 0, 30000, 10, 1, -16383, 26383},
        {"forwards from beyond the limit", 20000, 0, 5, 10, 0, 0, 0},
        {"far edge beyond the limit", 16000, 0, 1000, 10, 1, 16000, 383},
        {"backwards from beyond the limit", 20000, 0, -10000, 10, 1, 16383, -6383},
        {"wholly below the limit", -30000, 0, 100, 10, 0, 0, 0},
        {"inside", 5, 0, 10, 10, 1, 5, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The clip changes its arguments through pointers, so it works on copies of the constant
        // row.
        int32_t x = row.x, y = row.y, width = row.width, height = row.height;
        EXPECT_EQ(ClipRectToCoordinateLimit(&x, &y, &width, &height), row.result) << "wrong clip result";
        // After a result of 0 the outputs are not checked; the zeros in those rows are only
        // fillers.
        if (row.result == 1) {
            EXPECT_EQ(x, row.clippedX) << "clipped start wrong";
            EXPECT_EQ(width, row.clippedWidth) << "clipped extent wrong";
            EXPECT_EQ(height, row.height) << "the other axis changed";
        }
    }
    // The horizontal span is well inside the limit, so only a check of the vertical one can give
    // 0.
    int32_t x = 0, y = 20000, width = 10, height = 5;
    EXPECT_EQ(ClipRectToCoordinateLimit(&x, &y, &width, &height), 0) << "the vertical axis was not clipped";
}

TEST(ToolboxCases, FixedNumbersAndRowSizes) {
    // In plain 16.16 form 1.5 is 0x00018000; with the halves exchanged the whole part 1 is low and
    // the fraction 0x8000 is high.
    EXPECT_EQ(FloatToFixed(1.5f), 0x80000001u) << "1.5 should be 0x80000001 with the halves exchanged";
    EXPECT_FLOAT_EQ(FixedToFloat(0x80000001u), 1.5f) << "0x80000001 should read back as 1.5";
    EXPECT_EQ(FloatToFixed(2.0f), 0x00000002u) << "a whole number lives in the low half";
    // Negative values are rounded by adding 0.5 before truncating toward zero: off by 1/65536 at most.
    EXPECT_NEAR(FixedToFloat(FloatToFixed(-3.25f)), -3.25f, 1.0 / 65536) << "a negative value lost on a round trip";

    struct Row {
        int32_t bits;
        int32_t bytes;
    };
    // Rows are rounded up to whole groups of 4 bytes: 10 pixels of 24 bits take 30 bytes and give
    // 32. A depth of 32 bits is answered with 0.
    const Row rows[] = {{1, 4}, {4, 8}, {8, 12}, {24, 32}, {32, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bits);
        EXPECT_EQ(BytesPerRow(10, row.bits), row.bytes) << "wrong row size for 10 pixels";
    }

    EXPECT_EQ(CirclePointCount(1, 0), 4) << "a tiny radius uses 4 points";
    // Four points per unit would give only 40 for radius 10, so mode 2 has to count more finely to
    // reach the cap.
    EXPECT_EQ(CirclePointCount(10, 2), 48) << "the point count is limited to 48";
    EXPECT_EQ(CirclePointCount(3, 1), 12) << "any other mode uses 4 points per unit of radius";
    MakeCircleTables();
    EXPECT_TRUE(CircleTablesReady) << "the circle tables were not marked ready";
    // Points are counted from 1, so index 3 of the 4-point row is the full turn, where the cosine
    // is 1. In the 48-point row index 11 is point 12, a quarter turn, where the sine is 1.
    EXPECT_NEAR(CircleCosTable[0][3], 1.0f, 1e-6f) << "the last point of a row must lie at 2 pi";
    EXPECT_NEAR(CircleSinTable[11][11], 1.0f, 1e-6f) << "point 12 of the 48-point row must lie at pi/2";

    MakeNormalTables();
    EXPECT_TRUE(NormalTablesReady) << "the normal tables were not marked ready";
    // An angle a of pi/2 gives cos(pi) = -1; below, an angle b of pi/4 gives sin(pi/4) =
    // sqrt(1/2).
    EXPECT_NEAR(NormalTables[3][0], -1.0f, 1e-6f) << "cos(a + pi/2) at s = 0 should be -1";
    EXPECT_NEAR(NormalTables[4][512], 0.70710678f, 1e-6f) << "sin(pi/2 - b) at s = 1 should be sqrt(1/2)";

    std::vector<float> points;
    FlattenCubicBezier(0, 0, 10, 20, 30, 20, 40, 8, &points);
    // The list holds x and y in turn, so 10 points are 20 floats and the end point sits at indexes
    // 18 and 19. One point stands for 4 units of width.
    ASSERT_EQ(points.size(), 20u) << "a curve 40 units wide should give 10 points";
    EXPECT_NEAR(points[18], 40.0f, 1e-3f) << "the last point must be the end point";
    EXPECT_NEAR(points[19], -8.0f, 1e-3f) << "y must be negated";
    // Emptied first, so that the check below speaks only of the second curve, which is 3 units
    // wide.
    points.clear();
    FlattenCubicBezier(0, 0, 1, 1, 2, 2, 3, 3, &points);
    EXPECT_TRUE(points.empty()) << "a curve under 4 units wide must give no points";
}

TEST(PathCases, StripAndReplaceComponents) {
    struct Row {
        const char16_t* path;
        const char16_t* stripped;
    };
    // The root keeps its slash, a path without one becomes empty, and a trailing slash counts as
    // an empty last component, so a/b/ loses only that slash.
    const Row strips[] = {{u"/a/b", u"/a"}, {u"/a", u"/"}, {u"ab", u""}, {u"a/b/", u"a/b"}};
    for (const Row& row : strips) {
        SCOPED_TRACE(std::string(row.path, row.path + std::char_traits<char16_t>::length(row.path)));
        char16_t destination[64];
        StripLastPathComponent(row.path, destination, 64);
        EXPECT_EQ(std::u16string(destination), std::u16string(row.stripped)) << "wrong folder of the path";
    }

    // The same row type is used again, with its second field now holding the whole expected path.
    // The dot in the folder x.y is not an extension, and of a.b.c only the last part is replaced.
    const Row replaces[] = {{u"x.y/name.txt", u"x.y/name.wav"}, {u"x.y/name", u"x.y/name.wav"},
                            {u"a.b.c", u"a.b.wav"}};
    for (const Row& row : replaces) {
        SCOPED_TRACE(std::string(row.path, row.path + std::char_traits<char16_t>::length(row.path)));
        char16_t path[64];
        // The + 1 copies the ending zero too; the routine then edits this array in place.
        std::char_traits<char16_t>::copy(path, row.path, std::char_traits<char16_t>::length(row.path) + 1);
        EXPECT_EQ(ReplacePathExtension(path, 64, u"wav"), 1) << "the extension did not fit";
        EXPECT_EQ(std::u16string(path), std::u16string(row.stripped)) << "wrong path after the new extension";
    }

    // "name." and "longest" make 12 units, and the ending zero would be the thirteenth, one more
    // than the room given.
    char16_t small[12] = u"name.txt";
    EXPECT_EQ(ReplacePathExtension(small, 12, u"longest"), 0) << "an extension too long for the room was taken";
    EXPECT_EQ(std::u16string(small), u"name.txt") << "a refused extension changed the path";

    char16_t cut[4];
    // Room for 4 units holds /ab and its end, and stripping that leaves /. Stripping the full path
    // first would have left /ab.
    StripLastPathComponent(u"/abc/def", cut, 4);
    EXPECT_EQ(std::u16string(cut), u"/") << "a destination smaller than the path was not respected";

    // A doubled ampersand goes as well, instead of leaving one behind, and the two spaces around
    // it remain.
    char16_t menu[] = u"&File && &Edit";
    StripMnemonicAmpersands(menu);
    EXPECT_EQ(std::u16string(menu), u"File  Edit") << "ampersands left in the menu text";
}

TEST(StoredRectangles, ReadBackThroughSixteenBits) {
    // Here 40000 is the top and 800 the right edge; in the bounds below, 70000 is the bottom.
    StoredWindowFrame = {40000, 10, 600, 800};
    StoredViewBounds = {0, 0, 70000, 1024};
    Rect32 frame;
    GetWindowRect(0, &frame);
    EXPECT_EQ(frame.top, -25536) << "a stored frame coordinate of 40000 should read back as -25536";
    EXPECT_EQ(frame.right, 800) << "an ordinary coordinate changed";
    Rect32 stored;
    GetStoredWindowFrame(0, &stored);
    EXPECT_EQ(stored.top, -25536) << "GetStoredWindowFrame must sign-extend the 16-bit value";
    Rect16 frame16;
    GetStoredWindowFrame16(12345, &frame16);
    EXPECT_EQ(frame16.top, -25536) << "the window argument must be ignored";
    Rect32 bounds;
    GetClientRect(3, &bounds);
    EXPECT_EQ(bounds.bottom, 4464) << "the view bounds must pass through 16 bits";
    Rect16 bounds16;
    GetStoredViewBounds16(0, &bounds16);
    EXPECT_EQ(bounds16.right, 1024) << "the view bounds read wrong";
    // These globals outlive the test. The checks above do not stop it when they fail, so the reset
    // is reached either way.
    StoredWindowFrame = {0, 0, 0, 0};
    StoredViewBounds = {0, 0, 0, 0};
}
