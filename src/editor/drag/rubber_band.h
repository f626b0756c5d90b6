// The rubber-band selection: a drag from empty space of the editing view that selects a time range, or
// the notes inside a box when the drag is tall, short, Shift is held or the mode edits unpitched sound.
// Owns the band's anchor, its last handled point, the throttle clock, the band's marks and the band of
// frequencies an unpitched box selected. The press handler starts it (RubberBandBegin) and installs
// RubberBandMove and RubberBandEnd as the drag's callbacks; Escape ends it. RubberBandActive lives with
// the selection's view state (document/selection/selection_view_state.h). Main thread; each move holds EditMutex.
#pragma once

#include <cstdint>

// A point in content pixels: x includes ViewScrollX, y is measured down from the view's top with
// ViewScrollY added.
struct RubberBandPointRecord {
    int64_t x;
    int64_t y;
};
extern RubberBandPointRecord RubberBandAnchor;  // the press point
extern RubberBandPointRecord RubberBandPoint;   // the last point handled; kNoRubberBandPoint before the first
constexpr int64_t kNoRubberBandPoint = INT64_MIN;
// GetTickCount (ms) of the last handled move; moves come at most every 5 ms.
extern uint32_t RubberBandLastMove;
// The three marks the cursor choice and the drawing read; cleared at each move.
extern uint8_t RubberBandMarks[3];
// The box's second pass added percussion notes regardless of their height; the band's frame then also
// covers the percussion band.
extern uint8_t RubberBandPercussionBand;
// The natural logarithms of the selection's frequency band (unpitched mode), for the unpitched drawing;
// 0 when there is no band.
extern float SelectionBandLogs[2];

// Starts a rubber band at the press point (points from the view's top-left). additive (Command held):
// the selection's note indexes and time range are kept, and the band toggles what it covers on top of
// them. Sets RubberBandActive; the caller installs the drag callbacks.
void RubberBandBegin(int32_t x, int32_t y, bool additive);

// One move of the band at the pointer's position (GetMouse): scrolls by 32 pixels near the editing
// area's edges and rebuilds the selection from scratch (a time range, or the notes in the box).
void RubberBandMove();

// Ends the band: RubberBandActive := 0, the selection is auditioned on release when it holds notes,
// and its indexes are sorted.
void RubberBandEnd();

// The Option key went down or up: the running band's current move is taken again at once, so that the
// Option rule of a box selection applies without a pointer move.
void RubberBandModifierChanged();
