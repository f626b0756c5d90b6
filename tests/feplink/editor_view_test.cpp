// The editor and its view: the controller's one "editor" view, the refused content scaling (the editor
// built from the bundle's description is tested on the bundle itself), and the logo
// view's pointer rules as a table (the active area's edges, other buttons, no document controller), watched
// through the shown picture and whether a click started the export of the document's region.
#include <gtest/gtest.h>

#include <memory>

#include "edit_controller.h"
#include "feplink_test_home.h"
#include "mock_host.h"
#include "view_container.h"

using namespace VSTGUI;

namespace {

// A view made as the editor makes it: by its name, through the view factory.
std::unique_ptr<AmbrelLinkViewContainer> MakeView() {
    const IViewCreator* creator = UIViewFactory::getViewCreator("AmbrelLinkViewContainer");
    // The helper returns a value, so it cannot use ASSERT. It records the failure here and then
    // returns null by hand, and the caller's ASSERT_TRUE ends the test.
    EXPECT_NE(creator, nullptr) << "the view class is not known to the view factory";
    if (creator == nullptr) return nullptr;
    EXPECT_STREQ(creator->getBaseViewName(), "CViewContainer");
    // create() hands back a plain view pointer; the cast relies on the creator having been looked
    // up under this very class name. The unique_ptr takes ownership.
    return std::unique_ptr<AmbrelLinkViewContainer>(static_cast<AmbrelLinkViewContainer*>(creator->create()));
}

}  // namespace

// Checks the editor without a window or a bundle: its template, its size, and what it refuses. The
// controller and view are reference-counted, so they are made with new and given back through
// release.
TEST(EditorViewTest, TheControllerMakesOnlyTheEditorViewAndItRefusesContentScaling) {
    auto* controller = new AmbrelLinkEditController();
    EXPECT_EQ(controller->getParameterCount(), 0);
    EXPECT_EQ(controller->createView("other"), nullptr);
    EXPECT_EQ(controller->createView(nullptr), nullptr);
    Vst::IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr) << "the controller made no editor";
    // The interface pointer is cast down to the concrete editor to reach templateName, description
    // and rootView. This holds only because the test links the editor class itself.
    auto* editor = static_cast<AmbrelLinkVST3Editor*>(view);
    EXPECT_EQ(editor->templateName(), "view");
    EXPECT_EQ(editor->description(), "ambrellink.uidesc");
    Vst::ViewRect size{};
    ASSERT_EQ(view->getSize(&size), Vst::kResultOk);
    EXPECT_EQ(size.getWidth(), 768);
    EXPECT_EQ(size.getHeight(), 445);
    auto* scaling = Vst::QueryInterface<Vst::IPlugViewContentScaleSupport>(view);
    ASSERT_NE(scaling, nullptr);
    EXPECT_EQ(scaling->setContentScaleFactor(2.0f), Vst::kResultFalse) << "the editor followed the host's scaling";
    // Balances the reference QueryInterface added; without it the view would outlive its own
    // release below.
    scaling->release();
    EXPECT_EQ(view->isPlatformTypeSupported(Vst::kPlatformTypeX11EmbedWindowID), Vst::kResultTrue);
    // Only an address to pass as a window. The type "HWND" has to be turned down before the
    // pointer is used, and the empty root view afterwards shows that nothing was built.
    int window = 0;
    EXPECT_EQ(view->attached(&window, "HWND"), Vst::kResultFalse) << "the editor took a window of another system";
    EXPECT_EQ(editor->rootView(), nullptr);
    view->release();
    controller->release();
}

// Sends each event to a fresh view and checks three things: the result returned to the framework,
// the picture left showing, and whether the document's region got an export task.
TEST(EditorViewTest, PointerEventsFollowTheActiveAreaAndTheLeftButtonOnly) {
    // These tests have no fixture, so the leftovers of earlier tests are cleared here. A region
    // file already on disk would be opened without an export, and the click row would then find no
    // task.
    ClearSharedFolder();
    RemoveFakeKorvo();
    struct Row {
        const char* what;
        bool withDocument;
        bool click;  // else a move
        CPoint where;
        CButtonState buttons;
        CMouseEventResult result;
        // A null value means the event must leave the background alone, which is compared with the
        // marker bitmap set before the event.
        const char* shown;  // "logo", "hover", "missing", or nullptr: unchanged
        bool opens;
    };
    // The rows probe the edges from both sides: x 25 and y 7 are inside while 24.9, 24 and 6 are
    // not, and y 438.9 is inside while 439 is not. A left click outside is still handled but
    // changes nothing. Left together with middle is not handled, so the buttons must be exactly
    // the left one.
    const Row rows[] = {
        {"move inside", true, false, {25, 7}, 0, kMouseEventHandled, "hover", false},
        {"move left of the area", true, false, {24.9, 100}, 0, kMouseEventHandled, "logo", false},
        {"move below the area", true, false, {100, 439}, 0, kMouseEventHandled, "logo", false},
        {"move at the last point inside", true, false, {743.5, 438.9}, 0, kMouseEventHandled, "hover", false},
        {"click at x 24", true, true, {24, 100}, kLButton, kMouseEventHandled, nullptr, false},
        {"click at y 6", true, true, {100, 6}, kLButton, kMouseEventHandled, nullptr, false},
        {"click at x 25, y 7", true, true, {25, 7}, kLButton, kMouseEventHandled, "logo", true},
        {"right click inside", true, true, {100, 100}, kRButton, kMouseEventNotHandled, nullptr, false},
        {"left click with the middle button held", true, true, {100, 100}, kLButton | kMButton,
         kMouseEventNotHandled, nullptr, false},
        {"move without a document", false, false, {100, 100}, 0, kMouseEventHandled, "missing", false},
        {"click without a document", false, true, {100, 100}, kLButton, kMouseEventHandled, "missing", false},
    };
    // Each row builds its own document and view. The document of the row before is destroyed at
    // the end of its pass, so the rows without one really run with no current controller.
    for (const Row& row : rows) {
        std::unique_ptr<MockDocument> document;
        AmbrelLinkARAPlaybackRegion* region = nullptr;
        if (row.withDocument) {
            document = std::make_unique<MockDocument>();
            auto* source = document->addSource("src", 44100, 1, {Constant(4410, 0.25f)});
            region = document->addRegion(document->addModification(source, "m"), std::string("R"), 0.0, 0.05);
        }
        std::unique_ptr<AmbrelLinkViewContainer> view = MakeView();
        ASSERT_TRUE(view);
        // A bitmap that is none of the view's own pictures, so an untouched background can be told
        // from one that was set again to the logo.
        const SharedBitmap before = std::make_shared<CBitmap>("as described");
        view->setBackground(before);
        // The row is const, and VSTGUI's mouse handlers take the point by non-const reference, so
        // they get a copy.
        CPoint where = row.where;
        const CMouseEventResult result =
            row.click ? view->onMouseDown(where, row.buttons) : view->onMouseMoved(where, row.buttons);
        EXPECT_EQ(result, row.result) << row.what;
        // Compares shared pointers, not pixels: the view has to show the very bitmap object it
        // keeps for that state.
        const SharedBitmap expected = row.shown == nullptr             ? before
                                      : std::string(row.shown) == "logo"  ? view->logo()
                                      : std::string(row.shown) == "hover" ? view->hover()
                                                                          : view->missingARA();
        EXPECT_EQ(view->getBackground(), expected)
            << row.what << ": shows " << view->getBackground()->getResourceName();
        // The marker keeps the default scale of 1, while the view's own pictures carry a scale
        // factor of 2.
        EXPECT_EQ(view->getBackground()->getScaleFactor(), row.shown == nullptr ? 1.0 : 2.0) << row.what;
        if (document) {
            // Asked before finishExports, which reaps the tasks. A started task stays listed until
            // then even if it has already finished, so the answer does not depend on timing.
            const bool opened = document->controller().findExportTask(region) != nullptr;
            EXPECT_EQ(opened, row.opens) << row.what << (row.opens ? ": the regions were not opened"
                                                                    : ": the regions were opened");
            document->finishExports();
        }
    }
}
