// The main view's event entry fed recorded events, with fake consumers: the press kinds and their records,
// double clicks only near the press before, the release chain's order and early exits, the wheel's
// quantising, axes, zoom limits and panel throttle, the pinch, the key order, dropped files stopping at a
// full queue, and one pass of real SDL events through the view's tick.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "render/playback_state.h"
#include "audio_io/playback/transport.h"
#include "document/notes/note_set.h"
#include "document/timing/playback_mode.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "editor/editor_state_routines.h"
#include "editor/drag/drag_by_kind.h"
#include "editor/editor_mouse_down.h"
#include "editor/drag/press_state.h"
#include "editor/view/smooth_view_motion.h"
#include "editor/effects/temporal_effect_hover.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "editor/view/view_scroll_state.h"
#include "editor/view/view_time_axis.h"
#include "gui/main_opengl_view.h"
#include "gui/toolkit/view_event.h"
#include "gui/view_event_services.h"
#include "platform/backing_scale.h"
#include "platform/clocks.h"
#include "platform/main_window_slots.h"
#include "platform/mouse_tracking.h"
#include "platform/window_calls.h"
#include "render/output_format.h"
#include "scripting/host/command_contexts.h"
#include "platform/window_changes.h"
#include "support/scoped_hook.h"
#include "../editor/playback_teardown.h"

namespace {

// What the fakes saw, in the order they saw it.
std::vector<std::string> calls;
std::vector<PressRecord> presses;
std::vector<int32_t> pressViewKinds;
std::vector<int32_t> panelWheelAmounts;
std::vector<int32_t> pitchZoomSteps;
std::vector<int32_t> pitchScrolls;
std::vector<std::u16string> queuedFiles;
// The bracket depth the panels' wheel consumer last ran at.
uint32_t wheelDepth = 0;

// The fakes' answers.
bool menuBarTakes = false;
bool popupTakes = false;
bool panelsTake = false;
bool scriptTakesButton = false;
bool panelsScroll = false;
constexpr size_t kQueueCapacity = 400;

ViewEventServices FakeServices() {
    ViewEventServices services = InstalledHook(SetViewEventServices);
    services.FepScriptForShortcut = [](uint32_t character, uint32_t modifiers, int32_t start, int32_t) {
        calls.push_back("shortcut " + std::to_string(character) + " " + std::to_string(modifiers) + " " +
                        std::to_string(start));
        return false;
    };
    services.MenuBarButtonEvent = [](int32_t, int32_t, int32_t, bool release, int32_t viewKind) {
        calls.push_back("menu bar " + std::to_string(release) + " " + std::to_string(viewKind));
        return menuBarTakes;
    };
    services.DispatchPopupCommand = [](int32_t, int32_t, int32_t, int32_t) {
        calls.push_back("popup");
        return popupTakes;
    };
    services.PanelsOnMouseButton = [](int32_t, int32_t, int32_t, int32_t, int32_t) {
        calls.push_back("panels");
        return panelsTake;
    };
    services.PanelsScrollWheel = [](int32_t amount, int32_t) {
        panelWheelAmounts.push_back(amount);
        wheelDepth = ScriptContextDepth;
        return panelsScroll;
    };
    services.DeliverMouseButtonEvent = [](bool, int32_t, int32_t, uint32_t) {
        calls.push_back("script button");
        return scriptTakesButton;
    };
    services.EditorOnMouseMove = [](int32_t, int32_t x, int32_t y, int32_t, int32_t, int32_t) {
        calls.push_back("move " + std::to_string(x) + " " + std::to_string(y));
    };
    services.RubberBandMove = [] { calls.push_back("rubber band"); };
    services.ApplyDeferredSelect = [] { calls.push_back("deferred select"); };
    services.RemoveTemporalEffect = [](int32_t index) { calls.push_back("remove effect " + std::to_string(index)); };
    services.PitchZoomStep = [](int32_t step, int32_t) { pitchZoomSteps.push_back(step); };
    services.PitchScrollBy = [](int32_t pixels) { pitchScrolls.push_back(pixels); };
    services.OpenFileByExtension = [](const char16_t* path) {
        if (queuedFiles.size() >= kQueueCapacity) return false;
        queuedFiles.emplace_back(path);
        return true;
    };
    services.OpenFileQueueCount = [] { return static_cast<int32_t>(queuedFiles.size()); };
    services.ScheduleOpenQueuedFiles = [](int32_t delay) { calls.push_back("open queue " + std::to_string(delay)); };
    return services;
}

void RecordPress(const PressRecord* record, int32_t viewKind) {
    presses.push_back(*record);
    pressViewKinds.push_back(viewKind);
}

void RecordTrackingEnd() { calls.push_back("end tracking"); }

class ViewEventEntry : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("event test", 0, 0, 320, 200, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        MainWindowSlots[kMainWindowSlot] = WindowHandleFromSDL(window_);
        view_ = std::make_unique<QDOpenGLView>(window_, 3, nullptr);
        calls.clear();
        presses.clear();
        pressViewKinds.clear();
        panelWheelAmounts.clear();
        pitchZoomSteps.clear();
        pitchScrolls.clear();
        queuedFiles.clear();
        menuBarTakes = popupTakes = panelsTake = scriptTakesButton = panelsScroll = false;
        ViewZoomX = 4.0f;
        ViewScrollX = 1000.0f;
        // The furthest scroll as the view's geometry would set it for that track; an earlier test's
        // geometry may have left a shorter one.
        savedScrollMax_ = ViewScrollMaxX;
        ViewScrollMaxX = 2480;
        LastPanelWheelTick = static_cast<int32_t>(GetTickCount() - 1000);
        // A current track 100 s long and without bar lines (so the zoom keeps its fixed limits), so that
        // time scrolls have room to glide.
        DLTrackFree(&DLTracks[0]);
        DLTracks[0] = DLTrack{};
        DLTracks[0].flags = kTrackSlotInUse;
        DLTracks[0].timeStep = 0.01;
        DLTracks[0].startTime = 100.0f;
        DLNumTracks = 1;
        DLCurrentTrack = 0;
    }

    void TearDown() override {
        // A click on a note plays the selection: the player must be gone before the next test.
        EXPECT_TRUE(StopPlaybackAndWait()) << "a playback the test started did not end";
        view_.reset();
        MainWindowSlots[kMainWindowSlot] = 0;
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ResetMouseTracking();
        DragAction = 0;
        AuditionOnRelease = StopPreviewOnRelease = SuppressAudition = DeferredSelect = DeferredToggle = 0;
        ScriptTookPress = RubberBandActive = HoverTested = IgnoreMouseUp = 0;
        PlayOnModifierRelease = PlayOnKeyRelease = PaletteDragOverView = NoteMoveMovedX = NoteMoveMovedY = 0;
        HoverNote = -1;
        HoverGroup = 0;
        WaveEditorNote = -1;
        PendingPointRemoval = -1;
        ScrollBarPressFlags = {};
        ViewZoomX = 4.0f;
        ViewScrollX = 0.0f;
        ViewZoomToFit = 0;
        ViewScrollMaxX = savedScrollMax_;
        SmoothScrollCancel();
        DLTrackFree(&DLTracks[0]);
        DLTracks[0] = DLTrack{};
        DLNumTracks = 0;
        DLCurrentTrack = -1;
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<QDOpenGLView> view_;
    int32_t savedScrollMax_ = 0;
    ScopedHook<ViewEventServices> services_{SetViewEventServices, FakeServices()};
    ScopedHook<EditorMouseDownHook> pressHook_{SetEditorMouseDownHook, RecordPress};
    ScopedHook<MouseTrackingHooks> trackingHooks_{SetMouseTrackingHooks, MouseTrackingHooks{nullptr, RecordTrackingEnd, nullptr}};
};

ViewEvent PointerAt(float x, float y) {
    ViewEvent event;
    event.x = x;
    event.y = y;
    return event;
}

}  // namespace

TEST_F(ViewEventEntry, EachPressReachesTheEditorAsItsKind) {
    struct Row {
        const char* name;
        int32_t button;
        int32_t clicks;
        uint64_t flags;
        int32_t hoverNote;
        uint32_t kind;
        bool tracked;
        bool audition;
    };
    const Row rows[] = {
        {"a single click on empty space", 0, 1, 0, -1, PressButtonDown, true, false},
        {"a single click on a note", 0, 1, 0, 12, PressButtonDown, true, true},
        {"a double click", 0, 2, 0, 12, PressDoubleClick, false, false},
        {"an Option double click", 0, 2, kEventFlagOption, -1, PressOptionDoubleClick, false, false},
        {"a right click", 1, 1, 0, 12, PressSecondaryButton, false, false},
        {"a Control click", 0, 1, kEventFlagControl, 12, PressControlClick, false, false},
        {"a Control double click", 0, 2, kEventFlagControl, -1, PressControlClick, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        presses.clear();
        pressViewKinds.clear();
        // A press left over from before must not turn a context press into a drag.
        ResetMouseTracking();
        const bool contextPress = row.button == 1 || (row.flags & kEventFlagControl) != 0;
        if (contextPress) BeginMouseTracking(WindowHandleFromSDL(window_), 1, 1, kPressKindSingleClick);
        HoverNote = row.hoverNote;
        AuditionOnRelease = 0;
        DeferredSelect = DeferredToggle = 1;
        ViewEvent event = PointerAt(41.5f, 31.0f);
        event.clickCount = row.clicks;
        event.modifierFlags = row.flags;
        if (row.button == 1) {
            view_->rightMouseDown(event);
        } else {
            view_->mouseDown(event);
        }
        ASSERT_EQ(presses.size(), 1u) << "the press did not reach the editor once";
        EXPECT_EQ(presses[0].kind, row.kind) << "wrong press kind";
        EXPECT_EQ(presses[0].x, 40) << "x should be the point minus 1, truncated";
        EXPECT_EQ(presses[0].negY, -30) << "negY should be minus the top-down y minus 1";
        EXPECT_EQ(presses[0].tag, -1) << "a press from the view carries tag -1";
        EXPECT_EQ(pressViewKinds[0], kMainViewKind) << "the press should name the main view";
        EXPECT_EQ(MouseTracking.isPressed, row.tracked) << "drag tracking should follow only a single click";
        EXPECT_EQ(AuditionOnRelease != 0, row.audition) << "only a single click over a note plays at release";
        EXPECT_EQ(DeferredSelect, 0) << "every press clears the deferred selection";
        EXPECT_EQ(DeferredToggle, 0) << "every press clears the deferred toggle";
        XYPoint pointer{};
        GetMouse(&pointer);
        EXPECT_EQ(pointer.x, 40) << "the press should record the pointer for the platform's queries";
        EXPECT_EQ(pointer.y, 30) << "the press should record the pointer for the platform's queries";
        ResetMouseTracking();
    }
}

TEST_F(ViewEventEntry, TheReleaseIsOfferedInOrderUntilOneUsesIt) {
    struct Row {
        const char* name;
        void (*arrange)();
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"a swallowed release only ends the tracking", [] { IgnoreMouseUp = 1; }, {"end tracking"}},
        {"the menu bar takes it: all three still hear it",
         [] { menuBarTakes = true; },
         {"menu bar 1 3", "popup", "panels", "end tracking"}},
        {"the popup takes it", [] { popupTakes = true; }, {"menu bar 1 3", "popup", "panels", "end tracking"}},
        {"a panel takes it", [] { panelsTake = true; }, {"menu bar 1 3", "popup", "panels", "end tracking"}},
        {"a script binding takes it",
         [] {
             scriptTakesButton = true;
             DeferredSelect = HoverTested = 1;
         },
         {"menu bar 1 3", "popup", "panels", "script button", "end tracking"}},
        {"a pressed scroll bar keeps it from the scripts",
         [] {
             scriptTakesButton = true;
             ScrollBarPressFlags.pressed[2] = 1;
         },
         {"menu bar 1 3", "popup", "panels", "end tracking"}},
        {"a window drag keeps it from the scripts",
         [] {
             scriptTakesButton = true;
             DragAction = 14;
         },
         {"menu bar 1 3", "popup", "panels", "end tracking"}},
        {"a plain click on a selected note selects it alone",
         [] { DeferredSelect = HoverTested = 1; },
         {"menu bar 1 3", "popup", "panels", "script button", "deferred select", "end tracking"}},
        {"no deferred selection after a rubber band",
         [] { DeferredSelect = HoverTested = RubberBandActive = 1; },
         {"menu bar 1 3", "popup", "panels", "script button", "end tracking"}},
        {"no deferred selection when the script took the press",
         [] { DeferredSelect = HoverTested = ScriptTookPress = 1; },
         {"menu bar 1 3", "popup", "panels", "script button", "end tracking"}},
        {"a deferred toggle ends the release before the selection",
         [] {
             HoverNote = 3;
             DeferredToggle = DeferredSelect = 1;
         },
         {"menu bar 1 3", "popup", "panels", "script button", "end tracking"}},
        {"a temporal effect is removed before anyone hears the release",
         [] {
             PendingPointRemoval = 2;
             menuBarTakes = true;
         },
         {"remove effect 2", "menu bar 1 3", "popup", "panels", "end tracking"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        calls.clear();
        menuBarTakes = popupTakes = panelsTake = scriptTakesButton = false;
        IgnoreMouseUp = DeferredSelect = DeferredToggle = HoverTested = RubberBandActive = ScriptTookPress = 0;
        HoverNote = -1;
        DragAction = 0;
        ScrollBarPressFlags = {};
        row.arrange();
        view_->mouseUp(PointerAt(10, 10));
        EXPECT_EQ(calls, row.expected) << "the release went to the wrong consumers or in the wrong order";
        EXPECT_EQ(IgnoreMouseUp, 0) << "the swallowed release should be used up";
        EXPECT_EQ(PendingPointRemoval, -1) << "the pending effect removal should be done";
        EXPECT_EQ(AuditionOnRelease, 0) << "the release should leave no audition pending";
    }
}

TEST_F(ViewEventEntry, APlainClickOnANotePlaysTheSelectionAtTheRelease) {
    // One track with one selected note; the silent playback mode makes a start record its track and range
    // without opening the audio device.
    uint32_t selectedNote = 0;
    NoteSet selection{};
    selection.indexes = &selectedNote;
    selection.count = 1;
    selection.capacity = 1;
    selection.start = 1.0f;
    selection.end = 2.0f;
    selection.track = kNoteSetFollowsCurrent;
    NoteSet* const savedSelection = NoteSelectionSet;
    const uint32_t savedTrackCount = DLNumTracks;
    const uint32_t savedMode = PlaybackModeSetting;
    const WaveFormat savedFormat = OutputFormat;
    NoteSelectionSet = &selection;
    DLNumTracks = 1;
    DLCurrentTrack = 0;
    DLTracks[0].flags = kTrackSlotInUse;
    DLTracks[0].sourceFormat.sampleRate = 48000;
    DLTracks[0].sourceFormat.bitsPerSample = 24;
    PlaybackModeSetting = kPlaybackModeSilent;

    struct Row {
        const char* name;
        uint32_t dragAction;
        uint8_t suppress;
        bool plays;
    };
    const Row rows[] = {
        {"a plain click on a note", 0, 0, true},
        {"a click after a scroll thumb was dragged", 12, 0, false},
        {"a click after a panel drag", 32, 0, false},
        {"a click the border area took", 0, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlaybackTrack = -1;
        PlaybackPreviewing = false;
        HoverNote = 3;
        view_->mouseDown(PointerAt(50, 50));
        ASSERT_EQ(AuditionOnRelease, 1) << "a press over a note should ask for an audition at the release";
        DragAction = row.dragAction;
        SuppressAudition = row.suppress;
        view_->mouseUp(PointerAt(50, 50));
        EXPECT_EQ(PlaybackTrack == 0, row.plays) << "wrong audition at the release";
        if (row.plays) {
            EXPECT_TRUE(PlaybackPreviewing) << "the audition should play the selection's range";
        }
        EXPECT_EQ(AuditionOnRelease, 0) << "the release should use up the audition";
        EXPECT_EQ(SuppressAudition, 0) << "the release should clear the suppression";
    }

    PlaybackTrack = -1;
    PlaybackPreviewing = false;
    PlaybackModeSetting = savedMode;
    OutputFormat = savedFormat;
    DLTracks[0] = DLTrack{};
    DLNumTracks = savedTrackCount;
    NoteSelectionSet = savedSelection;
}

TEST_F(ViewEventEntry, AMenuWindowEndsTheTrackingBeforeOfferingTheRelease) {
    SDL_Window* menuWindow = SDL_CreateWindow("menu", 0, 0, 100, 80, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(menuWindow, nullptr) << SDL_GetError();
    {
        QDOpenGLView menuView(menuWindow, 2, nullptr);
        DeferredSelect = HoverTested = 1;
        menuView.mouseUp(PointerAt(10, 10));
    }
    SDL_DestroyWindow(menuWindow);
    const std::vector<std::string> expected = {"end tracking", "menu bar 1 2", "popup", "panels"};
    EXPECT_EQ(calls, expected) << "a menu window's release should end the tracking, then reach only the menus";
}

TEST_F(ViewEventEntry, TheWheelScrollsAndZoomsByItsQuantisedSteps) {
    struct Row {
        const char* name;
        float dx, dy;
        int32_t phase;
        uint64_t flags;
        float zoomBefore;
        float zoomAfter;
        float scrollAfter;  // where the glide lands; for a zoom, the time under the pointer is kept instead
        std::vector<int32_t> panelAmounts;
        std::vector<int32_t> pitchScroll;
        std::vector<int32_t> pitchZoom;
    };
    const Row rows[] = {
        // Scrolls: panels first (3 x -d for a wheel), then the axis.
        {"a small vertical notch scrolls pitch up one step", 0, 2, 0, 0, 4, 4, 1000, {-3}, {24}, {}},
        {"a long vertical travel scrolls three steps", 0, 10, 0, 0, 4, 4, 1000, {-9}, {72}, {}},
        {"Option scrolls pitch ten times as far", 0, -2, 0, kEventFlagOption, 4, 4, 1000, {3}, {-240}, {}},
        {"a horizontal wheel scrolls time", -8, 0, 0, 0, 4, 4, 1096, {6}, {}, {}},
        {"a trackpad's vertical swipe scrolls pitch", 0, 4, 1, 0, 4, 4, 1000, {-1}, {8}, {}},
        {"a trackpad's sideways swipe scrolls time", -4, 0, 1, 0, 4, 4, 1016, {1}, {}, {}},
        {"a scroll never goes before time 0", 40, 0, 1, kEventFlagOption, 4, 4, 0, {-10}, {}, {}},
        // Zooms: nothing reaches the panels.
        {"Command and the wheel up zoom in by 1.1", 0, 4, 0, kEventFlagCommand, 4, 4.4f, 1000, {}, {}, {}},
        {"Command and the wheel down zoom out by 1/1.1", 0, -4, 0, kEventFlagCommand, 4, 4 * 0.90909094f, 1000, {}, {}, {}},
        {"the zoom stops at 48", 0, 4, 0, kEventFlagCommand, 47, 48, 1000, {}, {}, {}},
        {"the zoom stops at the smallest zoom", 0, -4, 0, kEventFlagCommand, 0.105f, 0.1f, 1000, {}, {}, {}},
        {"Shift and Command zoom pitch", 0, -4, 0, kEventFlagCommand | kEventFlagShift, 4, 4, 1000, {}, {}, {1}},
        {"a trackpad's vertical pinch-scroll with Shift zooms pitch", 0, 4, 1, kEventFlagShift, 4, 4, 1000, {}, {}, {-1}},
    };
    ViewPitchRange[0] = 40.0f;
    ViewPitchRange[1] = 60.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        panelWheelAmounts.clear();
        pitchScrolls.clear();
        pitchZoomSteps.clear();
        ViewZoomX = row.zoomBefore;
        ViewScrollX = 1000.0f;
        if (row.scrollAfter == 0.0f) ViewScrollX = 10.0f;
        LastPanelWheelTick = static_cast<int32_t>(GetTickCount() - 1000);
        ViewEvent event = PointerAt(50, 50);
        event.scrollingDeltaX = row.dx;
        event.scrollingDeltaY = row.dy;
        event.phase = row.phase;
        event.modifierFlags = row.flags;
        const bool zooms = row.zoomAfter != row.zoomBefore;
        const float timeAtPointer = ViewXToTime(EditorPointer.x);
        view_->scrollWheel(event);
        SmoothScrollStep(true);
        EXPECT_FLOAT_EQ(ViewZoomX, row.zoomAfter) << "wrong time zoom";
        if (zooms) {
            EXPECT_NEAR(ViewXToTime(EditorPointer.x), timeAtPointer, 1e-3f)
                << "the zoom moved the time under the pointer";
        } else {
            EXPECT_FLOAT_EQ(ViewScrollX, row.scrollAfter) << "wrong time scroll";
        }
        EXPECT_EQ(panelWheelAmounts, row.panelAmounts) << "wrong amounts offered to the side panels";
        EXPECT_EQ(pitchScrolls, row.pitchScroll) << "wrong pitch scroll";
        EXPECT_EQ(pitchZoomSteps, row.pitchZoom) << "wrong pitch zoom step";
    }
    ViewPitchRange[0] = 24.0f;
    ViewPitchRange[1] = 97.0f;
}

TEST_F(ViewEventEntry, TheWheelDefersToDragsPanelsAndTheWholePitchRange) {
    ViewEvent notch = PointerAt(50, 50);
    notch.scrollingDeltaY = 4;

    DragAction = 1;
    view_->scrollWheel(notch);
    EXPECT_TRUE(panelWheelAmounts.empty() && pitchScrolls.empty()) << "a wheel during a drag must be ignored";
    DragAction = 0;

    panelsScroll = true;
    view_->scrollWheel(notch);
    EXPECT_EQ(panelWheelAmounts.size(), 1u) << "the panels should be offered the wheel";
    EXPECT_TRUE(pitchScrolls.empty()) << "a wheel a panel used must not scroll the view too";
    panelsScroll = false;

    // The pitch axis already shows the whole range: a vertical wheel scrolls time, its sign reversed.
    ViewPitchRange[0] = FullPitchRange[0];
    ViewPitchRange[1] = FullPitchRange[1];
    view_->scrollWheel(notch);
    EXPECT_TRUE(SmoothScrollActive()) << "the wheel's time scroll does not glide";
    SmoothScrollStep(true);
    EXPECT_TRUE(pitchScrolls.empty()) << "a whole pitch range leaves nothing to scroll in pitch";
    EXPECT_FLOAT_EQ(ViewScrollX, 1048.0f) << "the vertical wheel should scroll time instead, its sign reversed";

    // Trackpad scrolls reach the panels at most every 50 ms; one inside that time is dropped whole.
    ViewPitchRange[0] = 40.0f;
    panelWheelAmounts.clear();
    ViewEvent swipe = PointerAt(50, 50);
    swipe.scrollingDeltaX = -4;
    swipe.phase = 1;
    LastPanelWheelTick = static_cast<int32_t>(GetTickCount() - 1000);
    view_->scrollWheel(swipe);
    SmoothScrollStep(true);
    const float afterFirst = ViewScrollX;
    // The last panel scroll is made to lie ahead of now, so a slow machine cannot step past the 50 ms.
    LastPanelWheelTick = static_cast<int32_t>(GetTickCount() + 1000);
    view_->scrollWheel(swipe);
    SmoothScrollStep(true);
    EXPECT_EQ(panelWheelAmounts.size(), 1u) << "a second swipe within 50 ms should not reach the panels";
    EXPECT_FLOAT_EQ(ViewScrollX, afterFirst) << "a swipe within 50 ms should be dropped whole";

    // A momentum swipe with Command zooms nothing.
    ViewEvent momentum = PointerAt(50, 50);
    momentum.scrollingDeltaY = 8;
    momentum.momentumPhase = 1;
    momentum.modifierFlags = kEventFlagCommand;
    view_->scrollWheel(momentum);
    EXPECT_FLOAT_EQ(ViewZoomX, 4.0f) << "momentum must not zoom";
    ViewPitchRange[0] = 24.0f;
    ViewPitchRange[1] = 97.0f;
}

TEST_F(ViewEventEntry, APinchZoomsTimeWithinItsLimitsOrStepsPitch) {
    struct Row {
        const char* name;
        float magnification;
        uint64_t flags;
        float zoomBefore;
        float zoomAfter;
        std::vector<int32_t> pitchZoom;
    };
    const Row rows[] = {
        {"spreading zooms in", 0.5f, 0, 4, 6, {}},
        {"pinching zooms out", -0.5f, 0, 4, 2, {}},
        {"never past 48", 1.0f, 0, 40, 48, {}},
        {"never below the smallest zoom", -0.9f, 0, 0.5f, 0.1f, {}},
        {"with Shift a spread steps pitch in", 0.2f, kEventFlagShift, 4, 4, {-1}},
        {"with Command a pinch steps pitch out", -0.2f, kEventFlagCommand, 4, 4, {1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pitchZoomSteps.clear();
        ViewZoomX = row.zoomBefore;
        ViewZoomToFit = 1;
        ViewEvent event = PointerAt(5, 5);
        event.magnification = row.magnification;
        event.modifierFlags = row.flags;
        view_->magnifyWithEvent(event);
        EXPECT_FLOAT_EQ(ViewZoomX, row.zoomAfter) << "wrong time zoom";
        EXPECT_EQ(pitchZoomSteps, row.pitchZoom) << "wrong pitch zoom step";
        EXPECT_EQ(ViewZoomToFit, row.pitchZoom.empty() ? 0 : 1) << "only a time zoom leaves the zoom to fit";
    }
}

// The main menu's key equivalents take their keys before the view (the main window's key filter), so a
// key the view gets goes to the FepScript shortcuts first.
TEST_F(ViewEventEntry, AKeyGoesToTheShortcutsFirst) {
    ViewEvent key;
    key.keyCode = 0;
    key.character = u'a';
    key.modifierFlags = kEventFlagCommand | kEventFlagShift;
    view_->keyDown(key);
    const std::vector<std::string> expected = {"shortcut 97 6 1"};
    EXPECT_EQ(calls, expected) << "the key should reach the FepScript shortcuts with its character and mask";

    struct Row {
        int32_t keyCode;
        char16_t character;
        int32_t message;
    };
    const Row rows[] = {{0, u'a', 0x0061}, {126, 0, 0x7E00}, {36, u'\r', 0x240D}, {0xFF, u'x', -136}};
    for (const Row& row : rows) {
        ViewEvent event;
        event.keyCode = row.keyCode;
        event.character = row.character;
        EXPECT_EQ(ViewEventKeyMessage(event), row.message) << "wrong key message for key code " << row.keyCode;
    }
}

TEST_F(ViewEventEntry, OptionChangesRerunTheHoverAndTheRubberBand) {
    ViewScrollX = 100.0f;
    // The pointer comes to rest at view point (20, 30): the hover of that move is where Option re-runs it.
    ViewEvent moved;
    moved.x = 21.0f;
    moved.y = 31.0f;
    view_->mouseDragged(moved);
    ASSERT_FALSE(calls.empty());
    const std::string hoverAtPointer = calls.front();
    EXPECT_EQ(hoverAtPointer, "move 120 30") << "a pointer move should hover at its content x and view y";
    calls.clear();
    RubberBandActive = 1;
    ViewEvent option;
    option.keyCode = 58;
    option.modifierFlags = kEventFlagOption;
    view_->flagsChanged(option);
    const std::vector<std::string> expected = {hoverAtPointer, "rubber band"};
    EXPECT_EQ(calls, expected) << "Option should re-run the hover where the pointer is (not above the view) "
                                  "and the rubber band";
    EXPECT_EQ(PreviousModifierFlags, kEventFlagOption) << "the flags should be kept for the next change";

    calls.clear();
    ViewEvent shift;
    shift.keyCode = 56;
    shift.modifierFlags = 0;
    PlayOnModifierRelease = 1;
    view_->flagsChanged(shift);
    EXPECT_TRUE(calls.empty()) << "a Shift change should not re-run the hover";
    EXPECT_EQ(PlayOnModifierRelease, 0) << "a modifier change uses up the pending audition";
}

TEST_F(ViewEventEntry, ADropQueuesFilesUntilTheQueueIsFull) {
    std::vector<std::string> paths;
    for (int i = 0; i < 500; ++i) paths.push_back("/music/take" + std::to_string(i) + ".wav");
    paths[0] = "/" + std::string(1500, 'a');
    EXPECT_TRUE(view_->performDragOperation(paths)) << "a drop should always be accepted";
    EXPECT_EQ(queuedFiles.size(), kQueueCapacity) << "a drop of 500 files should queue 400";
    EXPECT_EQ(queuedFiles[0].size(), 1023u) << "a dropped path should be cut to 1023 units";
    EXPECT_EQ(queuedFiles[399], u"/music/take399.wav") << "the files should be queued in order";
    EXPECT_EQ(calls, std::vector<std::string>{"open queue 0"}) << "the queue should be run at once, once";

    calls.clear();
    queuedFiles.clear();
    ScopedHook<ViewEventServices> refusing{SetViewEventServices, [] {
        ViewEventServices services = FakeServices();
        services.OpenFileByExtension = [](const char16_t*) { return true; };
        return services;
    }()};
    view_->performDragOperation({"/notes.txt"});
    EXPECT_TRUE(calls.empty()) << "an empty queue should not be run";
}

TEST_F(ViewEventEntry, SdlEventsReachTheirHandlersThroughTheTick) {
    const uint32_t windowId = SDL_GetWindowID(window_);
    auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); };
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.windowID = windowId;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.clicks = 1;
    down.button.x = 21;
    down.button.y = 11;
    push(down);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    push(up);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = windowId;
    wheel.wheel.preciseY = 1.0f;
    wheel.wheel.y = 1;
    push(wheel);
    SDL_Event dropBegin{};
    dropBegin.type = SDL_DROPBEGIN;
    dropBegin.drop.windowID = windowId;
    push(dropBegin);
    for (const char* path : {"/a.wav", "/b.fep"}) {
        SDL_Event drop{};
        drop.type = SDL_DROPFILE;
        drop.drop.windowID = windowId;
        drop.drop.file = SDL_strdup(path);
        push(drop);
    }
    SDL_Event dropEnd = dropBegin;
    dropEnd.type = SDL_DROPCOMPLETE;
    push(dropEnd);

    view_->tick();

    const uint32_t depthThroughTick = wheelDepth;
    ViewEvent notch = PointerAt(5, 5);
    notch.scrollingDeltaY = 4;
    view_->scrollWheel(notch);
    EXPECT_EQ(depthThroughTick, wheelDepth) << "an event from the tick should run in one bracket of its own";

    ASSERT_EQ(presses.size(), 1u) << "the button press should reach the editor";
    EXPECT_EQ(presses[0].x, 20) << "the press should carry the pointer's x";
    EXPECT_EQ(presses[0].kind, PressButtonDown) << "a single left click is a button-down press";
    EXPECT_NE(std::find(calls.begin(), calls.end(), "panels"), calls.end()) << "the release should reach the panels";
    EXPECT_EQ(panelWheelAmounts.size(), 2u) << "the wheel should be offered to the panels";
    const std::vector<std::u16string> expected = {u"/a.wav", u"/b.fep"};
    EXPECT_EQ(queuedFiles, expected) << "both dropped files should be queued";
}

// SDL counts a press within its double-click time and 32 pixels of the one before as the next click. A
// click on a panel's title followed quickly by a press on a slider's knob a row below (as a hand that
// opens the Level panel and takes its knob does) must still reach the editor as a plain press, which
// starts the slider's drag; a double click is a second press at the same place.
TEST_F(ViewEventEntry, APressCountsAsADoubleClickOnlyNearThePressBefore) {
    struct Row {
        const char* what;
        int32_t x;
        int32_t y;
        uint8_t sdlClicks;  // as SDL's own counting gives them
        uint32_t kind;
    };
    const Row rows[] = {
        {"a click on a panel's title", 820, 114, 1, PressButtonDown},
        {"a press on a knob 28 and 26 points away, soon after", 848, 140, 2, PressButtonDown},
        {"a second press on that knob", 850, 142, 3, PressDoubleClick},
        {"a third press on it", 849, 141, 4, PressButtonDown},
        {"a press there after the double-click time", 849, 141, 1, PressButtonDown},
        {"a press just past the double-click distance", 849 + kDoubleClickDistance + 1, 141, 2, PressButtonDown},
    };
    const uint32_t windowId = SDL_GetWindowID(window_);
    for (const Row& row : rows) {
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.windowID = windowId;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.clicks = row.sdlClicks;
        down.button.x = row.x + 1;
        down.button.y = row.y + 1;
        SDL_Event up = down;
        up.type = SDL_MOUSEBUTTONUP;
        ASSERT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
        ASSERT_EQ(SDL_PushEvent(&up), 1) << SDL_GetError();
    }
    // One tick takes them all, as a busy program finds them queued.
    view_->tick();
    ASSERT_EQ(presses.size(), std::size(rows)) << "every press should reach the editor";
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(presses[i].x, rows[i].x) << rows[i].what;
        EXPECT_EQ(presses[i].kind, rows[i].kind) << rows[i].what;
    }
}

TEST_F(ViewEventEntry, AWindowDragStartsFromTheWindowsFrameAsItIsNow) {
    StoredWindowFrame = {0, 0, 0, 0};
    SDL_SetWindowPosition(window_, 70, 50);
    SDL_PumpEvents();
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SetMousePosition(Point{9, 12});
    BeginWindowDrag();
    EXPECT_EQ(StoredWindowFrame.left, x) << "the window's frame should be stored afresh";
    EXPECT_EQ(StoredWindowFrame.top, y) << "the window's frame should be stored afresh";
    EXPECT_EQ(StoredWindowFrame.right - StoredWindowFrame.left, 320) << "the frame should span the window";
    EXPECT_EQ(DragAction, 14u) << "the window drag should start";
    EXPECT_EQ(DragOriginX, 12 + x) << "the drag should start from the pointer on the screen";
    StoredWindowFrame = {0, 0, 0, 0};
}

TEST(ViewEventFlags, SdlModifiersMapToTheirKeys) {
    struct Row {
        uint16_t sdl;
        uint64_t flags;
    };
    const Row rows[] = {
        {KMOD_LCTRL, kEventFlagCommand},
        {KMOD_RALT, kEventFlagOption},
        {KMOD_LGUI, kEventFlagControl},
        {KMOD_RSHIFT, kEventFlagShift},
        {KMOD_LCTRL | KMOD_LSHIFT | KMOD_NUM, kEventFlagCommand | kEventFlagShift},
        {KMOD_NONE, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(EventFlagsFromSDL(row.sdl), row.flags) << "wrong flags for SDL modifiers " << row.sdl;
    }
}

// Control held for a wheel turn and released at once: all three events are fetched before the turn is
// handled, when SDL's keyboard state already says Control is up. The turn keeps the Control of the key
// events before it, and the pointer event after the release has none.
TEST(ViewEventFlags, AWheelTurnKeepsTheModifiersOfTheKeysBeforeIt) {
    SDL_Event control{};
    control.type = SDL_KEYDOWN;
    control.key.keysym.scancode = SDL_SCANCODE_LCTRL;
    control.key.keysym.sym = SDLK_LCTRL;
    control.key.keysym.mod = KMOD_LCTRL;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1.0f;
    SDL_Event release = control;
    release.type = SDL_KEYUP;
    release.key.keysym.mod = KMOD_NONE;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;

    NoteDeliveredEvent(control);
    NoteDeliveredEvent(wheel);
    EXPECT_EQ(ViewEventFromSDL(wheel).modifierFlags, kEventFlagCommand) << "the turn lost the Control held for it";
    NoteDeliveredEvent(release);
    NoteDeliveredEvent(motion);
    EXPECT_EQ(ViewEventFromSDL(motion).modifierFlags, 0u) << "a move after the release still has Control";
}

namespace {

uint32_t depthInWindowHandler = 0;

// The owner's window handler, as the main window's notifications are written: one command of its own.
void OwnerWindowHandler(const SDL_Event&) {
    BeginAppCommand(true, false);
    depthInWindowHandler = ScriptContextDepth;
    EndAppCommand();
}

}  // namespace

TEST_F(ViewEventEntry, AWindowEventLeavesTheCommandDepthAsItWas) {
    // A bracket opened around the owner's own bracket nested the two and left the depth one higher
    // after every window event, so the next frame's command was no longer the outermost one and the
    // frame was never drawn.
    view_.reset();
    view_ = std::make_unique<QDOpenGLView>(window_, 3, OwnerWindowHandler);
    EndAppCommand();  // idle in the run loop, as between two ticks
    const uint32_t before = ScriptContextDepth;
    SDL_Event moved{};
    moved.type = SDL_WINDOWEVENT;
    moved.window.windowID = SDL_GetWindowID(window_);
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    ASSERT_EQ(SDL_PushEvent(&moved), 1) << SDL_GetError();
    depthInWindowHandler = 12345;
    view_->tick();
    EXPECT_NE(depthInWindowHandler, 12345u) << "the window event did not reach the owner's handler";
    EXPECT_EQ(ScriptContextDepth, before) << "a window event left the command depth changed";
    BeginAppCommand(false, false);
}
