// The main view's pointer move among those who take the pointer before the editor: the hand drag stops
// every move, an open popup menu holds the view still unless a context press goes on, the menu bar and
// then the side panels take the pointer and clear the editor's hover, and a drag that tests no hover
// passes both by.
#include <gtest/gtest.h>

#include <cstdint>

#include "document/view_ranges.h"
#include "editor/drag/drag_action.h"
#include "editor/drag/press_state.h"
#include "editor/editor_mouse_down.h"
#include "editor/pointer_hover.h"
#include "gui/gui_panels.h"
#include "gui/main_view_hover.h"
#include "gui/menu_bar_layout.h"
#include "gui/menu_bar_tracking.h"
#include "gui/panel_layout.h"
#include "gui/side_panel_pointer.h"
#include "gui/toolkit/menu_bar_records.h"
#include "gui/toolkit/popup_menu_state.h"
#include "side_panel_fixture.h"

namespace {

// A point inside the side panel's content (side_panel_fixture.h); the view is not scrolled.
constexpr int32_t kOverPanelX = 100;
constexpr int32_t kOverPanelY = 100;
// A note the last move left hovered.
constexpr int32_t kHoveredNote = 7;

class MainViewHoverOrder : public testing::Test {
protected:
    void SetUp() override {
        LayoutPanelItems(&MakeOpenSidePanel(), 0);
        savedScroll_ = ViewScrollX;
        savedBar_ = MenuBarRect;
        savedBarCount_ = MenuBarCount;
        ViewScrollX = 0.0f;
        MenuBarCount = 0;
    }
    void TearDown() override {
        HandDragActive = 0;
        PopupState.menuType = 0;
        DragAction = kDragNone;
        HoverNote = -1;
        ClearMenuBarHover();
        ResetPanelsHover();
        FreePanels();
        ViewScrollX = savedScroll_;
        MenuBarRect = savedBar_;
        MenuBarCount = savedBarCount_;
    }
    float savedScroll_ = 0.0f;
    Rect32 savedBar_{};
    uint32_t savedBarCount_ = 0;
};

TEST_F(MainViewHoverOrder, TheHandDragThePopupTheMenuBarAndThePanelsComeBeforeTheEditor) {
    const Rect32 noBar{};
    const Rect32 barOverPanel{kOverPanelY - 10, 0, kOverPanelY + 10, 400};
    struct Case {
        const char* what;
        uint8_t handDrag;
        uint32_t popupType;  // 0: no popup open
        int32_t contextPress;
        Rect32 bar;
        uint32_t drag;
        bool panelsHavePointer;
        bool editorHoverCleared;
    };
    const Case cases[] = {
        {"a plain move over a panel", 0, 0, 0, noBar, kDragNone, true, true},
        {"the hand drag stops the move", 1, 0, 0, noBar, kDragNone, false, false},
        {"an open popup holds the view still", 0, 18, 0, noBar, kDragNone, false, false},
        {"a context press goes on past an open popup", 0, 18, 1, noBar, kDragNone, true, true},
        {"the menu bar over the panel takes the pointer first", 0, 0, 0, barOverPanel, kDragNone, false, true},
        {"a note move still hovers the panels", 0, 0, 0, noBar, kDragMoveNotes, true, true},
        {"a drag that tests no hover passes the panels by", 0, 0, 0, noBar, kDragTimeThumb, false, false},
        {"... and the menu bar", 0, 0, 0, barOverPanel, kDragTimeThumb, false, false},
    };
    for (const Case& c : cases) {
        ResetPanelsHover();
        HoverNote = kHoveredNote;
        HandDragActive = c.handDrag;
        PopupState.menuType = c.popupType;
        MenuBarRect = c.bar;
        DragAction = c.drag;
        EditorOnMouseMove(0, kOverPanelX, kOverPanelY, 0, kMainViewKind, c.contextPress);
        EXPECT_EQ(PanelsHavePointer(), c.panelsHavePointer) << c.what;
        EXPECT_EQ(HoverNote, c.editorHoverCleared ? -1 : kHoveredNote) << c.what;
    }
}

}  // namespace
