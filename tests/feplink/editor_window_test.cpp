// The bundle's editor in a workstation's X window: attached to the test host's window it shows the logo
// in a child window of the view's size, the host's pointer events sent to that window switch the picture
// on the screen and open the regions in the fake Korvo by the view's rules (a table of events), without a
// document the missing-ARA picture is shown, and removing the view takes its window away. The pictures on
// the screen are compared with the bundle's own at a point inside the active area and one on the left ring.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ara_vst3.h"
#include "feplink_test_home.h"
#include "mock_host.h"
#include "view_container.h"
#include "vst/vst_controller.h"
#include "vst/vst_factory.h"
#include "window_host.h"

using namespace Vst;

namespace {

const ARA::ARAFactory* windowTestARAFactory = nullptr;

// Points of the view where the three pictures differ: inside the active area (logo and hover differ) and
// on the left ring (the missing-ARA picture differs).
constexpr int kInsideX = 100;
constexpr int kInsideY = 60;
constexpr int kRingX = 239;
constexpr int kRingY = 222;

class EditorWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ClearSharedFolder();
        RemoveFakeKorvo();
        const std::string path = std::string(FEPLINK_BUNDLE_DIR) + "/Contents/x86_64-linux/FepLink.so";
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << "the bundle did not load: " << dlerror();
        auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(module, kGetFactoryProcName));
        ASSERT_NE(getFactory, nullptr);
        factory = IPtr<IPluginFactory>(getFactory(), true);
        controller = Create<IEditController>(1);
        ASSERT_TRUE(controller);
        view = IPtr<IPlugView>(controller->createView(kViewTypeEditor), true);
        ASSERT_TRUE(view);
        ASSERT_NE(host.display(), nullptr) << "no display to attach the view to";
        view->setFrame(&host);
    }
    void TearDown() override {
        if (view) view->removed();
        view.reset();
        controller.reset();
        factory.reset();
        RemoveFakeKorvo();
    }

    template <typename I>
    IPtr<I> Create(int classIndex) {
        PClassInfo info{};
        EXPECT_EQ(factory->getClassInfo(classIndex, &info), kResultOk);
        TUID iid;
        TuidFromText(iid, I::kIid);
        void* object = nullptr;
        EXPECT_EQ(factory->createInstance(info.cid, iid, &object), kResultOk);
        return IPtr<I>(static_cast<I*>(object), true);
    }

    // The view's one window in the host's window, or 0.
    unsigned long ViewWindow() {
        const std::vector<unsigned long> children = host.children();
        return children.size() == 1 ? children[0] : 0;
    }

    // Whether the view's window shows the picture of the bundle's resource file at both points; what
    // says where the test stands.
    void ExpectShown(const char* file, const std::string& what) {
        const std::string picture = std::string(FEPLINK_BUNDLE_DIR) + "/Contents/Resources/" + file;
        const unsigned long window = ViewWindow();
        for (const auto& [x, y] : {std::pair{kInsideX, kInsideY}, std::pair{kRingX, kRingY}}) {
            const uint32_t expected = PicturePixel(picture, x, y);
            const uint32_t shown = host.pixel(window, x, y);
            EXPECT_TRUE(CloseColours(shown, expected))
                << what << ": at " << x << ", " << y << " the window shows " << std::hex << shown << " where "
                << file << " has " << expected;
        }
    }

    TestWindowHost host;
    IPtr<IPluginFactory> factory;
    IPtr<IEditController> controller;
    IPtr<IPlugView> view;
};

}  // namespace

TEST_F(EditorWindowTest, TheLogoIsPaintedInAChildOfTheHostsWindowAndRemovingTheViewTakesItAway) {
    const std::string resources = std::string(FEPLINK_BUNDLE_DIR) + "/Contents/Resources/";
    ASSERT_FALSE(CloseColours(PicturePixel(resources + VSTGUI::kFepLinkLogoBitmap, kInsideX, kInsideY),
                              PicturePixel(resources + VSTGUI::kFepLinkHoverBitmap, kInsideX, kInsideY), 8))
        << "the logo and hover pictures do not differ where the test looks";
    ASSERT_FALSE(CloseColours(PicturePixel(resources + VSTGUI::kFepLinkLogoBitmap, kRingX, kRingY),
                              PicturePixel(resources + VSTGUI::kFepLinkMissingARABitmap, kRingX, kRingY), 8))
        << "the logo and missing-ARA pictures do not differ where the test looks";

    EXPECT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(host.destroyedWindow())),
                             kPlatformTypeX11EmbedWindowID),
              kResultFalse)
        << "the view took a window that is gone";
    EXPECT_EQ(host.handlers(), 0u);

    ASSERT_EQ(view->attached(host.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    const unsigned long window = ViewWindow();
    ASSERT_NE(window, 0u) << "the view made no window of its own in the host's, or more than one";
    WindowPlace place{};
    ASSERT_TRUE(host.place(window, &place));
    EXPECT_EQ(place.width, 768);
    EXPECT_EQ(place.height, 445);
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
    EXPECT_TRUE(place.viewable) << "the view's window is not shown";
    EXPECT_EQ(host.handlers(), 1u) << "the view did not register with the host's run loop";
    ExpectShown(VSTGUI::kFepLinkLogoBitmap, "attached");

    // No document controller exists in the bundle.
    ASSERT_TRUE(host.move(window, 300, 200, 0)) << "the view's handler did not hear the motion";
    ExpectShown(VSTGUI::kFepLinkMissingARABitmap, "moved without a document");

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(host.children().empty()) << "the view's window stayed in the host's";
    EXPECT_EQ(host.handlers(), 0u) << "the view stayed registered with the host's run loop";
}

TEST_F(EditorWindowTest, PointerEventsOnTheWindowSwitchThePictureAndOpenTheRegionsByTheViewsRules) {
    InstallFakeKorvo();
    IPtr<ARA::IMainFactory> mainFactory = Create<ARA::IMainFactory>(2);
    windowTestARAFactory = mainFactory->getFactory();
    auto document = std::make_unique<MockDocument>([](const ARA::HostInstance& araHost) {
        return static_cast<AmbrelLinkARADocumentController*>(
            windowTestARAFactory->createDocumentControllerWithDocument(araHost));
    });
    auto* source = document->addSource("src", 44100, 1, {Constant(4410, 0.25f)});
    auto* region = document->addRegion(document->addModification(source, "m"), std::string("R"), 0.0, 0.05);

    ASSERT_EQ(view->attached(host.parent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    const unsigned long window = ViewWindow();
    ASSERT_NE(window, 0u);

    struct Row {
        const char* what;
        unsigned int button;  // 0: a motion
        int x;
        int y;
        unsigned int state;  // X buttons and modifiers held
        const char* shown;
        bool opens;
    };
    const Row rows[] = {
        {"move to x 25, y 7", 0, 25, 7, 0, VSTGUI::kFepLinkHoverBitmap, false},
        {"move to x 24, y 6", 0, 24, 6, 0, VSTGUI::kFepLinkLogoBitmap, false},
        {"left click at x 24, y 6", kLeftButton, 24, 6, 0, VSTGUI::kFepLinkLogoBitmap, false},
        {"move back inside", 0, 25, 7, 0, VSTGUI::kFepLinkHoverBitmap, false},
        {"right click inside", kRightButton, 25, 7, 0, VSTGUI::kFepLinkHoverBitmap, false},
        {"left click inside with the middle button held", kLeftButton, 25, 7, kMiddleButtonHeld, VSTGUI::kFepLinkHoverBitmap,
         false},
        {"the wheel inside", kWheelUp, 25, 7, 0, VSTGUI::kFepLinkHoverBitmap, false},
        {"left click at x 25, y 7 with Shift and Caps Lock", kLeftButton, 25, 7, kShiftHeld | kCapsLockHeld,
         VSTGUI::kFepLinkLogoBitmap, true},
    };
    for (const Row& row : rows) {
        const bool heard =
            row.button == 0 ? host.move(window, row.x, row.y, row.state)
                            : host.press(window, row.x, row.y, row.button, row.state);
        ASSERT_TRUE(heard) << row.what << ": the view's handler heard nothing";
        ExpectShown(row.shown, row.what);
        const bool opened = document->controller().findExportTask(region) != nullptr;
        EXPECT_EQ(opened, row.opens) << row.what << (row.opens ? ": the regions were not opened"
                                                                : ": the regions were opened");
    }
    document->finishExports();
    const std::vector<std::string> opened = PathsOpenedInKorvo(1);
    ASSERT_EQ(opened.size(), 1u) << "Korvo was not asked to open the region once";
    EXPECT_EQ(opened[0].substr(opened[0].rfind('/') + 1), FileNameOf(region->getWavePath()));

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(host.children().empty());
    document.reset();
}
