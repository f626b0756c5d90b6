// The FepScripts side panel in the panel records: scripts without a category as rows of their own and a
// category as a row holding its scripts (collapsed while closed), a running script's name light blue;
// a press on a script's name stops a running script, a context press does not; the category's expander
// opens and folds it, and the category keeps that state at the next rebuild.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <variant>

#include "gui/fep_scripts_panel_rows.h"
#include "gui/gui_panels.h"
#include "gui/panel_layout.h"
#include "gui/side_panel_pointer.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/fep_scripts_panel.h"

namespace {

// Builds the panel's rows from a hand-made script list and drives them through the panels' pointer
// functions. SetUp links four records into InstalledFepScripts, opens one panel with fixed
// rectangles and fills it. The tests then read the rows, or press in the middle of an entry and
// look at the script's state or at the rows after a rebuild. Panels, dock slots and category
// states are globals that outlive a test, so SetUp clears them before it installs anything.
class FepScriptsPanelRows : public testing::Test {
protected:
    void SetUp() override {
        FreePanels();
        for (auto& side : DockSlots) {
            for (DockSlot& slot : side) slot = DockSlot{};
        }
        FepScriptCategoryStates.clear();
        // Two plain scripts (the second running) and two in the category "Mix".
        Install(u"Alpha", u"", kFepScriptIdle);
        Install(u"Beta", u"", kFepScriptRunning);
        Install(u"Gamma", u"Mix", kFepScriptIdle);
        Install(u"Delta", u"Mix", kFepScriptIdle);
        GuiPanels.resize(1);
        InitPanel(&GuiPanels[0], kFepScriptsPanelIdentity, kPanelSideRight, 0, kPanelOpen, 240, 420, 0);
        // Rect32 is top, left, bottom, right: the header spans y 9 to 34 and x 900 to 1130, and
        // the content starts at y 34, where the header ends.
        GuiPanels[0].headerRect = Rect32{9, 900, 34, 1130};
        GuiPanels[0].contentRect = Rect32{34, 900, 400, 1118};
        Rebuild();
    }
    void TearDown() override {
        FreePanels();
        // The records belong to scripts_, which dies with the fixture, so the global list head
        // must not go on pointing at them.
        InstalledFepScripts = nullptr;
        FepScriptCategoryStates.clear();
    }

    void Install(const char16_t* name, const char16_t* category, uint8_t state) {
        // A deque keeps its elements in place when it grows at the end, so the next pointers and
        // the list head stay valid; a vector could move the records.
        QDFepScript& script = scripts_.emplace_back();
        // The size already counts the new record, so ids start at 1: Alpha gets 1 and Delta 4.
        script.id = static_cast<int32_t>(scripts_.size());
        script.state = state;
        // copy writes no terminating zero, so the limit leaves the last unit of the name
        // untouched.
        std::u16string(name).copy(script.name, kFepScriptNameUnits - 1);
        script.category = category;
        if (scripts_.size() > 1) scripts_[scripts_.size() - 2].next = &script;
        InstalledFepScripts = &scripts_.front();
    }
    static void Rebuild() {
        PanelRebuild.fepScripts = 1;
        // A failed assertion here leaves this helper but not the test that called it. The layout
        // must follow the fill, because Press aims at the entries' rectangles.
        ASSERT_TRUE(FepScriptsPanelFill(&Panel()));
        LayoutPanelItems(&Panel(), 0);
    }
    static GuiPanel& Panel() { return GuiPanels[0]; }
    static const PanelTextPayload& Text(const PanelItem& row, size_t entry) {
        return std::get<PanelTextPayload>(row.entries.at(entry).payload);
    }
    static void Press(const Rect32& rect, bool contextPress) {
        const int32_t x = (rect.left + rect.right) / 2;
        const int32_t y = (rect.top + rect.bottom) / 2;
        PanelsOnMouseMove(x, y);
        PanelsOnMouseButton(x, y, false, contextPress, false);
        PanelsOnMouseButton(x, y, false, false, true);
    }

    std::deque<QDFepScript> scripts_;
};

}  // namespace

TEST_F(FepScriptsPanelRows, ScriptsAndCategoriesBecomePanelRows) {
    ASSERT_EQ(Panel().rows.size(), 3u) << "two plain scripts and one category";
    const PanelItem& alpha = Panel().rows[0];
    const PanelItem& beta = Panel().rows[1];
    const PanelItem& mix = Panel().rows[2];
    EXPECT_EQ(alpha.type, kFepScriptsRowScript);
    EXPECT_EQ(Text(alpha, 1).text, u"Alpha");
    EXPECT_EQ(Text(alpha, 1).colour, kPanelWhite) << "an idle script's name is drawn white";
    EXPECT_EQ(Text(beta, 1).colour, (PanelRgb{138, 194, 242})) << "a running script's name is drawn light blue";
    EXPECT_EQ(Text(alpha, 2).style, 1) << "the shortcut is right-aligned";
    EXPECT_EQ(mix.type, kFepScriptsRowCategory);
    EXPECT_EQ(Text(mix, 1).text, u"Mix");
    EXPECT_NE(mix.flags & kRowCollapsed, 0) << "a category met with others at the first build starts closed";
    ASSERT_EQ(mix.children.size(), 2u);
    EXPECT_EQ(Text(mix.children[0], 1).text, u"Gamma");
    EXPECT_EQ(mix.children[1].id, 4u) << "a script row's id is its script's";
}

TEST_F(FepScriptsPanelRows, APressOnARunningScriptsNameStopsIt) {
    // Taken as a copy, so both presses hit the same place even if the rows change in between.
    const Rect32 name = Panel().rows[1].entries[1].rect;
    // The context press goes first: after the plain press the script is idle, and nothing would be
    // left to stop.
    Press(name, true);
    EXPECT_EQ(scripts_[1].state, kFepScriptRunning) << "a context press must not stop the script";
    Press(name, false);
    EXPECT_EQ(scripts_[1].state, kFepScriptIdle) << "a press on the running script's name should stop it";
}

TEST_F(FepScriptsPanelRows, TheExpanderOpensACategoryForLaterRebuilds) {
    ASSERT_NE(Panel().rows[2].flags & kRowCollapsed, 0);
    Press(Panel().rows[2].entries[0].rect, false);
    EXPECT_EQ(Panel().rows[2].flags & kRowCollapsed, 0) << "the expander should open the category";
    Rebuild();
    ASSERT_EQ(Panel().rows.size(), 3u);
    EXPECT_EQ(Panel().rows[2].flags & kRowCollapsed, 0) << "the category closed again at the rebuild";
    Press(Panel().rows[2].entries[0].rect, false);
    Rebuild();
    EXPECT_NE(Panel().rows[2].flags & kRowCollapsed, 0) << "the folded category opened at the rebuild";
}
