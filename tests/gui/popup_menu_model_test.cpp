// The popup menus' model, layout and tracking without a window: the tables' lookups and titles, the row
// layout measured by a fake measurer (every character 7 points wide, rows 12 points high), the placement
// beside the point, the fade-in and the highlight that skips separators and disabled rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/toolkit/menu_text.h"
#include "gui/popup_menu.h"
#include "gui/toolkit/popup_menu_tables.h"

namespace {

// Builds small menus with Row and Menu, which closes the array with the empty row the toolkit's
// functions stop at. The layout tests pass such an array to LayoutPopupRows with the fake measurer
// and compare the rectangles it writes into the rows with sums of paddings and character counts.
// The tracking tests go a step further: their fixture points the global PopupState at a laid-out
// menu, and simulated pointer moves then change its highlight. The table tests instead read the
// program's own menus through PopupMenuItems and FindPopupItem.
constexpr int32_t kModelCharWidth = 7;
constexpr int32_t kTextHeight = 12;

int32_t Length(const char16_t* text) {
    int32_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

void FakeModelMeasure(const char16_t* text, uint16_t /*flags*/, int32_t* width, int32_t* height) {
    *width = Length(text) * kModelCharWidth;
    *height = kTextHeight;
}

// Receives the shortcut as displayed, not as stored: "Ctrl+X" becomes two glyphs and measures 14
// points, where the stored spelling would give 42.
int32_t FakeModelShortcutWidth(const char16_t* displayed) { return Length(displayed) * kModelCharWidth; }

const PopupTextMeasurer kFake{FakeModelMeasure, FakeModelShortcutWidth};

PopupMenuItem Row(const char16_t* text, uint32_t command, uint16_t flags = 0, const char16_t* text2 = u"",
                  const char16_t* shortcut = u"") {
    PopupMenuItem item{};
    // std::u16string::copy writes no terminating zero. The zeroed item supplies it, and the limit
    // of kPopupTextUnits - 1 keeps the last unit zero even when a text is too long and gets cut.
    std::u16string(text).copy(item.text, kPopupTextUnits - 1);
    std::u16string(text2).copy(item.text2, kPopupTextUnits - 1);
    std::u16string(shortcut).copy(item.shortcut, kPopupTextUnits - 1);
    item.command = command;
    item.flags = flags;
    return item;
}

// Appends the zeroed row that ends a menu. Without it, lookups and layout, which receive a bare
// pointer and no count, would run past the vector. Callers pass data() on, so the vector must
// outlive that use and must not grow meanwhile.
std::vector<PopupMenuItem> Menu(std::vector<PopupMenuItem> rows) {
    rows.push_back(PopupMenuItem{});
    return rows;
}

std::u16string Text(const char16_t* text) { return std::u16string(text); }

}  // namespace

TEST(PopupMenuTables, TypesWithoutTableAndTheVariantsOfTheFepMenus) {
    EXPECT_EQ(PopupMenuItems(0, 0), nullptr) << "type 0 means no menu";
    EXPECT_EQ(PopupMenuItems(5, 0), nullptr) << "type 5 is not used";
    EXPECT_EQ(PopupMenuItems(19, 0), nullptr) << "no menu type above 18";
    // With no FepList entry, the Fep menu is the ordinary one.
    const PopupMenuItem* fep = PopupMenuItems(PopupFep, 99);
    ASSERT_NE(fep, nullptr);
    EXPECT_EQ(fep[FindPopupItem(fep, 206)].command, 206u) << "the ordinary Fep menu offers the background image";
    const PopupMenuItem* layer = PopupMenuItems(PopupLayer, 0);
    EXPECT_EQ(FindPopupItem(layer, 512), 11);
    EXPECT_NE(layer[11].flags & PMF_EDIT_BUTTON, 0) << "the stem rows carry an edit button";
    const PopupMenuItem* markers = PopupMenuItems(PopupMarkers, 0);
    const PopupMenuItem& verse = markers[FindPopupItem(markers, 2003)];
    EXPECT_EQ(Text(verse.text), u"Verse 2");
    EXPECT_EQ(RGBColorRed8(verse.color), 255u);
    EXPECT_EQ(RGBColorBlue8(verse.color), 192u) << "the Verse rows are pale yellow";
}

// The lookup ends at a row whose first text is empty, and row 12 is such a row although more rows
// follow it. Commands behind it therefore answer -1 and their rows have to be addressed by fixed
// index, as the last two checks do.
TEST(PopupMenuTables, KeyScaleRowsFromTwelveOnAreOutOfReachOfTheCommandLookup) {
    PopupMenuItem* keys = PopupMenuItems(PopupKeyScale, 0);
    ASSERT_NE(keys, nullptr);
    // The same pointer comes back on each call, so a flag or title changed in this table is still
    // there the next time the menu is requested.
    EXPECT_EQ(PopupMenuItems(PopupKeyScale, 0), keys) << "the key and scale menu is made once";
    EXPECT_EQ(Text(keys[1].text), u"C#/Db");
    EXPECT_EQ(Text(keys[17].text2), u"Whole Tone");
    EXPECT_EQ(keys[12].text[0], 0) << "row 12 has no first column";
    for (uint32_t command : {600u, 601u, 602u, 603u}) {
        EXPECT_EQ(FindPopupItem(keys, command), -1) << "command " << command << " lies past the empty row 12";
    }
    EXPECT_EQ(keys[kKeyScaleRowRandomize].command, 600u);
    EXPECT_EQ(keys[kKeyScaleRowDetect].command, 603u);
}

TEST(PopupMenuTables, EnablingOrCheckingAnAbsentCommandChangesNothing) {
    std::vector<PopupMenuItem> menu = Menu({Row(u"One", 10, PMF_DISABLED), Row(u"Two", 11, PMF_CHECKABLE)});
    // A full copy taken before the calls lets the loop compare each row, the terminator included,
    // and so catch a write to a wrong row as well.
    const std::vector<PopupMenuItem> before = menu;
    SetPopupItemEnabled(menu.data(), 99, true);
    SetPopupItemChecked(menu.data(), 99, true);
    for (size_t i = 0; i < menu.size(); ++i) EXPECT_EQ(menu[i].flags, before[i].flags) << "row " << i << " changed";
    // The same two functions are now given commands that exist, which shows that the unchanged
    // flags above came from the absent command 99.
    SetPopupItemEnabled(menu.data(), 10, true);
    SetPopupItemChecked(menu.data(), 11, true);
    EXPECT_EQ(menu[0].flags, 0);
    // Equality rather than a bit test: the flags must hold PMF_CHECKED alone, with PMF_CHECKABLE
    // gone.
    EXPECT_EQ(menu[1].flags, PMF_CHECKED) << "checking replaces the checkable bit";
}

// Forty characters is the longest name kept whole. With 41, the first 39 stay and the ellipsis
// becomes the fortieth, so the result is again 40 units and both the last b and the c are lost.
TEST(PopupMenuTables, NamesInTitlesAreShortenedAfterFortyCharacters) {
    const std::u16string forty(40, u'a');
    const std::u16string fortyOne = std::u16string(40, u'b') + u"c";
    EXPECT_EQ(Text(ShortenMenuTitle(forty.c_str())), forty);
    EXPECT_EQ(Text(ShortenMenuTitle(fortyOne.c_str())), std::u16string(39, u'b') + u"\u2026");
    PopupMenuItem row = Row(u"", 0);
    // The name itself contains %s and %d. Were it expanded as a format, those would fetch
    // arguments that were not passed; the expected text shows both copied literally.
    SetPopupItemTitle(&row, u"Rename %s...", u"100%s %d");
    EXPECT_EQ(Text(row.text), u"Rename 100%s %d...") << "a name is an argument, never a format";
}

// Modifier names match in either case and the plus signs disappear. The glyph order is fixed and
// does not follow the stored order: "ctrl+shift+g" shows Shift before Command. The final letter
// keeps its case, and named keys such as Left and Delete become a glyph while F5 stays as it is.
TEST(PopupMenuText, ShortcutsShowTheirModifierGlyphs) {
    const struct {
        const char16_t* stored;
        const char16_t* shown;
    } cases[] = {
        {u"Ctrl+X", u"\u2318X"},           {u"ctrl+shift+g", u"\u21E7\u2318g"}, {u"Ctrl+Alt+Z", u"\u2325\u2318Z"},
        {u"Shift+Left", u"\u21E7\u2190"},  {u"Alt+Delete", u"\u2325\u232B"},    {u"F5", u"F5"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        char16_t shown[kShortcutTextUnits];
        ShortcutText(shown, c.stored);
        // The failure message narrows each unit to a char, which works because the stored
        // shortcuts are plain ASCII.
        EXPECT_EQ(Text(shown), Text(c.shown)) << "shortcut " << std::string(c.stored, c.stored + Length(c.stored));
    }
}

TEST(PopupMenuLayout, OneColumnRowsSpanTheMenu) {
    std::vector<PopupMenuItem> menu = Menu({Row(u"Cut", 701, 0, u"", u"Ctrl+X"), Row(u"-", 1, PMF_SEPARATOR),
                                            Row(u"Change Tempo...", 705)});
    LayoutPopupRows(menu.data(), kFake);
    // Cut: 3 characters + the shortcut's two glyphs + 32; Change Tempo...: 15 characters.
    const int32_t widest = 16 + std::max(3 * kModelCharWidth + 2 * kModelCharWidth + 32, 15 * kModelCharWidth);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(menu[i].rect.left, 16) << "row " << i;
        EXPECT_EQ(menu[i].rect.right, widest) << "row " << i << " does not span the menu";
    }
    EXPECT_EQ(menu[0].rect.top, 5);
    EXPECT_EQ(menu[0].rect.bottom, 8 + kTextHeight + 4 + 3);
    // Text starts at 8, is 12 high with 4 added, and 6 points separate the rows, giving 30. Each
    // rectangle reaches 3 points beyond its row on both sides, so neighbours meet: Cut ends at 27
    // where the separator begins, and the separator ends at 41 where the third row begins. The
    // pointer finds no gap between rows.
    const int32_t separatorTop = 8 + kTextHeight + 4 + 6;
    EXPECT_EQ(menu[1].rect.top, separatorTop - 3);
    EXPECT_EQ(menu[1].rect.bottom, separatorTop + 8 + 3) << "a separator is 8 points high";
    EXPECT_EQ(menu[2].rect.top, separatorTop + 8 + 6 - 3);
    const Rect32 extent = PopupMenuExtent(menu.data());
    EXPECT_EQ(extent.bottom, menu[2].rect.bottom + 8);
    EXPECT_EQ(extent.right, menu[2].rect2.right + 16);
}

TEST(PopupMenuLayout, TwoColumnsWithCheckColumnAndEditButton) {
    std::vector<PopupMenuItem> menu = Menu({Row(u"Visuals", 505, PMF_CHECKABLE), Row(u"Vocals", 512, PMF_EDIT_BUTTON, u"Bass"),
                                            Row(u"Guitars", 513, PMF_EDIT_BUTTON, u"Drums")});
    LayoutPopupRows(menu.data(), kFake);
    // The check column adds 22 to every text; the edit button 20 to each stem cell.
    const int32_t firstRight = 16 + 22 + 7 * kModelCharWidth + 20;
    EXPECT_EQ(menu[1].rect.right, firstRight) << "first column of the two-column rows";
    EXPECT_EQ(menu[2].rect.right, firstRight);
    EXPECT_EQ(menu[1].rect2.left, firstRight + 6) << "the second column starts 6 points after the first";
    // Drums decides the second column: 107 + 6 + 22 + 35 + 20 = 190. The single checkable row is
    // enough to indent the second column's texts too.
    const int32_t secondRight = firstRight + 6 + 22 + 5 * kModelCharWidth + 20;
    EXPECT_EQ(menu[1].rect2.right, secondRight);
    EXPECT_EQ(menu[0].rect.right, secondRight) << "a one-column row spans both columns";
}

TEST(PopupMenuLayout, PlacementBesideThePoint) {
    // Rect32 lists top, left, bottom, right, so this menu is 100 high and 200 wide, and the
    // expected rectangles below read in the same order.
    const Rect32 size{0, 0, 100, 200};
    const int32_t viewRight = 1000;
    const int32_t scrollBarTop = 700;
    const struct {
        uint32_t type;
        int32_t x;
        int32_t y;
        Rect32 expected;
        // Horizontally, x = 284 puts the left edge at 285, while x = 884 would end at 1085, past
        // 1000, so the menu flips and ends at 883. Vertically, y = 650 would reach 742, past the
        // scroll bar at 700, so the layer menu ends 29 above the point, at 621, and the edit menu
        // ends exactly at 650. For x = -50 the left edge is -1, one point right of the limit of
        // -2.
        const char* what;
    } cases[] = {
        {PopupLayer, 300 - 16, 400, {392, 285, 492, 485}, "right of the point and 8 above it"},
        {PopupLayer, 900 - 16, 400, {392, 683, 492, 883}, "left of the point at the view's right edge"},
        {PopupLayer, 300 - 16, 650, {521, 285, 621, 485}, "above the point near the scroll bar, 29 above"},
        {PopupEdit, 300 - 16, 650, {550, 285, 650, 485}, "the editing view's menu ends at the point"},
        {PopupEdit, 300 - 16, 400, {400, 285, 500, 485}, "the editing view's menu starts at the point"},
        {PopupLayer, -50, 400, {392, -1, 492, 199}, "never further left than -2"},
    };
    for (const auto& c : cases) {
        const Rect32 r = PlacePopupMenu(c.type, c.x, c.y, size, viewRight, scrollBarTop);
        EXPECT_EQ(r.top, c.expected.top) << c.what;
        EXPECT_EQ(r.left, c.expected.left) << c.what;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
        EXPECT_EQ(r.right, c.expected.right) << c.what;
    }
}

// Time is counted in hundredths of a second. Alpha grows linearly to 255 at 20 and stays there; 10
// gives 255 * 10 / 20 = 127.5, cut to 127.
TEST(PopupMenuLayout, TheMenuFadesInOverTwoTenthsOfASecond) {
    EXPECT_EQ(PopupFadeAlphaAfter(0), 0);
    EXPECT_EQ(PopupFadeAlphaAfter(10), 127) << "half way at 0.1 s";
    EXPECT_EQ(PopupFadeAlphaAfter(20), 255);
    EXPECT_EQ(PopupFadeAlphaAfter(500), 255);
}

// Sets up an open layer menu with one row of each kind the tracking treats differently: ordinary,
// separator, disabled, and two-column with edit buttons. No window exists, so the tests write
// PopupState directly and take pointer positions from the row rectangles.
class PopupTracking : public testing::Test {
protected:
    void SetUp() override {
        menu = Menu({Row(u"Cut", 701), Row(u"-", 1, PMF_SEPARATOR), Row(u"Paste", 703, PMF_DISABLED),
                     Row(u"Vocals", 512, PMF_EDIT_BUTTON, u"Bass")});
        // The layout has to run before any pointer move, because the rectangles it fills in are
        // what the tests aim at.
        LayoutPopupRows(menu.data(), kFake);
        // The values are positional and follow the member order of PopupMenuState: the menu type
        // comes first and the row array last. The -1 values mean that nothing is highlighted yet.
        PopupState = PopupMenuState{PopupLayer, {0, 0, 0, 0}, 0, -1, -1, -1, 0, 0, 0, menu.data()};
    }
    // PopupState is global and points into this fixture's vector, so it is reset before the vector
    // is destroyed; otherwise a dangling row pointer would remain for the next test.
    void TearDown() override { PopupState = PopupMenuState{0, {0, 0, 0, 0}, 0, -1, -1, -1, 0, 0, 0, nullptr}; }

    static int32_t Middle(const Rect32& r) { return (r.top + r.bottom) / 2; }
    std::vector<PopupMenuItem> menu;
};

TEST_F(PopupTracking, RowsColumnsAndTheEditButtonAreHighlighted) {
    // An x of 20 lies just inside the rows, which start at 16. The last argument is the window
    // kind, and 2 is the popup's own.
    EXPECT_TRUE(PopupMenuPointerMoved(20, Middle(menu[0].rect), 2));
    EXPECT_EQ(PopupState.highlight, 0);
    EXPECT_EQ(PopupState.highlightColumn, 0);
    EXPECT_EQ(PopupState.pointerInside, 1);
    EXPECT_TRUE(PopupMenuPointerMoved(menu[3].rect2.left + 2, Middle(menu[3].rect2), 2));
    EXPECT_EQ(PopupState.highlight, 3);
    EXPECT_EQ(PopupState.highlightColumn, 1);
    EXPECT_EQ(PopupState.overEditButton, 0);
    // Five points from the right edge falls within the 18-point button zone, whereas two points
    // from the left edge, just before, fell outside it although row and column are the same.
    EXPECT_TRUE(PopupMenuPointerMoved(menu[3].rect2.right - 5, Middle(menu[3].rect2), 2));
    EXPECT_EQ(PopupState.overEditButton, 1) << "the right-most 18 points are the edit button";
    EXPECT_EQ(LastPopupPointer.x, menu[3].rect2.right - 5);
}

TEST_F(PopupTracking, SeparatorsAndDisabledRowsAreNeverHighlighted) {
    // A row is highlighted first, so that the -1 over the separator proves an actual clearing and
    // not just the initial value.
    PopupMenuPointerMoved(20, Middle(menu[0].rect), 2);
    ASSERT_EQ(PopupState.highlight, 0);
    EXPECT_TRUE(PopupMenuPointerMoved(20, Middle(menu[1].rect), 2));
    EXPECT_EQ(PopupState.highlight, -1) << "moving over the separator clears the highlight";
    EXPECT_TRUE(PopupMenuPointerMoved(20, Middle(menu[2].rect), 2));
    EXPECT_EQ(PopupState.highlight, -1) << "a disabled row is never highlighted";
    // Even far outside, the move returns true: the result tells whether the popup took the event,
    // not whether a row was hit.
    EXPECT_TRUE(PopupMenuPointerMoved(5000, 5000, 2));
    EXPECT_EQ(PopupState.pointerInside, 0) << "outside the menu the pointer is not inside";
}

TEST_F(PopupTracking, MovesOfOtherWindowsLeaveTheHighlight) {
    PopupMenuPointerMoved(20, Middle(menu[0].rect), 2);
    EXPECT_FALSE(PopupMenuPointerMoved(20, Middle(menu[2].rect), 3));
    EXPECT_FALSE(PopupMenuPointerMoved(20, Middle(menu[2].rect), 0));
    EXPECT_EQ(PopupState.highlight, 0);
    // Rows and rectangles are still in place here, so the refusal depends on the menu type alone.
    PopupState.menuType = 0;
    EXPECT_FALSE(PopupMenuPointerMoved(20, Middle(menu[0].rect), 2)) << "no popup open";
}
