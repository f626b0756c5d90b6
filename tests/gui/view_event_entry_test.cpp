// The main view's event entry fed recorded events, reaching the program's own consumers: the press kinds
// and their records, double clicks only near the press before, the release chain's early exits, the
// wheel's quantising, axes, zoom limits and the side panels first with their throttle, the pinch, the
// FepScript shortcuts before the editor's keys, the hover and rubber band again on an Option change,
// dropped files stopping at a full open-file queue, and one pass of real SDL events through the view's
// tick.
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
#include "editor/drag/rubber_band.h"
#include "editor/editor_state_routines.h"
#include "editor/drag/drag_by_kind.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/drag/press_state.h"
#include "editor/pointer_hover.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/view/smooth_view_motion.h"
#include "editor/effects/temporal_effect_hover.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "editor/view/view_scroll_state.h"
#include "editor/view/view_time_axis.h"
#include "gui/gui_panels.h"
#include "gui/main_opengl_view.h"
#include "gui/main_view_press.h"
#include "gui/panel_layout.h"
#include "gui/side_panel_pointer.h"
#include "gui/toolkit/view_event.h"
#include "platform/backing_scale.h"
#include "platform/clocks.h"
#include "platform/main_window_slots.h"
#include "platform/mouse_tracking.h"
#include "platform/window_calls.h"
#include "render/output_format.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "platform/window_changes.h"
#include "storage/open_file_queue.h"
#include "side_panel_fixture.h"
#include "support/bare_current_track.h"
#include "support/open_script_window.h"
#include "support/scoped_hook.h"
#include "../editor/playback_teardown.h"

namespace {

// What the watchers saw, in the order they saw it: the presses that reached the editor, the ends of the
// mouse tracking and the command depth the last one ran at, and how often the open-file queue asked
// whether the input is busy.
std::vector<std::string> calls;
std::vector<PressRecord> presses;
std::vector<int32_t> pressViewKinds;
uint32_t trackingEndDepth = 0;
int32_t queueRuns = 0;

// The queue is run while the input is busy, so the dropped files stay queued for the test to read.
OpenFileQueueHooks BusyInputQueue() {
    OpenFileQueueHooks hooks = InstalledHook(SetOpenFileQueueHooks);
    hooks.inputBusy = [] {
        ++queueRuns;
        return true;
    };
    return hooks;
}

// The side panels' rows are 23 points high.
constexpr int32_t kPanelRowHeight = 23;
// Where the panel's scroll starts: 10 rows down, with room to go either way.
constexpr int32_t kPanelScrollStart = 10 * kPanelRowHeight;

// The side panel of 20 rows (side_panel_fixture.h), scrolled 10 rows down; hovered: the pointer is over
// its content.
GuiPanel& MakeSidePanel(bool hovered) {
    GuiPanel& panel = MakeOpenSidePanel();
    LayoutPanelItems(&panel, 0);
    panel.verticalScroll.target = kPanelScrollStart;
    if (hovered) PanelsOnMouseMove(100, 60);
    return panel;
}

// The pitch axis's span in semitones.
float PitchSpan() { return ViewPitchRange[1] - ViewPitchRange[0]; }

void RecordPress(const PressRecord* record, int32_t viewKind) {
    presses.push_back(*record);
    pressViewKinds.push_back(viewKind);
}

void RecordTrackingEnd() {
    calls.push_back("end tracking");
    trackingEndDepth = ScriptContextDepth;
}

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
        queueRuns = 0;
        EmptyOpenFileQueue();
        FreePanels();
        ViewZoomX = 4.0f;
        ViewScrollX = 1000.0f;
        // The furthest scroll as the view's geometry would set it for that track; an earlier test's
        // geometry may have left a shorter one.
        savedScrollMax_ = ViewScrollMaxX;
        ViewScrollMaxX = 2480;
        // The wheel and the pinch move the pitch axis; both of its ranges are put back afterwards.
        std::copy(ViewPitchRange, ViewPitchRange + 2, savedPitchRange_);
        std::copy(ViewFreqRange, ViewFreqRange + 2, savedFreqRange_);
        LastPanelWheelTick = static_cast<int32_t>(GetTickCount() - 1000);
        // A current track 100 s long and without bar lines (so the zoom keeps its fixed limits), so that
        // time scrolls have room to glide.
        MakeBareCurrentTrack(0.01);
        DLTracks[0].startTime = 100.0f;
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
        std::copy(savedPitchRange_, savedPitchRange_ + 2, ViewPitchRange);
        std::copy(savedFreqRange_, savedFreqRange_ + 2, ViewFreqRange);
        SmoothScrollCancel();
        FreeBareCurrentTrack();
        EmptyOpenFileQueue();
        PanelDrag.reset();
        FreePanels();
        RubberBandPoint = {kNoRubberBandPoint, kNoRubberBandPoint};
        RubberBandLastMove = 0;
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<QDOpenGLView> view_;
    int32_t savedScrollMax_ = 0;
    float savedPitchRange_[2] = {};
    float savedFreqRange_[2] = {};
    ScopedHook<OpenFileQueueHooks> queueHooks_{SetOpenFileQueueHooks, BusyInputQueue()};
    ScopedHook<EditorMouseDownHook> pressHook_{SetEditorMouseDownHook, RecordPress};
    ScopedHook<MouseTrackingHooks> trackingHooks_{SetMouseTrackingHooks, MouseTrackingHooks{nullptr, RecordTrackingEnd, nullptr}};
};

ViewEvent PointerAt(float x, float y) {
    ViewEvent event;
    event.x = x;
    event.y = y;
    return event;
}

// A wheel turn or swipe at view point (50, 50).
ViewEvent WheelAt50(float dx, float dy, int32_t phase, uint64_t flags) {
    ViewEvent event = PointerAt(50, 50);
    event.scrollingDeltaX = dx;
    event.scrollingDeltaY = dy;
    event.phase = phase;
    event.modifierFlags = flags;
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

// The menu bar, the popup menu and the side panels each hear the release; once one of them (or an
// earlier step) takes it, the scripts and the editor's release flags never see it. StopPreviewOnRelease,
// which the release clears only once it gets that far, tells whether it went on.
TEST_F(ViewEventEntry, TheReleaseGoesOnUntilOneTakesIt) {
    struct Row {
        const char* name;
        void (*arrange)();
        bool goesOn;
    };
    const Row rows[] = {
        {"a plain release reaches the editor's flags", [] {}, true},
        {"a swallowed release only ends the tracking", [] { IgnoreMouseUp = 1; }, false},
        {"a side panel's drag that moved takes it",
         [] {
             PanelDrag = std::make_unique<PanelDragRecord>();
             PanelDrag->moved = true;
         },
         false},
        {"a deferred toggle ends the release before the rest",
         [] {
             HoverNote = 3;
             DeferredToggle = 1;
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        calls.clear();
        IgnoreMouseUp = DeferredToggle = HoverTested = 0;
        HoverNote = -1;
        StopPreviewOnRelease = 1;
        row.arrange();
        view_->mouseUp(PointerAt(10, 10));
        PanelDrag.reset();
        EXPECT_EQ(calls, std::vector<std::string>{"end tracking"}) << "the release should end the tracking once";
        EXPECT_EQ(StopPreviewOnRelease == 0, row.goesOn) << "the release went on wrongly";
        EXPECT_EQ(IgnoreMouseUp, 0) << "the swallowed release should be used up";
        EXPECT_EQ(DeferredToggle, 0) << "the deferred toggle should be used up";
        EXPECT_EQ(AuditionOnRelease, 0) << "the release should leave no audition pending";
    }
}

// A temporal effect's entry marked for removal goes before anyone hears the release, even one a panel
// takes.
TEST_F(ViewEventEntry, TheReleaseRemovesTheMarkedTemporalEffectFirst) {
    const TemporalEffectPointArray saved = TemporalEffectPointList;
    TemporalEffectPoint points[3] = {};
    for (int32_t i = 0; i < 3; ++i) points[i].noteIndex = 10 + i;
    TemporalEffectPointList = TemporalEffectPointArray{points, 3, 3};
    PendingPointRemoval = 1;
    PanelDrag = std::make_unique<PanelDragRecord>();
    PanelDrag->moved = true;
    view_->mouseUp(PointerAt(10, 10));
    PanelDrag.reset();
    const uint32_t left = TemporalEffectPointList.count;
    const int32_t first = points[0].noteIndex;
    const int32_t second = points[1].noteIndex;
    TemporalEffectPointList = saved;
    EXPECT_EQ(PendingPointRemoval, -1) << "the pending effect removal should be done";
    ASSERT_EQ(left, 2u) << "the marked entry was not removed";
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 12) << "the wrong entry was removed";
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

TEST_F(ViewEventEntry, AMenuWindowsReleaseReachesOnlyTheMenus) {
    SDL_Window* menuWindow = SDL_CreateWindow("menu", 0, 0, 100, 80, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(menuWindow, nullptr) << SDL_GetError();
    {
        QDOpenGLView menuView(menuWindow, 2, nullptr);
        StopPreviewOnRelease = 1;
        menuView.mouseUp(PointerAt(10, 10));
    }
    SDL_DestroyWindow(menuWindow);
    EXPECT_EQ(calls, std::vector<std::string>{"end tracking"}) << "a menu window's release should end the tracking";
    EXPECT_EQ(StopPreviewOnRelease, 1) << "a menu window's release reached the editor's flags";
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
        int32_t pitchScroll;  // pixels the pitch axis scrolls by, within the whole range
        int32_t pitchZoom;    // the pitch axis's zoom step: -1 in, 1 out, 0 none
    };
    const Row rows[] = {
        // Scrolls, with no side panel under the pointer to take them first.
        {"a small vertical notch scrolls pitch up one step", 0, 2, 0, 0, 4, 4, 1000, 24, 0},
        {"a long vertical travel scrolls three steps", 0, 10, 0, 0, 4, 4, 1000, 72, 0},
        {"Option scrolls pitch ten times as far", 0, -2, 0, kEventFlagOption, 4, 4, 1000, -240, 0},
        {"a horizontal wheel scrolls time", -8, 0, 0, 0, 4, 4, 1096, 0, 0},
        {"a trackpad's vertical swipe scrolls pitch", 0, 4, 1, 0, 4, 4, 1000, 8, 0},
        {"a trackpad's sideways swipe scrolls time", -4, 0, 1, 0, 4, 4, 1016, 0, 0},
        {"a scroll never goes before time 0", 40, 0, 1, kEventFlagOption, 4, 4, 0, 0, 0},
        // Zooms.
        {"Command and the wheel up zoom in by 1.1", 0, 4, 0, kEventFlagCommand, 4, 4.4f, 1000, 0, 0},
        {"Command and the wheel down zoom out by 1/1.1", 0, -4, 0, kEventFlagCommand, 4, 4 * 0.90909094f, 1000, 0, 0},
        {"the zoom stops at 48", 0, 4, 0, kEventFlagCommand, 47, 48, 1000, 0, 0},
        {"the zoom stops at the smallest zoom", 0, -4, 0, kEventFlagCommand, 0.105f, 0.1f, 1000, 0, 0},
        {"Shift and Command zoom pitch", 0, -4, 0, kEventFlagCommand | kEventFlagShift, 4, 4, 1000, 0, 1},
        {"a trackpad's vertical pinch-scroll with Shift zooms pitch", 0, 4, 1, kEventFlagShift, 4, 4, 1000, 0, -1},
    };
    MakeSidePanel(false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewPitchRange[0] = 40.0f;
        ViewPitchRange[1] = 60.0f;
        ViewZoomX = row.zoomBefore;
        ViewScrollX = 1000.0f;
        if (row.scrollAfter == 0.0f) ViewScrollX = 10.0f;
        LastPanelWheelTick = static_cast<int32_t>(GetTickCount() - 1000);
        const ViewEvent event = WheelAt50(row.dx, row.dy, row.phase, row.flags);
        const bool zooms = row.zoomAfter != row.zoomBefore;
        const float timeAtPointer = ViewXToTime(EditorPointer.x);
        const float semitonesPerPixel = PitchSpan() / static_cast<float>(PitchAxisLayout().height);
        view_->scrollWheel(event);
        SmoothScrollStep(true);
        EXPECT_FLOAT_EQ(ViewZoomX, row.zoomAfter) << "wrong time zoom";
        if (zooms) {
            EXPECT_NEAR(ViewXToTime(EditorPointer.x), timeAtPointer, 1e-3f)
                << "the zoom moved the time under the pointer";
        } else {
            EXPECT_FLOAT_EQ(ViewScrollX, row.scrollAfter) << "wrong time scroll";
        }
        if (row.pitchZoom == 0) {
            const float shift = std::clamp(semitonesPerPixel * static_cast<float>(row.pitchScroll),
                                           FullPitchRange[0] - 40.0f, FullPitchRange[1] - 60.0f);
            EXPECT_NEAR(ViewPitchRange[0], 40.0f + shift, 1e-3f) << "wrong pitch scroll";
            EXPECT_NEAR(PitchSpan(), 20.0f, 1e-3f) << "a scroll changed the pitch span";
        } else if (row.pitchZoom < 0) {
            EXPECT_LT(PitchSpan(), 20.0f) << "the pitch axis should zoom in";
        } else {
            EXPECT_GT(PitchSpan(), 20.0f) << "the pitch axis should zoom out";
        }
        EXPECT_EQ(GuiPanels[0].verticalScroll.target, kPanelScrollStart) << "a panel beside the pointer scrolled";
    }
    ViewPitchRange[0] = 24.0f;
    ViewPitchRange[1] = 97.0f;
}

// A side panel under the pointer takes the wheel before the view: a wheel's notch scrolls it three rows
// for each quantised step, a trackpad's swipe one; a sideways swipe is taken and moves nothing.
TEST_F(ViewEventEntry, TheSidePanelUnderThePointerTakesTheWheelFirst) {
    struct Row {
        const char* name;
        float dx, dy;
        int32_t phase;
        uint64_t flags;
        int32_t rows;
    };
    const Row rows[] = {
        {"a small vertical notch", 0, 2, 0, 0, -3},
        {"a long vertical travel", 0, 10, 0, 0, -9},
        {"a notch down with Option", 0, -2, 0, kEventFlagOption, 3},
        {"a horizontal wheel", -8, 0, 0, 0, 6},
        {"a trackpad's vertical swipe", 0, 4, 1, 0, -1},
        {"a trackpad's sideways swipe", -4, 0, 1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GuiPanel& panel = MakeSidePanel(true);
        ViewPitchRange[0] = 40.0f;
        ViewPitchRange[1] = 60.0f;
        ViewScrollX = 1000.0f;
        LastPanelWheelTick = static_cast<int32_t>(GetTickCount() - 1000);
        const ViewEvent event = WheelAt50(row.dx, row.dy, row.phase, row.flags);
        view_->scrollWheel(event);
        SmoothScrollStep(true);
        EXPECT_EQ(panel.verticalScroll.target, kPanelScrollStart + row.rows * kPanelRowHeight)
            << "wrong scroll of the panel";
        EXPECT_FLOAT_EQ(ViewScrollX, 1000.0f) << "a wheel the panel took scrolled time too";
        EXPECT_FLOAT_EQ(ViewPitchRange[0], 40.0f) << "a wheel the panel took scrolled pitch too";
    }
    ViewPitchRange[0] = 24.0f;
    ViewPitchRange[1] = 97.0f;
}

TEST_F(ViewEventEntry, TheWheelDefersToDragsPanelsAndTheWholePitchRange) {
    ViewEvent notch = PointerAt(50, 50);
    notch.scrollingDeltaY = 4;
    ViewPitchRange[0] = 40.0f;
    ViewPitchRange[1] = 60.0f;
    const GuiPanel& panel = MakeSidePanel(true);

    DragAction = 1;
    view_->scrollWheel(notch);
    EXPECT_EQ(panel.verticalScroll.target, kPanelScrollStart) << "a wheel during a drag must be ignored";
    EXPECT_FLOAT_EQ(ViewPitchRange[0], 40.0f) << "a wheel during a drag must be ignored";
    DragAction = 0;

    // Trackpad scrolls reach the panels at most every 50 ms; one inside that time is dropped whole.
    ViewEvent swipe = PointerAt(50, 50);
    swipe.scrollingDeltaY = 4;
    swipe.phase = 1;
    LastPanelWheelTick = static_cast<int32_t>(GetTickCount() - 1000);
    view_->scrollWheel(swipe);
    EXPECT_EQ(panel.verticalScroll.target, kPanelScrollStart - kPanelRowHeight) << "the swipe should reach the panel";
    // The last panel scroll is made to lie ahead of now, so a slow machine cannot step past the 50 ms.
    LastPanelWheelTick = static_cast<int32_t>(GetTickCount() + 1000);
    view_->scrollWheel(swipe);
    EXPECT_EQ(panel.verticalScroll.target, kPanelScrollStart - kPanelRowHeight)
        << "a second swipe within 50 ms should not reach the panels";
    EXPECT_FLOAT_EQ(ViewPitchRange[0], 40.0f) << "a swipe within 50 ms should be dropped whole";
    FreePanels();

    // The pitch axis already shows the whole range: a vertical wheel scrolls time, its sign reversed.
    ViewPitchRange[0] = FullPitchRange[0];
    ViewPitchRange[1] = FullPitchRange[1];
    view_->scrollWheel(notch);
    EXPECT_TRUE(SmoothScrollActive()) << "the wheel's time scroll does not glide";
    SmoothScrollStep(true);
    EXPECT_FLOAT_EQ(ViewPitchRange[0], FullPitchRange[0]) << "a whole pitch range leaves nothing to scroll in pitch";
    EXPECT_FLOAT_EQ(ViewScrollX, 1048.0f) << "the vertical wheel should scroll time instead, its sign reversed";

    // A momentum swipe with Command zooms nothing.
    ViewEvent momentum = PointerAt(50, 50);
    momentum.scrollingDeltaY = 8;
    momentum.momentumPhase = 1;
    momentum.modifierFlags = kEventFlagCommand;
    view_->scrollWheel(momentum);
    EXPECT_FLOAT_EQ(ViewZoomX, 4.0f) << "momentum must not zoom";
    EXPECT_FLOAT_EQ(PitchSpan(), FullPitchRange[1] - FullPitchRange[0]) << "momentum must not zoom";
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
        int32_t pitchZoom;  // -1 the pitch axis zooms in, 1 out, 0 it stays
    };
    const Row rows[] = {
        {"spreading zooms in", 0.5f, 0, 4, 6, 0},
        {"pinching zooms out", -0.5f, 0, 4, 2, 0},
        {"never past 48", 1.0f, 0, 40, 48, 0},
        {"never below the smallest zoom", -0.9f, 0, 0.5f, 0.1f, 0},
        {"with Shift a spread steps pitch in", 0.2f, kEventFlagShift, 4, 4, -1},
        {"with Command a pinch steps pitch out", -0.2f, kEventFlagCommand, 4, 4, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewPitchRange[0] = 40.0f;
        ViewPitchRange[1] = 60.0f;
        ViewZoomX = row.zoomBefore;
        ViewZoomToFit = 1;
        ViewEvent event = PointerAt(5, 5);
        event.magnification = row.magnification;
        event.modifierFlags = row.flags;
        view_->magnifyWithEvent(event);
        EXPECT_FLOAT_EQ(ViewZoomX, row.zoomAfter) << "wrong time zoom";
        if (row.pitchZoom == 0) {
            EXPECT_FLOAT_EQ(PitchSpan(), 20.0f) << "a time zoom changed the pitch axis";
        } else if (row.pitchZoom < 0) {
            EXPECT_LT(PitchSpan(), 20.0f) << "the pitch axis should zoom in";
        } else {
            EXPECT_GT(PitchSpan(), 20.0f) << "the pitch axis should zoom out";
        }
        EXPECT_EQ(ViewZoomToFit, row.pitchZoom == 0 ? 0 : 1) << "only a time zoom leaves the zoom to fit";
    }
    ViewPitchRange[0] = 24.0f;
    ViewPitchRange[1] = 97.0f;
}

// The main menu's key equivalents take their keys before the view (the main window's key filter), so a
// key the view gets goes to the FepScript shortcuts first: a typed letter in either case with the
// shortcut's modifiers starts or stops its script; the application's own keys and keys without a script
// are not taken.
TEST_F(ViewEventEntry, AKeyGoesToTheShortcutsFirst) {
    QDFepScript script{5, kFepScriptRunning};
    GiveOpenScriptWindow(&script);
    script.shortcut = {2, 'T'};  // Control+T
    QDFepScript* const saved = InstalledFepScripts;
    InstalledFepScripts = &script;
    ViewEvent key;
    key.keyCode = 0;
    key.character = u't';
    key.modifierFlags = kEventFlagShift;
    view_->keyDown(key);
    EXPECT_EQ(script.state, kFepScriptRunning) << "Shift+T was taken for Control+T";
    key.character = 0;
    key.modifierFlags = kEventFlagCommand;
    view_->keyDown(key);
    EXPECT_EQ(script.state, kFepScriptRunning) << "a key without a character was taken";
    key.character = u't';
    view_->keyDown(key);
    EXPECT_EQ(script.state, kFepScriptIdle) << "the running script was not stopped by its shortcut";
    InstalledFepScripts = saved;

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
    NoteSetsInit();  // the rubber band rebuilds the selection
    RubberBandActive = 1;
    ViewEvent option;
    option.keyCode = 58;
    option.modifierFlags = kEventFlagOption;
    view_->flagsChanged(option);
    // The hover and the rubber band run again together; the rubber band keeps the point it ran at.
    EXPECT_EQ(RubberBandPoint.x, 120) << "Option should re-run the rubber band at the pointer's content x";
    EXPECT_EQ(PreviousModifierFlags, kEventFlagOption) << "the flags should be kept for the next change";

    RubberBandPoint = {kNoRubberBandPoint, kNoRubberBandPoint};
    ViewEvent shift;
    shift.keyCode = 56;
    shift.modifierFlags = 0;
    PlayOnModifierRelease = 1;
    view_->flagsChanged(shift);
    EXPECT_EQ(RubberBandPoint.x, kNoRubberBandPoint) << "a Shift change should not re-run the rubber band";
    EXPECT_EQ(PlayOnModifierRelease, 0) << "a modifier change uses up the pending audition";
    RubberBandActive = 0;
}

// Dropped files join the open-file queue in order until it is full, each path cut to 1023 units first (a
// name whose kind shows only in those units is queued); a file of a kind Korvo does not open is passed
// over, and a queue left empty is not run.
TEST_F(ViewEventEntry, ADropQueuesFilesUntilTheQueueIsFull) {
    std::vector<std::string> paths;
    for (int i = 0; i < 500; ++i) paths.push_back("/music/take" + std::to_string(i) + ".wav");
    paths[0] = "/" + std::string(1018, 'a') + ".wav" + std::string(500, 'b');
    paths[1] = "/music/notes.xyz";
    EXPECT_TRUE(view_->performDragOperation(paths)) << "a drop should always be accepted";
    ASSERT_EQ(OpenFileQueue.count, kOpenFileQueueLimit) << "the drop should fill the queue";
    std::vector<std::u16string> queued;
    for (uint32_t i = 0; i < OpenFileQueue.count; ++i) queued.emplace_back(OpenFileQueue.entries[i].path);
    EXPECT_EQ(queued[0], u"/" + std::u16string(1018, u'a') + u".wav") << "a dropped path should be cut to 1023 units";
    EXPECT_EQ(queued[1], u"/music/take2.wav") << "a file of an unknown kind should be passed over";
    EXPECT_EQ(queued[kOpenFileQueueLimit - 1], u"/music/take400.wav") << "the files should be queued in order";
    // One run of the queue asks about the input once for each of its two passes.
    EXPECT_EQ(queueRuns, 2) << "the queue should be run at once, once";

    EmptyOpenFileQueue();
    queueRuns = 0;
    view_->performDragOperation({"/notes.txt"});
    EXPECT_EQ(OpenFileQueue.count, 0u);
    EXPECT_EQ(queueRuns, 0) << "an empty queue should not be run";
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
    SmoothScrollStep(true);

    const uint32_t depthThroughTick = trackingEndDepth;
    view_->mouseUp(PointerAt(5, 5));
    EXPECT_EQ(depthThroughTick, trackingEndDepth) << "an event from the tick should run in one bracket of its own";

    ASSERT_EQ(presses.size(), 1u) << "the button press should reach the editor";
    EXPECT_EQ(presses[0].x, 20) << "the press should carry the pointer's x";
    EXPECT_EQ(presses[0].kind, PressButtonDown) << "a single left click is a button-down press";
    EXPECT_NE(std::find(calls.begin(), calls.end(), "end tracking"), calls.end()) << "the release should end the tracking";
    EXPECT_GT(ViewScrollX, 1000.0f) << "the wheel should scroll the view";
    ASSERT_EQ(OpenFileQueue.count, 2u) << "both dropped files should be queued";
    EXPECT_EQ(std::u16string(OpenFileQueue.entries[0].path), u"/a.wav");
    EXPECT_EQ(std::u16string(OpenFileQueue.entries[1].path), u"/b.fep");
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
