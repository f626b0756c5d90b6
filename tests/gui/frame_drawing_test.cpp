// The frame: DrawViewContents' gates and DrawFrame's order against fakes of every step that record their
// names (the main view, a menu window, an edit lock held elsewhere, a failed upload), the play cursor's
// extrapolation and loop wrap, the guide values, and one real frame under the test display read back.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "document/selection/bulk_edit_state.h"
#include "document/tracks/track_commands.h"
#include "document/tracks/track_table.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "gl_window_fixture.h"
#include "gui/frame_drawing.h"
#include "gui/frame_guides.h"
#include "gui/frame_play_cursor.h"
#include "gui/frame_readouts.h"
#include "gui/frame_steps.h"
#include "gui/toolkit/panel_area.h"
#include "gui/gl_context.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/gui_gl_startup.h"
#include "editor/view/particle_effect.h"
#include "document/progress_overlay.h"
#include "gui/toolkit/view_rects.h"
#include "platform/backing_scale.h"
#include "platform/clocks.h"
#include "platform/mutex.h"
#include "render/render_file.h"
#include "document/script_context_state.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"

namespace {

// Checks the frame at three depths. FrameOrder replaces every step with RecordStep, so
// DrawViewContents runs its real gates and order while ranSteps collects the names and
// failingSteps picks the locks or the upload that fail. The play cursor and guide tests call the
// calculations directly with chosen inputs. RealFrame sets up GL, draws the main view and reads
// pixels back. The gates read globals, so the fixtures set them before a frame and each test must
// arrange its own situation after that.
std::vector<std::string> ranSteps;
std::set<FrameStepId> failingSteps;

// Records the step and reports its lock or upload as had, unless the test makes it fail.
void RecordStep(FrameState& frame) {
    // One function stands in for all steps, so frame.step must already name the running step when
    // it is called.
    ranSteps.emplace_back(FrameStepNames[frame.step]);
    const bool ok = failingSteps.count(frame.step) == 0;
    // The frame learns from these fields whether a lock or the upload was had. A fake that left
    // them alone would send every frame down the failure paths.
    switch (frame.step) {
        case kFrameEditLock: frame.editLockHeld = ok; break;
        // One step answers for two locks here, so failing it takes away the side panel and the Fep
        // list together.
        case kFramePanelLocks: frame.sidePanelHeld = frame.fepListHeld = ok; break;
        case kFrameMenuPanelLock: frame.sidePanelHeld = ok; break;
        case kFrameUpload: frame.uploaded = ok; break;
        // The other steps report no result, so naming one of them in failingSteps changes nothing.
        default: break;
    }
}

// Tells that a step ran at least once since ranSteps was last cleared, but not when or how often.
bool Ran(const std::string& name) { return std::find(ranSteps.begin(), ranSteps.end(), name) != ranSteps.end(); }

class FrameOrder : public testing::Test {
protected:
    void SetUp() override {
        // Must come before Reset, which overwrites the state.
        savedContextState_ = ScriptContextState;
        Reset();
    }

    // Fakes in every step, nothing recorded, every gate open.
    void Reset() {
        for (int32_t id = 0; id < kFrameStepCount; ++id) SetFrameStep(static_cast<FrameStepId>(id), RecordStep);
        ranSteps.clear();
        failingSteps.clear();
        GuiGLReady = 1;
        GuiDrawingDisabled = 0;
        RelayoutPending = 0;
        PitchLayoutChanged = 0;
        FirstFrameDrawn = 0;
        EditsInProgress = false;
        MainViewRect = Rect32{0, 0, 600, 900};
        // The one state in this file where unforced frames are drawn too, so a test need not force
        // its frame unless that is its subject.
        ScriptContextState = kContextNativeCommand;
        // An overlay left from an earlier table row would hold frames back during its first
        // second.
        EndProgress();
    }
    void TearDown() override {
        // Takes the recorder out again, so frames drawn by later tests do not run the fakes.
        for (int32_t id = 0; id < kFrameStepCount; ++id) SetFrameStep(static_cast<FrameStepId>(id), nullptr);
        EndProgress();
        ScriptContextState = savedContextState_;
        GuiGLReady = 0;
        EditsInProgress = false;
        FepListReset();
        DLRemoveAllTracks(0, 0);
    }

    // A current Fep with one current track.
    static void MakeCurrentTrack() {
        FepListReset();
        FepListCount = 1;
        ASSERT_TRUE(FepListResize() && FepListEntryInit(0));
        CurrentFep = 0;
        // Appends at the end of the table. The check for exactly one track below therefore also
        // catches a track left over from an earlier test, and makes index 0 the new one.
        const int32_t track = DLNewTrack(DLNumTracks, kNewTrackKeepParent);
        ASSERT_GE(track, 0);
        ASSERT_EQ(DLNumTracks, 1u) << "the fixture's track could not be made";
        DLCurrentTrack = 0;
        FepListEntries[0].track = 0;
    }

    int32_t savedContextState_ = 0;
};

TEST_F(FrameOrder, AMainViewFrameRunsItsStepsInOrder) {
    MakeCurrentTrack();
    // Reset leaves both flags at 0; they are raised here so the frame has pending work to do and
    // to clear.
    RelayoutPending = 1;
    PitchLayoutChanged = 1;
    // The first argument forces the frame and the third is the window type: 3 is the main view, 2
    // a menu window.
    DrawViewContents(0, 0, 3, 1);
    // The order carries the locking: the edit lock goes back before the keyboard background, while
    // the panel locks stay held from the side panel shapes to the last text. Shapes are gathered
    // before Upload and the view is cleared after it, so a failed upload can still leave the old
    // picture alone.
    const std::vector<std::string> expected = {
        "SelectContextSet", "Relayout", "Viewport", "LayoutKeyboardStrip", "PitchAxis", "SmoothSteps",
        "UpdateParticles", "Guides", "EditLock", "NoteLayers", "LiveInputHighlights", "LoopDropArea",
        "ReleaseEditLock", "KeyboardBackground", "LiveInputShapes", "ProgressBand", "KeyboardStrip", "TopStrips",
        "PanelLocks", "TimeSelectionShapes", "SidePanelShapes", "MenuBarStates", "TimeSelectionUnder", "ScrollBars",
        "MenuBarShapes", "Upload", "Clear", "DrawVertices", "DrawParticles", "BackgroundImage", "GridOverlay",
        "CreditsImage", "WindowBorderHint", "TemporalOverlay", "FrequencyLabels", "Ruler", "HoverHelp",
        "KeyboardLabels", "StatusReadout", "LiveInputOverlay", "ProgressText", "CreditsText", "ReleasePanelLocks",
        "DiscardGLErrors", "SelectContextSet",
    };
    EXPECT_EQ(ranSteps, expected);
    EXPECT_EQ(RelayoutPending, 0) << "the frame should run the pending re-layout once";
    EXPECT_EQ(PitchLayoutChanged, 0);
    EXPECT_EQ(FirstFrameDrawn, 1) << "a completed frame should be marked drawn";
    EXPECT_EQ(DrawingInProgress, 0);
}

TEST_F(FrameOrder, AMenuWindowFrameDrawsOnlyItsMenusAndUploadsNoBatch) {
    DrawViewContents(0, 0, 2, 0);
    // A menu window takes the smaller MenuPanelLock instead of PanelLocks, yet gives it back
    // through the same ReleasePanelLocks step.
    const std::vector<std::string> expected = {
        "SelectContextSet", "Viewport", "MenuPanelLock", "MenuBarStates", "Clear", "MenuDropDown", "PopupBackground",
        "MenuDropDownTexts", "PopupItems", "ReleasePanelLocks", "DiscardGLErrors", "SelectContextSet",
    };
    EXPECT_EQ(ranSteps, expected);
    ranSteps.clear();
    DrawViewContents(1, 0, 2, 0);
    EXPECT_TRUE(ranSteps.empty()) << "a forced redraw must not draw a menu window";
}

TEST_F(FrameOrder, AMainViewFrameAfterAMenuWindowFrameSetsItsOwnViewport) {
    // The menu windows share the GL context and leave their own viewport in it.
    DrawViewContents(0, 0, 2, 0);
    ranSteps.clear();
    RelayoutPending = 0;
    DrawViewContents(0, 0, 3, 1);
    // Guards the index below: reading element 1 of a shorter vector would be undefined.
    ASSERT_GE(ranSteps.size(), 2u);
    EXPECT_EQ(ranSteps[1], "Viewport") << "the main view drew in the viewport a menu window left behind";
}

TEST_F(FrameOrder, AnEditLockHeldElsewhereFillsTheRulerStripAndDrawsTheRest) {
    MakeCurrentTrack();
    failingSteps = {kFrameEditLock};
    DrawViewContents(0, 0, 3, 1);
    EXPECT_TRUE(Ran("RulerStripFill")) << "without the edit lock the ruler strip should be filled";
    EXPECT_FALSE(Ran("NoteLayers")) << "without the edit lock no notes may be drawn";
    // The samples come from both sides of the upload: ScrollBars adds shapes before it, while
    // StatusReadout and CreditsText draw after the clear.
    EXPECT_TRUE(Ran("ScrollBars") && Ran("StatusReadout") && Ran("CreditsText"))
        << "the rest of the interface should still be drawn";
    EXPECT_EQ(FirstFrameDrawn, 1);
}

TEST_F(FrameOrder, AFailedUploadAbandonsTheFrame) {
    failingSteps = {kFrameUpload};
    DrawViewContents(0, 0, 3, 1);
    ASSERT_TRUE(Ran("Upload"));
    // Comparing the last three names as a block also shows that nothing ran between the failure
    // and the release of the locks.
    const std::vector<std::string> tail(ranSteps.end() - 3, ranSteps.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Upload", "ReleasePanelLocks", "SelectContextSet"}))
        << "after a failed upload the locks go back and the main set is selected";
    EXPECT_FALSE(Ran("Clear")) << "an abandoned frame must not clear the view";
    EXPECT_EQ(FirstFrameDrawn, 0) << "an abandoned frame must not count as drawn";
}

TEST_F(FrameOrder, TheGatesHoldFramesBack) {
    struct Row {
        const char* situation;
        // A plain function pointer, so the lambdas capture nothing and work on globals alone.
        void (*arrange)();
        int32_t forced;
        bool drawn;
    };
    const Row rows[] = {
        {"an unforced frame in the native-command state", [] {}, 0, true},
        {"an unforced frame outside a command", [] { ScriptContextState = kContextIdleInTkLoop; }, 0, false},
        {"a forced frame outside a command", [] { ScriptContextState = kContextIdleInTkLoop; }, 1, true},
        {"an edit bracket open", [] { EditsInProgress = true; }, 1, false},
        {"drawing disabled", [] { GuiDrawingDisabled = 1; }, 1, false},
        {"a view of zero width", [] { MainViewRect = Rect32{0, 0, 600, 0}; }, 1, false},
        {"a progress overlay of the current document in its first second",
         [] { BeginProgress(u"Opening", 0, 0, 0, false, -1); }, 1, false},
        {"a progress overlay begun two seconds ago", [] {
             BeginProgress(u"Opening", 0, 0, 0, false, -1);
             // The clock counts hundredths of a second, so 200 is two seconds. The mask keeps the
             // result within 31 bits when the clock is still small: 50 - 200 becomes 0x7FFFFF6A.
             ProgressStart = (GetTime100ths() - 200) & 0x7FFFFFFFu;
         },
         1, true},
    };
    for (const Row& row : rows) {
        // Without a reset for each row, an open edit bracket or disabled drawing would hold back
        // the rows after it.
        Reset();
        row.arrange();
        DrawViewContents(row.forced, 0, 3, 0);
        // PitchAxis serves as the mark of a drawn main view, because a held-back frame does not
        // reach it.
        EXPECT_EQ(Ran("PitchAxis"), row.drawn) << row.situation;
        EndProgress();
    }
    Reset();
    GuiGLReady = 0;
    DrawViewContents(1, 0, 3, 0);
    EXPECT_EQ(ranSteps, std::vector<std::string>{"Clear"}) << "before the GL set-up a frame is only cleared";
}

TEST_F(FrameOrder, AFrameAskedForUnderALockRankedAfterTheDocumentsLockIsLeftOut) {
    // An export reads the render file under its lock and asks for a progress frame once its overlay
    // is past the first second (a slow machine, a long file).
    MakeCurrentTrack();
    BeginProgress(u"Exporting", 0, 0, 0, false, -1);
    // The overlay is made two seconds old so that its age cannot be what holds the frame back; the
    // lock is then the one reason left.
    ProgressStart = (GetTime100ths() - 200) & 0x7FFFFFFFu;
    ASSERT_EQ(WaitForMutex(&RenderFileMutex, kWaitForever), 0);
    for (const int32_t forced : {0, 1}) {
        ranSteps.clear();
        DrawViewContents(forced, 0, 3, 1);
        EXPECT_TRUE(ranSteps.empty()) << "a frame was drawn under the render-file lock, forced " << forced;
        // Taking the documents' lock while holding one ranked after it would reverse the lock
        // order and could deadlock with a thread that takes them in the right order.
        EXPECT_FALSE(MutexHeldByThisThread(&DocumentsMutex));
    }
    ReleaseMutex(&RenderFileMutex);
    DrawViewContents(1, 0, 3, 0);
    EXPECT_TRUE(Ran("PitchAxis")) << "once the lock is let go the overlay's frame should be drawn";
    EndProgress();
}

TEST_F(FrameOrder, AShortOverlayNeverDrawsTheMainView) {
    BeginProgress(u"Saving", 0, 0, 0, true, -1);
    for (int i = 0; i < 5; ++i) {
        // ranSteps is not cleared inside the loop, so the single check at the end covers all five
        // frames, from 0 to 80 %.
        SetProgress(i * 20, nullptr, true);
        DrawViewContents(1, 0, 3, 0);
    }
    EndProgress();
    EXPECT_FALSE(Ran("PitchAxis")) << "a 0.9 s overlay must never draw the main view";
}

TEST(FramePlayCursor, AStalledAudioClockIsCarriedForwardByTheWallClock) {
    // Passed by pointer to each call so the cursor can compare the clocks with the previous
    // frame's; the calls must therefore share one sample.
    PlayClockPair sample{0.0f, 0.0f};
    PlayCursorInputs in{};
    in.playbackTime = 3.0f;
    in.wallSeconds = 100.0f;
    in.cutEnd = -1.0f;
    in.playEnd = kNoPlayCursor;
    PlayCursorOutcome out = AdvancePlayCursor(in, kNoPlayCursor, &sample);
    // The cursor counts hundredths of a second: 3.0 s gives 300.
    EXPECT_EQ(out.cursor, 300);
    in.wallSeconds = 100.25f;
    out = AdvancePlayCursor(in, out.cursor, &sample);
    // The audio clock still says 3.0 s while the wall clock moved on by 0.25 s, which gives 3.25
    // s.
    EXPECT_EQ(out.cursor, 325) << "a stalled audio clock should still move the cursor by the wall clock";
    in.playbackTime = 3.5f;
    in.wallSeconds = 100.5f;
    out = AdvancePlayCursor(in, out.cursor, &sample);
    EXPECT_EQ(out.cursor, 350) << "a moving audio clock is shown as it is";
    in.frozen = true;
    in.playbackTime = 4.0f;
    out = AdvancePlayCursor(in, out.cursor, &sample);
    EXPECT_EQ(out.cursor, 350) << "a frozen cursor must stay";
    in.frozen = false;
    in.playEnd = 380;
    in.playbackTime = 5.0f;
    out = AdvancePlayCursor(in, out.cursor, &sample);
    // 5.0 s would be 500, past the end at 380.
    EXPECT_EQ(out.cursor, 380) << "the cursor is held at the playback's end";
    EXPECT_TRUE(out.reachedEnd);
}

TEST(FramePlayCursor, LoopPlaybackWrapsIntoTheCutsRange) {
    PlayClockPair sample{0.0f, 0.0f};
    PlayCursorInputs in{};
    in.playbackTime = 12.5f;
    in.wallSeconds = 50.0f;
    in.looping = true;
    in.cutStart = 10.0f;
    in.cutEnd = 12.0f;
    in.playStart = 10.0f;
    // 60 s, far beyond the loop, so holding at the end cannot affect the result.
    in.playEnd = 6000;
    PlayCursorOutcome out = AdvancePlayCursor(in, kNoPlayCursor, &sample);
    // 12.5 s lies 2.5 s past the start of a 2 s loop; one whole turn is dropped and 0.5 s remains
    // after 10 s.
    EXPECT_EQ(out.cursor, 1050) << "a 10-12 s loop at 12.5 s shows 10.5 s";
    EXPECT_TRUE(out.wrapped);
    EXPECT_TRUE(out.insideLoop);
    // Looping stays on, so the unwrapped 1250 is due to the preview flag alone.
    in.preview = true;
    out = AdvancePlayCursor(in, kNoPlayCursor, &sample);
    EXPECT_EQ(out.cursor, 1250) << "a preview never loops";
}

TEST(FrameGuides, FrequencyGuidesOfTheDefaultRange) {
    const float step = FrequencyGuideStep(true, 4434.0f - 20.0f);
    // The step grows with the range, so the four ranges tried with the flag set get roughly 9 to
    // 15 steps each: 4414 / 500 is about 9 and 3000 / 200 is 15.
    EXPECT_EQ(step, 500.0f);
    EXPECT_EQ(FrequencyGuideStep(false, 4414.0f), 1000.0f);
    EXPECT_EQ(FrequencyGuideStep(true, 1000.0f), 100.0f);
    EXPECT_EQ(FrequencyGuideStep(true, 3000.0f), 200.0f);
    EXPECT_EQ(FrequencyGuideStep(true, 12000.0f), 1000.0f);
    GuideLine lines[64];
    const int32_t n = FrequencyGuideLines(step, 20.0f, 4434.0f, true, lines, 64);
    // Below the 500 Hz step the values halve down to 31.25, as 15.625 would fall under the range's
    // 20 Hz. Above it they rise by 500 up to 4000, as 4500 would pass 4434.
    const std::vector<float> values = {31.25f, 62.5f, 125.0f, 250.0f, 500.0f, 1000.0f, 1500.0f, 2000.0f,
                                       2500.0f, 3000.0f, 3500.0f, 4000.0f};
    ASSERT_EQ(n, static_cast<int32_t>(values.size()));
    // The halved values and the multiples of 1000 are strong; 500, 1500, 2500 and 3500 are not.
    const std::set<float> strong = {31.25f, 62.5f, 125.0f, 250.0f, 1000.0f, 2000.0f, 3000.0f, 4000.0f};
    for (int32_t i = 0; i < n; ++i) {
        // Exact comparison works because these values are whole numbers or 500 halved a few times,
        // which a float holds without rounding.
        EXPECT_EQ(lines[i].value, values[i]);
        EXPECT_EQ(lines[i].strong, strong.count(values[i]) == 1) << values[i] << " Hz";
        EXPECT_EQ(lines[i].alpha, strong.count(values[i]) == 1 ? 0x80u : 0x40u) << values[i] << " Hz";
    }
    FrequencyGuideLines(step, 20.0f, 4434.0f, false, lines, 64);
    EXPECT_FALSE(lines[0].strong) << "without octave guides no line is strong";
}

TEST(FrameGuides, SemitoneGuidesMarkTheLowestPitchClass) {
    GuideLine lines[64];
    int32_t n = SemitoneGuideLines(0xFFF, 59.5f, 72.0f, true, true, lines, 64);
    ASSERT_EQ(n, 14) << "notes 59 to 72";
    EXPECT_EQ(lines[1].value, 60.0f);
    EXPECT_EQ(lines[1].alpha, 0x80u) << "C is the lowest class of a full mask";
    EXPECT_EQ(lines[2].alpha, 0x50u);
    n = SemitoneGuideLines(0xFFF, 59.5f, 72.0f, false, true, lines, 64);
    ASSERT_EQ(n, 2) << "without semitone guides only the lowest class";
    EXPECT_EQ(lines[0].value, 60.0f);
    EXPECT_EQ(lines[1].value, 72.0f);
    EXPECT_NEAR(SemitoneGuideFrequency(69), 440.0f * 4.0f / 32.0f * 8.0f, 1e-3) << "A4 lies at 440 Hz";
}

// One real frame of the main view under the test display: the progress band of an overlay begun two
// seconds ago, read back.
class RealFrame : public GLWindowFixture {
protected:
    void SetUp() override {
        GLWindowFixture::SetUp();
        GLSetDefaultState();
        // At scale 1 layout points and window pixels are the same, so the computed rectangles can
        // be used directly for reading pixels.
        BackingScaleX = 1.0f;
        BackingScaleY = 1.0f;
        ASSERT_EQ(InitGuiGL(), 4507u) << "the GUI's GL set-up should succeed under the test display";
        MainViewRect = Rect32{0, 0, kHeight, kWidth};
        savedContextState_ = ScriptContextState;
        ScriptContextState = kContextNativeCommand;
    }
    void TearDown() override {
        EndProgress();
        ScriptContextState = savedContextState_;
        // The GL objects have to be freed before the base fixture takes down the window they were
        // made in.
        FreeGuiResources();
        GLWindowFixture::TearDown();
    }
    int32_t savedContextState_ = 0;
};

TEST_F(RealFrame, AnOverlayAfterItsFirstSecondShowsTheBandAndItsBar) {
    // The keyboard strip keeps the editing area below the docked strip, which in this small window would
    // put the band under the menu bar over the whole bar.
    const uint8_t keyboard = ShowKeyboard;
    ShowKeyboard = 0;
    // In this small window the black band behind the rulers (below the menu bar) covers the bar's place,
    // so the top strips are left out of this frame.
    const FrameStep topStrips = SetFrameStep(kFrameTopStrips, [](FrameState&) {});
    BeginProgress(u"Fepping", 0, 0, 0, false, -1);
    // Set directly: a SetProgress within 200 ms of an earlier one would be dropped.
    ProgressPercent = 40;
    ProgressStart = (GetTime100ths() - 200) & 0x7FFFFFFFu;
    DrawViewContents(1, 0, 3, 0);
    // Waits until the drawing is finished before pixels are read.
    glFinish();
    EXPECT_EQ(FirstFrameDrawn, 1) << "the real frame should complete";
    // The bar is 280 points wide, centred; 40 % of it is filled from its left end.
    SetFrameStep(kFrameTopStrips, topStrips);
    // DrawViewContents keeps its FrameState to itself, so the bar's place is worked out again from
    // the two fields set here.
    FrameState frame{};
    frame.editRect = ViewRectInsidePanels(MainViewRect);
    frame.mainAreaLeft = MainAreaLeft(false);
    const ViewStripRects strips = LayoutViewStripRects(frame);
    const int32_t barY = strips.progressBar.bottom - 1;
    // The keyboard strip is drawn over the bar's left end; the bar shows from the main area on.
    const auto filled = PixelAt(std::max(strips.progressBar.left, MainAreaLeft(false)) + 20, barY);
    EXPECT_GT(filled[1], 120) << "the progress bar should be drawn in its green";
    EXPECT_GT(filled[1], filled[0]);
    // 20 points before the right end is 260 of 280, well past the filled 112. The window's width
    // limits it in case the bar reaches beyond the window.
    const auto empty = PixelAt(std::min(strips.progressBar.right, kWidth) - 20, barY);
    EXPECT_LT(empty[1], 60) << "the bar's part past 40 % should stay unfilled";
    ShowKeyboard = keyboard;
}

// The re-layout a frame runs when one is pending re-creates the main view's GL objects in place: the
// buffers and fonts come back, the particle table starts empty and the next frame counts as the first.
TEST_F(RealFrame, ReinitGuiGLRemakesTheViewObjectsAndRestartsTheFirstFrame) {
    // Both values are set to something a restart must change; otherwise the checks below could
    // pass without any work being done.
    FirstFrameDrawn = 1;
    ParticleTable[0].spawnTime = 5;
    // The buffers are deleted first, so the nonzero names checked below must come from the
    // re-initialisation.
    GLDeleteBuffers();
    EXPECT_EQ(ReinitGuiGL(), 0u) << "the re-initialisation always answers 0";
    EXPECT_EQ(FirstFrameDrawn, 0) << "the frame after a re-initialisation must count as the first again";
    EXPECT_NE(FrameVertexBuffer, 0u) << "the frame's vertex buffer should be made again";
    EXPECT_NE(QuadVertexBuffer, 0u) << "the textured quads' buffer should be made again";
    EXPECT_NE(FontText10, nullptr) << "the view fonts should be made again";
    EXPECT_EQ(ParticleTable[0].spawnTime, -1) << "the particle table should start empty after the re-layout";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the re-initialisation should leave no GL error";
}

}  // namespace
