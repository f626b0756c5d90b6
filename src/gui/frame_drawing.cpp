// The frame (see frame_drawing.h): the gates of DrawViewContents and the order of DrawFrame over the
// step table of gui/frame_steps.h. Locks, in the order a main-view frame takes them: the documents lock
// (forced frames) or a try of the documents mutex; the progress snapshot (ProgressMutex, briefly); the
// edit lock tried in 100 ms waits; the side-panel mutex, then FepListMutex (500 ms), held to the end of
// the frame. No frame is drawn while the thread holds a lock ranked after the documents lock. Main
// thread, with the view's GL context current.
#include "gui/frame_drawing.h"

#include <cstring>

#include "document/document_changes.h"
#include "audio_io/input_device_layers.h"
#include "audio_io/play_cursor_freeze.h"
#include "render/playback_position.h"
#include "audio_io/playback/transport.h"
#include "document/selection/bulk_edit_state.h"
#include "document/timing/playback_start_time.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/drag/drag_action.h"
#include "editor/side_panels.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "editor/view/view_time_axis.h"
#include "gui/frame_play_cursor.h"
#include "gui/frame_steps.h"
#include "gui/toolkit/menu_bar_records.h"
#include "gui/main_opengl_view.h"
#include "gui/toolkit/panel_area.h"
#include "gui/toolkit/view_rects.h"
#include "platform/clocks.h"
#include "platform/window_changes.h"
#include "document/script_context_state.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"

namespace {

constexpr int32_t kMainViewType = 3;
constexpr uint32_t kDragHorizontalThumb = 12;
constexpr uint32_t kDragTimeHandle = 28;

// The play cursor of this frame: the playback time read, extrapolated, wrapped and held at the end.
void AdvanceFramePlayCursor(FrameState& frame, bool* insideLoop) {
    *insideLoop = false;
    if (frame.playbackTime == kNoFramePlayback || !frame.playing) {
        PlayCursorTime = kNoPlayCursor;
        return;
    }
    PlayCursorInputs in{};
    in.playbackTime = frame.playbackTime;
    in.wallSeconds = static_cast<float>(frame.clock100ths) / 100.0f;
    in.frozen = PlayCursorFrozen != 0;
    in.looping = frame.looping;
    in.preview = frame.preview;
    in.cutStart = CutTimeRange[0];
    in.cutEnd = CutTimeRange[1];
    in.playStart = PlaybackStartTime + PlaybackLeadIn;
    in.playEnd = PlaybackEndPosition;
    const PlayCursorOutcome out = AdvancePlayCursor(in, PlayCursorTime, &PlayClockSample);
    PlayCursorTime = out.cursor;
    if (out.wrapped) PlaybackStartTime = CutTimeRange[0];
    *insideLoop = out.insideLoop;
    if (out.reachedEnd) AnnounceDocumentChange({DocumentChange::VideoPause});
}

// The visible time range of the current track from the horizontal scroll and zoom.
void UpdateViewTimeRange(const FrameState& frame) {
    ViewTimeRange[0] = 0.0f;
    ViewTimeRange[1] = 0.0f;
    NoteAreaWidth = frame.editRect.right - frame.mainAreaLeft;
    const float pixelsPerSecond = ViewZoomX * 32.0f;
    if (!(frame.trackDuration > 0.0f) || frame.trackDuration * pixelsPerSecond < 1.0f) return;
    ViewTimeRange[0] = ViewScrollX / pixelsPerSecond;
    const float width = static_cast<float>(frame.editRect.right - frame.mainAreaLeft);
    ViewTimeRange[1] = ViewTimeRange[0] + width / pixelsPerSecond;
}

// The frame's inputs, read once at its start.
FrameState CollectFrameState(int32_t windowType) {
    FrameState frame{};
    frame.windowType = windowType;
    frame.clock100ths = GetTime100ths();
    bool isCurrent = false;
    bool isPreview = false;
    const NoteSet* source = nullptr;
    frame.playing = DLIsPlayingOrRecording(1, &isCurrent, &isPreview, &source);
    frame.currentPlaying = frame.playing && isCurrent;
    frame.preview = isPreview;
    frame.looping = frame.playing && DLIsLoopPlayback();
    frame.armed = DLIsInputLayerArmed();
    frame.live = frame.currentPlaying && !frame.preview;
    frame.busy = frame.live || frame.armed;
    const float playback = DLPlaybackTime(FrameTimeMs);
    frame.playbackTime = playback >= 2147483648.0f || playback < 0.0f ? kNoFramePlayback : playback;
    XYPoint pointer{};
    GetMouse(&pointer);
    frame.pointerX = pointer.x;
    frame.pointerY = pointer.y;
    frame.validTrack = CurrentFep >= 0 && DLTrackRecord(-1) != nullptr;
    frame.trackDuration = frame.validTrack ? static_cast<float>(DLTrackDuration(-1)) : 0.0f;
    frame.mainAreaLeft = MainAreaLeft(false);
    frame.editRect = ViewRectInsidePanels(MainViewRect);
    frame.menuOpen = AnyMenuBarMenuOpen(true);
    frame.cutLength = CutTimeRange[1] >= 0.0f ? CutTimeRange[1] - CutTimeRange[0] : 0.0f;
    frame.progress = TakeProgressSnapshot();
    return frame;
}

// The end of every frame: GL errors discarded, FirstFrameDrawn set, the main view's set selected.
void FinishFrame(FrameState& frame) {
    RunFrameStep(kFrameDiscardGLErrors, frame);
    FirstFrameDrawn = 1;
    FrameState mainSet = frame;
    mainSet.windowType = kMainViewType;
    RunFrameStep(kFrameSelectContextSet, mainSet);
}

void DrawMenuWindowFrame(FrameState& frame) {
    RunFrameStep(kFrameMenuPanelLock, frame);
    RunFrameStep(kFrameMenuBarStates, frame);
    RunFrameStep(kFrameClear, frame);
    RunFrameStep(kFrameMenuDropDown, frame);
    RunFrameStep(kFramePopupBackground, frame);
    RunFrameStep(kFrameMenuDropDownTexts, frame);
    RunFrameStep(kFramePopupItems, frame);
    RunFrameStep(kFrameReleasePanelLocks, frame);
    FinishFrame(frame);
}

void DrawMainViewFrame(FrameState& frame) {
    // Shape phase.
    RunFrameStep(kFramePitchAxis, frame);
    RunFrameStep(kFrameSmoothSteps, frame);
    RunFrameStep(kFrameUpdateParticles, frame);
    const float previousCursor = static_cast<float>(PlayCursorTime) / 100.0f + 0.01f;
    const bool cursorWasInView = previousCursor >= ViewTimeRange[0] && previousCursor <= ViewTimeRange[1];
    bool insideLoop = false;
    AdvanceFramePlayCursor(frame, &insideLoop);
    if (frame.playbackTime != kNoFramePlayback && frame.currentPlaying && !(frame.looping && insideLoop) &&
        cursorWasInView && DragAction != kDragHorizontalThumb && DragAction != kDragTimeHandle &&
        !SmoothScrollActive() && !frame.preview) {
        RunFrameStep(kFrameFollowPlayback, frame);
    }
    UpdateViewTimeRange(frame);
    std::memset(PitchHighlightTable, 0, sizeof(PitchHighlightTable));
    RunFrameStep(kFrameGuides, frame);

    frame.progress = TakeProgressSnapshot();
    if (!frame.progress.currentUp()) {
        if (frame.progress.otherUp()) {
            frame.notesDrawable = true;
        } else {
            RunFrameStep(kFrameEditLock, frame);
            frame.notesDrawable = frame.editLockHeld;
        }
        if (!frame.notesDrawable || !frame.validTrack) {
            RunFrameStep(kFrameRulerStripFill, frame);
        } else {
            RunFrameStep(kFrameNoteLayers, frame);
        }
        RunFrameStep(kFrameLiveInputHighlights, frame);
        if (!frame.busy) RunFrameStep(kFrameLoopDropArea, frame);
        RunFrameStep(kFrameReleaseEditLock, frame);
    }
    RunFrameStep(kFrameKeyboardBackground, frame);
    RunFrameStep(kFrameLiveInputShapes, frame);
    RunFrameStep(kFrameProgressBand, frame);
    RunFrameStep(kFrameKeyboardStrip, frame);
    RunFrameStep(kFrameTopStrips, frame);
    RunFrameStep(kFramePanelLocks, frame);
    if (!frame.progress.currentUp() && frame.validTrack) RunFrameStep(kFrameTimeSelectionShapes, frame);
    if (frame.sidePanelHeld) RunFrameStep(kFrameSidePanelShapes, frame);
    RunFrameStep(kFrameMenuBarStates, frame);
    if (frame.fepListHeld) RunFrameStep(kFrameTimeSelectionUnder, frame);
    RunFrameStep(kFrameScrollBars, frame);
    RunFrameStep(kFrameMenuBarShapes, frame);
    RunFrameStep(kFrameUpload, frame);
    if (!frame.uploaded) {
        // The frame is abandoned: FirstFrameDrawn stays as it was.
        RunFrameStep(kFrameReleasePanelLocks, frame);
        frame.windowType = kMainViewType;
        RunFrameStep(kFrameSelectContextSet, frame);
        return;
    }
    RunFrameStep(kFrameClear, frame);
    RunFrameStep(kFrameDrawVertices, frame);
    RunFrameStep(kFrameDrawParticles, frame);

    // Overlay phase.
    RunFrameStep(kFrameBackgroundImage, frame);
    if (frame.progress.percent < 0 && !frame.validTrack) RunFrameStep(kFrameOpenOrDropImages, frame);
    RunFrameStep(kFrameGridOverlay, frame);
    RunFrameStep(kFrameCreditsImage, frame);
    RunFrameStep(kFrameWindowBorderHint, frame);
    if (!frame.progress.currentUp()) RunFrameStep(kFrameTemporalOverlay, frame);
    RunFrameStep(kFrameFrequencyLabels, frame);
    RunFrameStep(kFrameRuler, frame);
    RunFrameStep(kFrameHoverHelp, frame);
    RunFrameStep(kFrameKeyboardLabels, frame);
    RunFrameStep(kFrameStatusReadout, frame);
    RunFrameStep(kFrameLiveInputOverlay, frame);
    RunFrameStep(kFrameProgressText, frame);
    RunFrameStep(kFrameCreditsText, frame);
    RunFrameStep(kFrameReleasePanelLocks, frame);
    FinishFrame(frame);
}

constexpr int32_t kMainViewPanelWaitMs = 5000;
constexpr int32_t kMenuPanelWaitMs = 50;

// Holds the side-panel mutex around a frame when the lock order allows it; the frame's panel steps take
// it once more and draw the panels only when they got it.
class SidePanelsForFrame {
public:
    explicit SidePanelsForFrame(int32_t timeoutMs)
        : held_(MutexOrderAllows(&SidePanelsMutex) && WaitForMutex(&SidePanelsMutex, timeoutMs) == 0) {}
    ~SidePanelsForFrame() {
        if (held_) ReleaseMutex(&SidePanelsMutex);
    }
    SidePanelsForFrame(const SidePanelsForFrame&) = delete;
    SidePanelsForFrame& operator=(const SidePanelsForFrame&) = delete;

private:
    bool held_;
};

// One complete frame of the view of windowType into rect.
void DrawFrame(int32_t windowType, const Rect32& rect) {
    FrameState frame{};
    frame.windowType = windowType;
    RunFrameStep(kFrameSelectContextSet, frame);
    if (windowType == kMainViewType) {
        if (RelayoutPending != 0) {
            RunFrameStep(kFrameRelayout, frame);
            RelayoutPending = 0;
        }
        // The menu windows share the GL context and set their own viewport, so the main view sets its
        // own before every frame.
        RunFrameStep(kFrameViewport, frame);
        if (PitchLayoutChanged != 0) {
            RunFrameStep(kFrameLayoutKeyboardStrip, frame);
            PitchLayoutChanged = 0;
        }
    } else {
        RunFrameStep(kFrameViewport, frame);
    }
    (void)rect;
    FrameTimeMs = GetTickCount();
    FrameState collected = CollectFrameState(windowType);
    if (windowType == kMainViewType) {
        DrawMainViewFrame(collected);
    } else {
        DrawMenuWindowFrame(collected);
    }
}

void DrawFrameMarked(int32_t windowType, const Rect32& rect) {
    DrawingInProgress = 1;
    DrawFrame(windowType, rect);
    DrawingInProgress = 0;
}

}  // namespace

void DrawViewContents(int32_t forced, int32_t /*ignored*/, int32_t menuWindowType, int32_t tryDocumentsLock) {
    if (GuiGLReady == 0) {
        FrameState frame{};
        frame.windowType = menuWindowType;
        RunFrameStep(kFrameClear, frame);
        return;
    }
    // A frame takes the documents, edit and render-cache locks, which rank before the locks of the
    // work that may ask for it: an export asks for progress frames while it reads the render file
    // under its lock. Such a frame is left out (the overlay draws again once the lock is let go);
    // taking the earlier locks there could deadlock with a thread that takes them in order.
    if (!MutexOrderAllows(&DocumentsMutex)) return;
    if (menuWindowType != kMainViewType) {
        if (forced != 0) return;
        const SidePanelsForFrame panels(kMenuPanelWaitMs);
        if (tryDocumentsLock == 0) {
            DrawFrameMarked(menuWindowType, MenuWindowRect);
            return;
        }
        if (WaitForMutex(&DocumentsMutex, 0) != 0) return;
        DrawFrameMarked(menuWindowType, MenuWindowRect);
        ReleaseMutex(&DocumentsMutex);
        return;
    }
    // The side-panel mutex ranks before the documents lock: the frame takes it first.
    const SidePanelsForFrame panels(kMainViewPanelWaitMs);
    const ProgressSnapshot progress = TakeProgressSnapshot();
    // Short operations never flash the main view: nothing in an overlay's first second.
    if (progress.currentUp() && ClockSpan(GetTime100ths(), progress.start100ths) < 100) return;
    if (EditsInProgress) return;
    bool documentsLocked = false;
    bool documentsTried = false;
    if (forced != 0) {
        if (LockDocuments(DrawingInProgress != 0 ? 0 : kWaitForever) != 0) return;
        documentsLocked = true;
    } else {
        if (ScriptContextState != kContextNativeCommand) return;
        if (tryDocumentsLock != 0) {
            if (WaitForMutex(&DocumentsMutex, 0) != 0) return;
            documentsTried = true;
        }
    }
    if (!EditsInProgress && GuiDrawingDisabled == 0 && MainViewRect.right - MainViewRect.left != 0) {
        DrawFrameMarked(kMainViewType, MainViewRect);
    }
    if (documentsLocked) UnlockDocuments();
    if (documentsTried) ReleaseMutex(&DocumentsMutex);
}
