// The Interactive Help panel's refresh: asking for its rebuild (directly or through InvalidatePanel)
// raises its flag, and its builder empties its rows only while the flag is raised.
#include <gtest/gtest.h>

#include "gui/gui_panels.h"
#include "gui/interactive_help_panel.h"
#include "gui/panel_layout.h"
#include "gui/side_panel_refresh.h"

namespace {

class InteractiveHelpPanel : public testing::Test {
protected:
    void SetUp() override {
        SetAllPanelRebuildFlags(0);
        panel_.id = kInteractiveHelpPanelId;
        ASSERT_TRUE(SetPanelItemCount(&panel_, 2));
    }
    void TearDown() override {
        SetAllPanelRebuildFlags(0);
        PanelsRefreshPending = 0;
        SetPanelItemCount(&panel_, 0);
    }
    GuiPanel panel_;
};

TEST_F(InteractiveHelpPanel, ItsBuilderEmptiesTheRowsOnlyWhenAskedTo) {
    EXPECT_TRUE(InteractiveHelpPanelBuild(&panel_));
    EXPECT_EQ(panel_.rows.size(), 2u) << "without a request the rows stay";
    EXPECT_TRUE(InteractiveHelpPanelBuild(nullptr)) << "no panel, nothing to do";

    PanelsRefreshPending = 0;
    InvalidatePanel(kInteractiveHelpPanelId);
    EXPECT_EQ(PanelRebuild.interactiveHelp.load(), 1) << "invalidating panel 12 asks for its rebuild";
    EXPECT_EQ(PanelRebuild.layers.load(), 0) << "and no other panel's";
    EXPECT_EQ(PanelsRefreshPending.load(), 1) << "a refresh is asked for";
    EXPECT_TRUE(InteractiveHelpPanelBuild(&panel_));
    EXPECT_TRUE(panel_.rows.empty()) << "a requested rebuild empties the rows";
}

}  // namespace
