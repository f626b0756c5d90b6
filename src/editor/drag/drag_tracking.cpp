// EditorDragMove, the move callback of every editor drag (see drag_callbacks.h): the pointer's offset
// from the press, the note drags' common steps (throttle, engaging a move, the anchor frequency, the
// edit lock, the image refresh, auto-scroll), the bar-line, playback-range, ruler-zoom and pitch-axis
// drags. The note steps themselves are editor/drag/note_drag_steps.h. Relies on the pointer the main view
// stores (platform/window_changes.h) and the processor clock (platform/clocks.h). Main thread; the
// pointer-drag tracker calls it.
#include "editor/drag/drag_callbacks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio_io/playback/transport.h"
#include "document/timing/bar_lines.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_view_hooks.h"
#include "document/feps/fep_view_state.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/notes/note_sorting.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "editor/view/bar_at_time.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "editor/view/editor_client_rect.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/loop_drop_area.h"
#include "editor/drag/note_drag_snapshots.h"
#include "editor/drag/note_drag_steps.h"
#include "editor/notes/note_join.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/notes/notes_pass.h"
#include "editor/notes/note_waveform_editor.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/view/pitch_axis_moves.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/smooth_view_motion.h"
#include "editor/effects/temporal_effect_mouse.h"
#include "editor/view/time_grid_snap.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "editor/view/view_scroll_state.h"
#include "editor/view/view_time_axis.h"
#include "notation/score/bar_line_redetection.h"
#include "platform/clocks.h"
#include "platform/editor_setting_values.h"
#include "platform/key_state.h"
#include "platform/mouse_tracking.h"
#include "platform/window_changes.h"
#include "recognition/onset_curve.h"
#include "render/playback_render_state.h"
#include "render/effects/note_time_effects.h"
#include "storage/fep_list.h"
#include "audio_io/playback/fep_time_range.h"

namespace {

constexpr int32_t kKeyOption = 58;
// A note move engages once the pointer has travelled this far.
constexpr int32_t kEngageDistance = 13;
// Steps closer than this in processor-clock ticks are dropped.
constexpr int64_t kLeastTicks = 5;
constexpr float kLatestRangeTime = 360000.0f;
constexpr float kMostZoom = 48.0f;
constexpr int32_t kAutoScrollStep = 32;
// A dragged bar line seeks the strongest onset within this many seconds (Option frees it).
constexpr float kBarLineOnsetReach = 0.2f;
// The detection flags of the bar lines after a dragged one while the drag runs.
constexpr uint32_t kRedetectWhileDragging = 0x240000;
// The pitch-zoom drag's mark in DragZoomRecord.axisLock once its first step ran.
constexpr uint8_t kPitchZoomStarted = 3;

// The previous note step's offsets and clock, and the press point it belonged to.
struct StepMemory {
    int32_t dx = 0;
    int32_t dy = 0;
    int64_t clock = 0;
    bool seen = false;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
};
StepMemory lastStep;
// The previous pointer of the zoom and pitch-axis drags.
XYPoint lastPointer = {0, 0};

bool OptionHeld() { return IsKeyDown(kKeyOption, false) != 0; }

XYPoint Pointer() {
    XYPoint pointer{};
    GetMouse(&pointer);
    return pointer;
}

float FreqAtRow(int32_t y, const PitchAxis& axis) {
    return std::clamp(YToFreq(y, axis), FullFreqRange[0], FullFreqRange[1]);
}

bool NoteDrag(uint32_t action) {
    return action == kDragMoveNotes || action == kDragNoteStart || action == kDragNoteEnd ||
           action == kDragDrawPitch || action == kDragBarLine || action == kDragNoteWaveform;
}

bool PitchedNoteSelected() {
    const NoteSet* selection = NoteSelectionSet;
    const DLTrack* track = DLTrackRecord(-1);
    if (selection == nullptr || track == nullptr) return false;
    for (uint32_t k = 0; k < selection->count; ++k) {
        const uint32_t index = selection->indexes[k];
        if (index >= track->noteLists[0].count) continue;
        const DLNoteData* body = track->noteLists[0].notes[index].part.body;
        if (body == nullptr || !NoteDataIsPercussion(body)) return true;
    }
    return false;
}

// Engages a move, edge or draw drag's direction; false when the drag had to end.
bool Engage(uint32_t action, int32_t dx, int32_t dy) {
    if (TimeMoveEngaged != 0 || PitchMoveEngaged != 0) return true;
    const int32_t ax = std::abs(dx);
    const int32_t ay = std::abs(dy);
    if (ax >= kEngageDistance && ax >= ay) {
        TimeMoveEngaged = 1;
        if (action == kDragMoveNotes && !BeginNoteDrag(false, false, true, false, true, false, true)) {
            EndMouseTracking();
            return false;
        }
        AuditionOnRelease = 1;
        return true;
    }
    if (HoverNote < 0 && HoverGroup == 0) return true;
    const bool freePitch = OptionHeld() == SemitoneSnapActive();
    if ((ay >= kEngageDistance || (ay >= ax && freePitch)) && ay > 0 && PitchedNoteSelected()) {
        PitchMoveEngaged = 1;
        if (action == kDragMoveNotes && !BeginNoteDrag(false, false, false, false, true, false, true)) {
            EndMouseTracking();
            return false;
        }
        AuditionOnRelease = 1;
    }
    return true;
}

// A pointer beyond the editing area's side scrolls the view one step that way.
void AutoScroll(int32_t x) {
    Rect32 area{};
    EditorClientRect(&area, 1);
    if (x > area.right) SmoothScrollTo(true, true, false, ViewScrollX + kAutoScrollStep);
    if (x < area.left) SmoothScrollTo(true, true, false, std::max(0.0f, ViewScrollX - kAutoScrollStep));
}

void BarLineStep(float dt) {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->tables == nullptr || HoverBarLine < 0 ||
        static_cast<uint32_t>(HoverBarLine) >= track->barCount) {
        return;
    }
    float* lines = track->tables->barLineTimes;
    const float old = lines[HoverBarLine];
    float t = DragBarLineTime + dt;
    if (!OptionHeld()) SnapTimeToOnsetPeak(&t, kBarLineOnsetReach);
    bool moved = false;
    {
        EditLockGuard lock;
        lines[HoverBarLine] = t;
        ClampBarLineSpacing(HoverBarLine);
        t = lines[HoverBarLine];
        moved = std::fabs(t - old) > 0.0001f;
        if (!moved) {
            DLSortNotes(0, -1, 0, 0, 0, true);
            DLCurrentTrackRecomputeExtent();
        }
    }
    if (!moved) return;
    // The detection takes the documents lock, which ranks below the edit lock: it runs between the two.
    RedetectBarLinesFrom(HoverBarLine, KeepTempo != 0 ? kRedetectKeepBars : kRedetectWhileDragging, 1);
    EditLockGuard lock;
    DLTrackApplyTimeEffectsFrom(-1, std::max(0.0f, std::min(old, t) - 12.0f));
    DLCurrentTrackRecomputeExtent();
}

void RangeStep(float dt) {
    float s = DragPressRange[0];
    float e = DragPressRange[1];
    if (e < 0.0f) return;
    const bool moveStart = DragAction == kDragRangeStart || DragAction == kDragRangeMove;
    const bool moveEnd = DragAction == kDragRangeEnd || DragAction == kDragRangeMove;
    if (dt > 0.0f && moveEnd) dt = std::min(dt, kLatestRangeTime - e);
    if (dt < 0.0f && moveStart) dt = std::max(dt, -s);
    float newStart = moveStart ? s + dt : s;
    float newEnd = moveEnd ? e + dt : e;
    const bool crossed = (DragAction == kDragRangeStart && newStart > newEnd) ||
                         (DragAction == kDragRangeEnd && newEnd < newStart);
    if (crossed) {
        if (DLIsPlayingOrRecording(0, nullptr, nullptr, nullptr)) DLStopPlayback(false, false);
        DragAction = DragAction == kDragRangeStart ? kDragRangeEnd : kDragRangeStart;
        std::swap(DragPressRange[0], DragPressRange[1]);
        std::swap(newStart, newEnd);
    }
    if (OptionHeld() != (DLSettings.snapToBeatMarkers != 0)) {
        SnapTimeToGrid(&newStart, 0, true, -1, nullptr, true);
        SnapTimeToGrid(&newEnd, 0, true, -1, nullptr, true);
    }
    SetCurrentFepTimeRange(newStart, newEnd, false);
    FepViewSeekVideo(DragAction == kDragRangeEnd ? newEnd : newStart);
}

void TimeZoomStep(const XYPoint& pointer) {
    const int32_t stepX = std::abs(pointer.x - lastPointer.x);
    const int32_t stepY = std::abs(pointer.y - lastPointer.y);
    if (stepY > stepX) DragZoomRecord.axisLock = 2;
    if (stepX > stepY) DragZoomRecord.axisLock = 1;
    if (DragZoomRecord.axisLock == 2) {
        const float travel = static_cast<float>(pointer.y - DragZoomRecord.y);
        const float zoom = std::clamp(DragZoomRecord.zoomX * (1.0f + travel / 64.0f), MinHorizontalZoom(), kMostZoom);
        SmoothZoomTo(true, kZoomAtPointer, zoom);
        DragZoomRecord.scrollX = ViewScrollX;
        DragZoomRecord.x = pointer.x;
    } else if (DragZoomRecord.axisLock == 1) {
        const double duration = DLTrackDuration(-1);
        const float most = static_cast<float>(ViewZoomX * 32.0 * std::max(0.0, duration) + 0.5);
        const float scroll = std::clamp(DragZoomRecord.scrollX - static_cast<float>(pointer.x - DragZoomRecord.x), 0.0f, most);
        ViewScrollX = scroll;
        FepSetViewStart(CurrentFep, -1, scroll / (ViewZoomX * 32.0f));
        DragZoomRecord.zoomX = ViewZoomX;
        DragZoomRecord.y = pointer.y;
    }
}

void PitchZoomDragStep(const XYPoint& pointer) {
    const int32_t travelX = pointer.x - lastPointer.x;
    const int32_t travelY = pointer.y - lastPointer.y;
    if (std::abs(travelX) > std::abs(travelY)) {
        const bool up = travelY < 0;
        const float pitch = DragZoomRecord.pointerPitch < 20.5f && up ? FullPitchRange[0] : DragZoomRecord.pointerPitch;
        PitchZoomStep(-travelX / 16, static_cast<int32_t>(std::lround(pitch)));
    } else if (std::abs(travelY) > std::abs(travelX)) {
        PitchScrollBy(travelY);
    }
}

// The pitch thumb follows the pointer from DragOriginY, which every step moves on.
void PitchThumbStep(const XYPoint& pointer) {
    const bool hz = EditMode == kEditModeUnpitched;
    const float* full = hz ? FullFreqRange : FullPitchRange;
    const float* visible = hz ? ViewFreqRange : ViewPitchRange;
    const float span = visible[1] - visible[0];
    const float upward = static_cast<float>(DragOriginY - pointer.y);
    DragOriginY = pointer.y;
    if (!(span > 0.0f)) return;
    PitchScrollBy(static_cast<int32_t>(std::lround(upward * (full[1] - full[0]) / span)));
}

// The note drags' common steps; false when the step is dropped.
bool NoteStepAllowed(int32_t dx, int32_t dy) {
    if (DragAnchorX != lastStep.anchorX || DragAnchorY != lastStep.anchorY || !lastStep.seen) {
        lastStep = StepMemory{};
        lastStep.anchorX = DragAnchorX;
        lastStep.anchorY = DragAnchorY;
        LastTimeDelta = 0.0f;
        const int64_t now = ProcessorClock();
        lastStep.clock = now - kLeastTicks;
        lastStep.seen = true;
    }
    const int64_t now = ProcessorClock();
    if (now - lastStep.clock < kLeastTicks) return false;
    if (dx == lastStep.dx && dy == lastStep.dy) {
        lastStep.clock = now;
        return false;
    }
    lastStep.dx = dx;
    lastStep.dy = dy;
    lastStep.clock = now;
    return true;
}

void NoteDragStep(uint32_t action, const XYPoint& pointer, int32_t dx, int32_t dy) {
    // A move over the FepList loop drop area waits for the drop.
    if (action == kDragMoveNotes && LoopDropAreaHover(pointer.x, pointer.y)) return;
    if (DLTrackRecord(-1) == nullptr) {
        EndMouseTracking();
        return;
    }
    if (!NoteStepAllowed(dx, dy)) return;
    if (action == kDragMoveNotes || action == kDragNoteStart || action == kDragNoteEnd) {
        if (!Engage(action, dx, dy)) return;
        if (TimeMoveEngaged == 0 && PitchMoveEngaged == 0) return;
        // An edge drag whose pointer went up or down first never stretches.
        if (action != kDragMoveNotes && TimeMoveEngaged == 0) return;
    }
    const float dt = static_cast<float>(dx) / (ViewZoomX * 32.0f);
    const PitchAxis axis = PitchAxisLayout();
    const float pointerFreq = FreqAtRow(pointer.y, axis);
    const float anchorFreq = FreqAtRow(DragAnchorY - ViewScrollY, axis);
    if (anchorFreq != AnchorFreq) AnchorFreq = LastGoodPointerFreq = anchorFreq;
    switch (action) {
    case kDragMoveNotes:
    case kDragNoteStart:
    case kDragNoteEnd:
    case kDragDrawPitch: {
        {
            EditLockGuard lock;
            if (action == kDragMoveNotes) NoteMoveStep(dt, pointerFreq);
            if (action == kDragNoteStart || action == kDragNoteEnd) NoteEdgeStep(action == kDragNoteStart, dt);
            if (action == kDragDrawPitch) {
                const float t = (static_cast<float>(pointer.x) + ViewScrollX - static_cast<float>(MainAreaLeft(false)) + 1.0f) /
                                (ViewZoomX * 32.0f);
                DrawPitchStep(std::max(0.0f, t), pointerFreq);
            }
        }
        // Each step rebuilt the dragged notes' bodies from their snapshots, which the playback renders from
        // its next block on; a playing loop renders the part they were and are in anew on its next pass.
        if (const NoteSet* selection = NoteSelectionSet) {
            DLMarkPlaybackRenderDirty(-1, std::min(DragSelStart, selection->start), std::max(DragSelEnd, selection->end));
        }
        RefreshSelectionNoteImages();
        break;
    }
    case kDragBarLine:
        BarLineStep(dt);
        break;
    case kDragNoteWaveform:
        WaveformEditorMouse(pointer.x, pointer.y, true);
        return;
    default:
        return;
    }
    AutoScroll(pointer.x);
}

// A join drag's step: the pair that the hover (refreshed during this drag) found becomes one note; two
// hovered groups become one group.
void JoinStep() {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return;
    if (HoverGroup != 0 && HoverGroup2 != 0 && HoverNeighbour == 0) {
        {
            EditLockGuard lock;
            NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
            NoteGroupSelectById(HoverGroup, 0, 0);
            NoteGroupSelectById(HoverGroup2, 0, 0);
        }
        JoinSelectedNotes(nullptr, 0, false);
        HoverGroup = 0;
        HoverGroup2 = 0;
        ChordTrackDirty = true;
        return;
    }
    if (HoverNeighbour == 0 || HoverNote < 0 || HoverNeighbourNote < 0) return;
    const uint32_t count = track->noteLists[0].count;
    if (static_cast<uint32_t>(HoverNote) >= count || static_cast<uint32_t>(HoverNeighbourNote) >= count) return;
    const uint32_t low = static_cast<uint32_t>(std::min(HoverNote, HoverNeighbourNote));
    const uint32_t high = static_cast<uint32_t>(std::max(HoverNote, HoverNeighbourNote));
    {
        EditLockGuard lock;
        NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
        NoteSelect(low, nullptr, nullptr, false, false, false, kSelectOptionsPlain);
        NoteSelect(high, nullptr, nullptr, false, false, false, kSelectOptionsPlain);
    }
    JoinSelectedNotes(nullptr, 0, true);
    HoverNeighbour = 0;
    HoverNeighbourNote = -1;
    {
        EditLockGuard lock;
        NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
    }
    ChordTrackDirty = true;
}

}  // namespace

void ForgetDragSteps() { lastStep = StepMemory{}; }

void EditorDragMove() {
    const uint32_t action = DragAction;
    const XYPoint pointer = Pointer();
    const int32_t dx = pointer.x + static_cast<int32_t>(ViewScrollX) - DragAnchorX;
    const int32_t dy = pointer.y + ViewScrollY - DragAnchorY;
    if (NoteDrag(action)) {
        NoteDragStep(action, pointer, dx, dy);
        return;
    }
    // A zoom drag's first step measures from the press point.
    if (DragZoomRecord.axisLock == 0) lastPointer = XYPoint{DragZoomRecord.x, DragZoomRecord.y};
    switch (action) {
    case kDragRangeStart:
    case kDragRangeEnd:
    case kDragRangeMove:
        RangeStep(static_cast<float>(dx) / (ViewZoomX * 32.0f));
        break;
    case kDragTimeZoom:
        TimeZoomStep(pointer);
        break;
    case kDragPitchZoom:
        PitchZoomDragStep(pointer);
        DragZoomRecord.axisLock = kPitchZoomStarted;
        break;
    case kDragPitchThumb:
        PitchThumbStep(pointer);
        break;
    case kDragTimeThumb:
        DragTimeThumb(pointer.x - DragOriginX, false);
        break;
    case kDragJoin:
        JoinStep();
        break;
    case kDragTemporalEffect:
        TemporalEffectDragStep(pointer.x, pointer.y);
        break;
    default:
        // The loop-drop area is collapsed and the window manager moves the window: no steps for them.
        break;
    }
    lastPointer = pointer;
}
