// The side panels' hover fades: a panel's rows fade towards their floor over 25 hundredths once the
// pointer leaves and come back over 10 when it returns; a handle turns light blue over 15 hundredths
// after a 5-hundredth delay and back over 5; a change inside a running fade is set back so the fade
// goes on from its level. The pointer moves keep the change times.
#include <gtest/gtest.h>

#include "gui/gui_panels.h"
#include "gui/panel_hover_fades.h"
#include "gui/toolkit/panel_area.h"
#include "gui/side_panel_pointer.h"

namespace {

class PanelHoverFades : public testing::Test {
protected:
    void SetUp() override {
        FreePanels();
        for (auto& side : DockSlots) {
            for (DockSlot& slot : side) slot = DockSlot{};
        }
        GuiPanels.resize(1);
        InitPanel(&GuiPanels[0], 12, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
        GuiPanels[0].headerRect = Rect32{9, 8, 34, 230};
        GuiPanels[0].contentRect = Rect32{34, 8, 134, 218};
    }
    void TearDown() override { FreePanels(); }
    static GuiPanel& Panel() { return GuiPanels[0]; }
};

}  // namespace

TEST_F(PanelHoverFades, RowsFadeToTheFloorAwayAndBackOver) {
    const struct {
        const char* name;
        bool over;
        uint32_t elapsed;
        uint32_t alpha;
    } kRows[] = {
        {"just left", false, 0, 255},
        {"left 5 hundredths ago: a fifth of the way", false, 5, 242},
        {"left 25 hundredths ago: at the floor", false, 25, 192},
        {"long gone", false, 500, 192},
        {"just came back", true, 0, 192},
        {"back 5 hundredths: half way", true, 5, 224},
        {"back 10 hundredths: whole", true, 10, 255},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        Panel().flags = row.over ? kPanelPointerOverContent : 0;
        Panel().scrollBarFadeTime = 1000;
        EXPECT_EQ(FadeTowardsPanelHover(Panel(), 255, 192, 1000 + row.elapsed), row.alpha);
    }
    Panel().flags = 0;
    EXPECT_EQ(FadeTowardsPanelHover(Panel(), 128, 192, 5000), 128u) << "an alpha below the floor stays";
}

TEST_F(PanelHoverFades, HandlesLightAfterADelayAndDarkenQuickly) {
    const struct {
        bool hovered;
        uint32_t elapsed;
        float share;
    } kRows[] = {
        {true, 0, 0.0f}, {true, 4, 0.0f}, {true, 5, 0.0f}, {true, 11, 0.4f}, {true, 20, 1.0f}, {true, 90, 1.0f},
        {false, 0, 1.0f}, {false, 2, 0.6f}, {false, 5, 0.0f},
    };
    for (const auto& row : kRows) {
        EXPECT_NEAR(DockHighlightShare(row.hovered, 100, 100 + row.elapsed), row.share, 1e-5)
            << (row.hovered ? "entering, " : "leaving, ") << row.elapsed << " hundredths";
    }
}

TEST_F(PanelHoverFades, HoverChangesKeepTheirTimes) {
    DockSlot& dock = DockSlots[kPanelSideLeft][0];
    dock.width = 240;
    dock.dividerCount = 1;
    dock.handleRect = Rect32{0, 230, 800, 239};
    // The pointer came onto the panel at 1000.
    Panel().flags = kPanelPointerOverContent;
    UpdatePanelFadeTimes(1000);
    EXPECT_EQ(Panel().scrollBarFadeTime, 1000u) << "entering the panel must start its fade";
    // It left 4 hundredths later, inside the 10-hundredth fade: the time is set back by 6.
    Panel().flags = kPanelPointerWasOver;
    UpdatePanelFadeTimes(1004);
    EXPECT_EQ(Panel().scrollBarFadeTime, 998u) << "a change inside a running fade goes on from its level";
    // Onto the handle: its own time changes, the panel's (still away) does not.
    Panel().flags = 0;
    dock.flags = 1;
    UpdatePanelFadeTimes(2000);
    EXPECT_EQ(dock.handleHoverTime, 2000u) << "entering the handle must start its fade";
    EXPECT_EQ(Panel().scrollBarFadeTime, 998u) << "the panel's hover did not change";
    // A real pointer move onto the panel keeps a fresh time.
    dock.flags = 0;
    Panel().scrollBarFadeTime = 0;
    PanelsOnMouseMove(100, 60);
    EXPECT_NE(Panel().scrollBarFadeTime, 0u) << "the pointer move did not keep the panel's change time";
}
