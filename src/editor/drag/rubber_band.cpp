// The rubber-band selection (see rubber_band.h). Each handled move rebuilds the selection from scratch
// under EditMutex: a time range, or the notes whose drawn band meets the box, then widens or snaps the
// time selection. Main thread.
#include "editor/drag/rubber_band.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/selection/bar_selection.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_view_hooks.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection.h"
#include "document/selection/selection_queries.h"
#include "document/selection/selection_view_state.h"
#include "document/tracks/track_table.h"
#include "editor/edit_modes.h"
#include "editor/view/editor_client_rect.h"
#include "editor/editor_state_routines.h"
#include "editor/notes/note_vertical_band.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/drag/press_state.h"
#include "editor/notes/selection_bounds_and_copies.h"
#include "editor/view/smooth_view_motion.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/effects/temporal_effect_mouse.h"
#include "editor/view/time_grid_snap.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "editor/view/view_settings.h"
#include "platform/clocks.h"
#include "platform/key_state.h"
#include "platform/mutex.h"
#include "platform/window_changes.h"

// Turns a pointer drag into a selection. RubberBandBegin saves the old selection and stores the
// anchor, RubberBandMove polls the pointer, scrolls and calls RebuildSelection, and RubberBandEnd
// sets the release flag and sorts the indexes. Anchor and point are content pixels, so scrolling
// during the drag leaves the anchor at its place in the document. Since a rebuild begins with a
// clear and, for an additive band, puts the saved indexes back, notes that a shrinking band no
// longer covers return to their earlier state.
RubberBandPointRecord RubberBandAnchor = {0, 0};
RubberBandPointRecord RubberBandPoint = {0, 0};
uint32_t RubberBandLastMove = 0;
uint8_t RubberBandMarks[3] = {0, 0, 0};
uint8_t RubberBandPercussionBand = 0;
float SelectionBandLogs[2] = {0.0f, 0.0f};

namespace {

constexpr int32_t kKeyShift = 56;
constexpr int32_t kKeyOption = 58;
constexpr uint32_t kMoveSpacingMs = 5;
constexpr int32_t kScrollStep = 32;
constexpr int32_t kRightEdgeZone = 4;
// The notes area starts this far below the editing area's top (the in-window menu bar).
constexpr int32_t kNotesAreaTop = 42;
// A drag is a box when taller than this, narrower than kBoxWidth, or less than twice as wide as tall.
constexpr int64_t kBoxHeight = 16;
constexpr int64_t kBoxWidth = 96;
constexpr float kLatestTime = 360000.0f;
constexpr int64_t kNoPoint = kNoRubberBandPoint;

// Fixed by RubberBandBegin for the whole drag, so a change of the modifier during the drag does
// not switch between replacing and toggling.
bool additiveBand = false;

// One second takes 32 pixels at zoom 1. At zoom 2, a point 640 pixels right of the main area's
// left edge is 640 / 64 = 10 s. Points left of that edge give 0, and the result stops at 360000 s.
float TimeAtContentX(double x) {
    const double t = (x - static_cast<double>(MainAreaLeft(false))) / (static_cast<double>(ViewZoomX) * 32.0);
    return static_cast<float>(std::clamp(t, 0.0, static_cast<double>(kLatestTime)));
}

// The pitch number of a frequency: 12 x log2(32 x f / 440) + 9.
float PitchNumber(float f) { return f > 0.0f ? 12.0f * std::log2(32.0f * f / 440.0f) + 9.0f : 0.0f; }

void ClearBandMarks() {
    ViewSelectedBarCount = 0;
    RubberBandMarks[0] = RubberBandMarks[1] = RubberBandMarks[2] = 0;
}

// What the first pass over the notes found. first and last are the list indexes of the outermost
// notes that passed the time, visibility, lock and mode tests, whether or not their band met the
// box. They stay -1 when no note passed, and they bound the percussion pass.
struct BoxScan {
    bool pitchedSelected = false;
    bool pitchedMissed = false;
    int64_t first = -1;
    int64_t last = -1;
};

// Whether the note lies in [t0, t1] by more than half an analysis frame at either end.
bool NoteInBoxTime(const DLNote& note, float t0, float t1, float halfFrame) {
    // A note without a body has a fixed margin of 1 ms. With a half frame of 0.005 s, a note with
    // a body that ends at 2.004 s is outside a box starting at 2 s, while one ending at 2.006 s is
    // inside.
    const float margin = note.part.body != nullptr ? halfFrame : 0.001f;
    return note.placementEnd > t0 + margin && note.placementStart < t1 - margin;
}

// Call it once per note in a rebuild: in an additive band a second call would deselect the note
// that the first one selected.
void SelectOrToggle(uint32_t index) {
    if (additiveBand && NoteIsSelected(static_cast<int32_t>(index), nullptr)) {
        NoteDeselect(index, false, false);
        return;
    }
    float start = -1.0f;
    float end = -1.0f;
    NoteSelect(index, &start, &end, true, false, false, kSelectOptionsPlain);
}

// Step 7: the notes whose band meets the box rows [top, bottom] over [t0, t1].
BoxScan SelectNotesInBox(const DLTrack& track, float t0, float t1, int32_t top, int32_t bottom, bool shift) {
    BoxScan scan;
    const PitchAxis axis = PitchAxisLayout();
    const bool unpitched = EditMode == kEditModeUnpitched;
    const float halfFrame = static_cast<float>(track.timeStep) * 0.5f;
    const DLNoteList& list = track.noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if (!NoteInBoxTime(note, t0, t1, halfFrame)) continue;
        if (!DLNoteIsVisible(&note, -1, false, false) || NoteIsOnLockedLayer(&note, -1, 0)) continue;
        const bool percussion = DLNoteIsPercussion(&note);
        if (unpitched && !percussion) continue;
        if (scan.first < 0) scan.first = i;
        scan.last = i;
        // The lowest int32 serves as the mark for no band. If lower still holds it after the call,
        // the note counts as missed.
        int32_t lower = std::numeric_limits<int32_t>::min();
        int32_t upper = std::numeric_limits<int32_t>::min();
        NoteVerticalBand(&note, 0, &lower, &upper, axis, t0, t1);
        // Rows grow downward, so touching the box is enough. For box rows 100 to 200, a band with
        // lower 150 and upper 90 meets the box, while one with lower 95 and upper 60 lies above
        // it.
        const bool meets = lower != std::numeric_limits<int32_t>::min() && lower >= top && upper <= bottom;
        if (!meets) {
            // Percussion does not count as missed, because the second pass may still add it
            // regardless of its row.
            if (!percussion) scan.pitchedMissed = true;
            continue;
        }
        SelectOrToggle(i);
        // The selection is asked again, since in an additive band the call above may have just
        // deselected this note.
        if (!percussion && NoteIsSelected(static_cast<int32_t>(i), nullptr)) scan.pitchedSelected = true;
    }
    // Runs when the box met every pitched note it tested and at least one of them is now selected:
    // percussion between first and last in the same time span then joins. One missed pitched note,
    // or Shift held, limits the selection to what the box itself met.
    if (scan.pitchedSelected && !scan.pitchedMissed && !unpitched && !shift && scan.first >= 0) {
        for (int64_t i = scan.first; i <= scan.last; ++i) {
            const DLNote& note = list.notes[i];
            if (!DLNoteIsPercussion(&note) || !NoteInBoxTime(note, t0, t1, halfFrame)) continue;
            if (NoteIsSelected(static_cast<int32_t>(i), nullptr)) continue;
            float start = -1.0f;
            float end = -1.0f;
            if (NoteSelect(static_cast<uint32_t>(i), &start, &end, true, false, false, kSelectOptionsPlain) != 0) {
                RubberBandPercussionBand = 1;
            }
        }
    }
    return scan;
}

// The span of the selected notes' placements; false when none is selected.
bool SelectedSpan(const DLTrack& track, float* start, float* end) {
    const NoteSet* s = NoteSelectionSet;
    if (s == nullptr || s->count == 0) return false;
    *start = std::numeric_limits<float>::max();
    *end = -std::numeric_limits<float>::max();
    for (uint32_t i = 0; i < s->count; ++i) {
        // An index beyond the end of the list is skipped, so it is never used to read a note.
        if (s->indexes[i] >= track.noteLists[0].count) continue;
        const DLNote& note = track.noteLists[0].notes[s->indexes[i]];
        *start = std::min(*start, note.placementStart);
        *end = std::max(*end, note.placementEnd);
    }
    // If every index was skipped, start is still the largest float and end its negative, so the
    // comparison gives false.
    return *end >= *start;
}

// Steps 3 to 12 of a move, with EditMutex held.
void RebuildSelection(const Rect32& area, const XYPoint& pointer) {
    DLTrack* track = DLTrackRecord(-1);
    NoteSet* s = NoteSelectionSet;
    if (track == nullptr || s == nullptr) return;
    // The inner max keeps the upper limit from falling below the lower one when the area is less
    // than 42 pixels tall, as std::clamp requires.
    const int32_t y = std::clamp(pointer.y, area.top + kNotesAreaTop, std::max(area.top + kNotesAreaTop, area.bottom));
    RubberBandPoint = {static_cast<int64_t>(pointer.x) + static_cast<int64_t>(ViewScrollX),
                       static_cast<int64_t>(y) + ViewScrollY};
    const bool shift = IsKeyDown(kKeyShift, false) != 0;
    const bool option = IsKeyDown(kKeyOption, false) != 0;
    const int64_t width = std::llabs(RubberBandPoint.x - RubberBandAnchor.x);
    const int64_t height = std::llabs(RubberBandPoint.y - RubberBandAnchor.y);
    const bool unpitched = EditMode == kEditModeUnpitched;
    // A move of 200 by 10 pixels gives a time range. A move of 200 by 17 is tall enough for a box,
    // and one of 60 by 2 is narrow enough for one.
    const bool box = unpitched || height > kBoxHeight || width < kBoxWidth || width < 2 * height || shift;

    // Step 5: the time range.
    const float ta = TimeAtContentX(static_cast<double>(RubberBandAnchor.x) + 1.0);
    const float tp = TimeAtContentX(static_cast<double>(RubberBandPoint.x));
    float start = std::min(ta, tp);
    const float end = std::max(ta, tp);
    // A start within the first analysis frame becomes 0, so a band drawn from near the left edge
    // includes the very beginning.
    if (start < static_cast<float>(track->timeStep)) start = 0.0f;
    NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
    s->start = start;
    s->end = end;
    ClearBandMarks();

    // Step 6.
    if (additiveBand) RestoreSelectionIndexes();
    // The snapped copies serve the hit tests only. The selection's own range keeps the unsnapped
    // times until the later steps adjust it.
    float t0 = start;
    float t1 = end;
    SnapTimeToGrid(&t0, 0, false, -1, nullptr, false);
    SnapTimeToGrid(&t1, 0, false, -1, nullptr, false);
    RubberBandPercussionBand = 0;

    float bandLow = 0.0f;
    float bandHigh = 0.0f;
    if (box) {
        // Step 7.
        const PitchAxis axis = PitchAxisLayout();
        // Content rows become view rows by taking off the scroll: an anchor at 500 with
        // ViewScrollY 300 is row 200. The result is negative once the anchor has scrolled out
        // above the view.
        const int32_t top = static_cast<int32_t>(std::min(RubberBandAnchor.y, RubberBandPoint.y) - ViewScrollY);
        int32_t bottom = static_cast<int32_t>(std::max(RubberBandAnchor.y, RubberBandPoint.y) - ViewScrollY);
        bandHigh = YToFreq(top, axis);
        bandLow = YToFreq(bottom, axis);
        // An unpitched box reaching below most of one spectral bin reaches the bottom of the notes area.
        if (unpitched && bandLow < 0.8f * track->bandStep) {
            bottom = std::max(bottom, area.bottom);
            bandLow = YToFreq(bottom, axis);
        }
        // Selecting into an empty selection drops its range; the band keeps it.
        const float rangeStart = s->start;
        const float rangeEnd = s->end;
        if (ScriptViewMode == 0 && EditMode != kEditModeDrawPitch && !unpitched && EditMode != kEditModeJoin) {
            // Groups are matched by pitch number instead of pixel row. 440 Hz gives 12 x 5 + 9 =
            // 69, and 220 Hz gives 57.
            NoteGroupsSelectInBox(0, t0, t1, PitchNumber(bandLow), PitchNumber(bandHigh));
        }
        SelectNotesInBox(*track, t0, t1, top, bottom, shift);
        s->start = rangeStart;
        s->end = rangeEnd;
        const bool notes = s->count > 0;
        // A box that caught no notes is treated as a plain time range.
        ViewRangeSelectionFlag = !notes;
        // Step 8.
        float first = 0.0f;
        float last = 0.0f;
        if (notes && !unpitched) {
            // Normally the range grows to take in whole notes: a band from 2 to 3 s that caught
            // notes spanning 1.8 to 3.4 s becomes 1.8 to 3.4 s. With fine dragging or Option, the
            // band's own edges snap to the grid instead and may cut through notes.
            if (!FineDragSelections && !option) {
                if (SelectedSpan(*track, &first, &last)) {
                    if (s->end < 0.0f) {
                        s->start = first;
                        s->end = last;
                    } else {
                        s->start = std::min(s->start, first);
                        s->end = std::max(s->end, last);
                    }
                }
            } else {
                SnapTimeToGrid(&s->start, 0, false, -1, nullptr, false);
                SnapTimeToGrid(&s->end, 0, false, -1, nullptr, false);
            }
        }
    } else {
        // Step 9.
        ViewRangeSelectionFlag = true;
    }
    // Step 10.
    if (unpitched) {
        if (!box) {
            const PitchAxis axis = PitchAxisLayout();
            bandHigh = YToFreq(area.top + kNotesAreaTop, axis);
            bandLow = YToFreq(area.bottom, axis);
        }
        s->lowerFrequency = bandLow;
        s->upperFrequency = bandHigh;
        // A frequency of 0 has no logarithm, so the stored value is then 0.
        SelectionBandLogs[0] = bandLow > 0.0f ? std::log(bandLow) : 0.0f;
        SelectionBandLogs[1] = bandHigh > 0.0f ? std::log(bandHigh) : 0.0f;
    } else {
        // -1 in both fields means that the selection has no frequency limits.
        s->lowerFrequency = -1.0f;
        s->upperFrequency = -1.0f;
        SelectionBandLogs[0] = SelectionBandLogs[1] = 0.0f;
    }
    // Step 11.
    SnapTimeSelectionEdges();
    // Done after the snap, so the saved edges are not snapped again here. The result is one span
    // including any gap: a saved 1 to 2 s and a band of 4 to 5 s give 1 to 5 s. A negative saved
    // edge means none was saved.
    if (additiveBand) {
        if (SavedTimeSelection[0] >= 0.0f) s->start = std::min(s->start, SavedTimeSelection[0]);
        if (SavedTimeSelection[1] >= 0.0f) s->end = std::max(s->end, SavedTimeSelection[1]);
    }
    // Step 12.
    if (s->count == 0 && s->start >= 0.0f) FepViewSeekVideo(s->start);
}

}  // namespace

void RubberBandBegin(int32_t x, int32_t y, bool additive) {
    additiveBand = additive;
    // Both saves must happen before the first move, whose rebuild clears the selection.
    SaveSelectionIndexes(additive);
    SaveTimeSelection(additive);
    RubberBandAnchor = {static_cast<int64_t>(x) + static_cast<int64_t>(ViewScrollX), static_cast<int64_t>(y) + ViewScrollY};
    RubberBandPoint = {kNoPoint, kNoPoint};
    RubberBandLastMove = 0;
    RubberBandActive = 1;
}

void RubberBandMove() {
    XYPoint pointer{};
    GetMouse(&pointer);
    Rect32 area{};
    EditorClientRect(&area, 1);
    const uint32_t now = GetTickCount();
    // A last move of 0 means that none was handled yet, so the first call always gets past the
    // spacing test.
    if (RubberBandLastMove != 0 && ClockSpan(now, RubberBandLastMove) < kMoveSpacingMs) return;
    int32_t step = 0;
    if (pointer.x < area.left && ViewScrollX > 0.0f) {
        step = -kScrollStep;
    } else if (pointer.x >= area.right - kRightEdgeZone && ViewScrollX < static_cast<float>(ViewScrollMaxX)) {
        step = kScrollStep;
    }
    const int64_t contentX = static_cast<int64_t>(pointer.x) + static_cast<int64_t>(ViewScrollX);
    const int32_t y = std::clamp(pointer.y, area.top + kNotesAreaTop, std::max(area.top + kNotesAreaTop, area.bottom));
    // A pointer at rest needs no rebuild, except while the view scrolls: holding it at the edge
    // keeps selecting further with each call.
    if (step == 0 && contentX == RubberBandPoint.x && static_cast<int64_t>(y) + ViewScrollY == RubberBandPoint.y) {
        return;
    }
    // A tick count of exactly 0 is stored as 1, since 0 stands for no handled move.
    RubberBandLastMove = now == 0 ? 1 : now;
    if (step != 0) {
        SmoothScrollStep(true);
        // Scrolling comes before the rebuild, because RebuildSelection reads ViewScrollX again to
        // place the band's point.
        SmoothScrollTo(true, false, true, ViewScrollX + static_cast<float>(step));
    }
    WaitForMutex(&EditMutex, 0x7fffffff);
    RebuildSelection(area, pointer);
    ReleaseMutex(&EditMutex);
    ClearTransientCursor();
}

void RubberBandEnd() {
    RubberBandActive = 0;
    // The Sound Palette keeps no fit-selection flag, so the time range stays as the band left it.
    NoteSet* s = NoteSelectionSet;
    if (s != nullptr && s->count > 0 && s->end - s->start < 1e10f) AuditionOnRelease = 1;
    // While an effect box's envelope is edited and no note is selected, the time selection becomes a
    // point at the time where the box was taken.
    const TemporalEffectPoint* node = DLEditedEffectNode();
    if (node != nullptr && s != nullptr && s->count == 0) {
        s->start = node->pointerTime;
        s->end = node->pointerTime;
    }
    // The moves leave the indexes unsorted, so this single sort at the end puts them in order.
    NoteSelectionSort(0, false);
    ClearTransientCursor();
}

void RubberBandModifierChanged() {
    if (RubberBandActive == 0) return;
    // Resetting the point and the clock defeats both early returns of RubberBandMove. Without
    // this, a pointer at rest or a move under 5 ms ago would leave the old selection standing.
    RubberBandPoint = {kNoPoint, kNoPoint};
    RubberBandLastMove = 0;
    RubberBandMove();
}
