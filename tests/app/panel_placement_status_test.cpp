// The side panels come back where the user left them: the status file's values carry each panel's
// state, side, slot, order and size and the slots' widths, and reading them back places the panels so.
// A record of a panel that does not exist or with a place out of range is passed over, and a panel the
// file does not place goes after the placed ones of its slot.
#include <gtest/gtest.h>

#include <iterator>

#include "app/session_status_services.h"
#include "gui/gui_panels.h"
#include "platform/folders.h"
#include "storage/session_status_hooks.h"
#include "storage/session_status_values.h"
#include "support/scoped_hook.h"

namespace {

class PanelPlacementStatus : public ::testing::Test {
protected:
    void SetUp() override {
        InitFolderGlobals();
        previous = InstalledHook(SetSessionStatusHooks);
        InstallSessionStatusServices();
        MakeDefaultPanels();
    }
    void TearDown() override {
        FreePanels();
        for (auto& side : DockSlots) {
            for (DockSlot& slot : side) slot = DockSlot{};
        }
        SetSessionStatusHooks(previous);
    }

    // Three panels as a fresh start places them: Feps (1) and Layers (11) on the left, Sounds (7) on the
    // right.
    static void MakeDefaultPanels() {
        FreePanels();
        for (auto& side : DockSlots) {
            for (DockSlot& slot : side) slot = DockSlot{};
        }
        GuiPanels.resize(3);
        InitPanel(&GuiPanels[0], 1, kPanelSideLeft, 0, kPanelOpen, 240, 300, 0);
        InitPanel(&GuiPanels[1], 11, kPanelSideLeft, 0, kPanelOpen, 240, 300, 0);
        InitPanel(&GuiPanels[2], 7, kPanelSideRight, 0, kPanelCollapsed, 240, 420, 0);
    }

    SessionStatusHooks previous{};
};

TEST_F(PanelPlacementStatus, PanelsComeBackWhereTheyWereLeft) {
    // The user moves Sounds to the left, above Feps, opens it and narrows it; Layers is hidden.
    GetPanelById(7)->side = kPanelSideLeft;
    GetPanelById(7)->slot = 0;
    GetPanelById(7)->order = 0;
    GetPanelById(7)->state = kPanelOpen;
    GetPanelById(7)->weight = 150.0f;
    GetPanelById(1)->order = 1;
    GetPanelById(11)->order = 2;
    GetPanelById(11)->state = kPanelClosed;
    DockSlots[kPanelSideLeft][0].width = 310;
    SessionStatusValues values{};
    SessionStatusGatherValues(&values);
    ASSERT_EQ(values.panels.size(), 3u) << "every panel's placement is written";

    MakeDefaultPanels();
    SessionStatusApplyValues(&values, true);
    const GuiPanel* sounds = GetPanelById(7);
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->side, kPanelSideLeft);
    EXPECT_EQ(sounds->state, kPanelOpen);
    EXPECT_FLOAT_EQ(sounds->weight, 150.0f);
    EXPECT_NE(sounds->flags & kPanelPlacementRestored, 0) << "a placed panel is marked restored";
    EXPECT_EQ(GetPanelById(11)->state, kPanelClosed) << "a hidden panel came back shown";
    EXPECT_EQ(DockSlots[kPanelSideLeft][0].width, 310u) << "the slot's width did not come back";
    ASSERT_EQ(GuiPanels.size(), 3u);
    EXPECT_EQ(GuiPanels[0].id, 7u) << "the panels of a slot are not in their stored order";
    EXPECT_EQ(GuiPanels[1].id, 1u);
    EXPECT_EQ(GuiPanels[2].id, 11u);
}

TEST_F(PanelPlacementStatus, BadRecordsArePassedOverAndUnplacedPanelsGoLast) {
    SessionStatusValues values{};
    const StatusPanelPlacement records[] = {
        {1, kPanelOpen, 0, 0, 0, 1, 300.0f},        // Feps stays first on the left
        {7, kPanelOpen, 0, 0, 1, 1, 200.0f},        // Sounds goes under it
        {99, kPanelOpen, 0, 0, 0, 1, 200.0f},       // no such panel
        {11, 7, 0, 0, 0, 1, 200.0f},                // a state that does not exist
        {11, kPanelOpen, 9, 0, 0, 1, 200.0f},       // a side that does not exist
        {11, kPanelOpen, 0, 0, 0, 1, -4.0f},        // no size
    };
    values.panels.assign(std::begin(records), std::end(records));
    SessionStatusApplyValues(&values, true);
    const GuiPanel* layers = GetPanelById(11);
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->flags & kPanelPlacementRestored, 0) << "a bad record placed the Layers panel";
    EXPECT_EQ(layers->side, kPanelSideLeft) << "a bad record moved the Layers panel";
    EXPECT_EQ(layers->state, kPanelOpen);
    ASSERT_EQ(GuiPanels.size(), 3u);
    EXPECT_EQ(GuiPanels[0].id, 1u);
    EXPECT_EQ(GuiPanels[1].id, 7u);
    EXPECT_EQ(GuiPanels[2].id, 11u) << "a panel the file does not place is not after the placed ones";

    // A file without any placement leaves the panels as they are.
    MakeDefaultPanels();
    const SessionStatusValues none{};
    SessionStatusApplyValues(&none, true);
    EXPECT_EQ(GetPanelById(7)->side, kPanelSideRight);
    EXPECT_EQ(GetPanelById(7)->state, kPanelCollapsed);
}

}  // namespace
