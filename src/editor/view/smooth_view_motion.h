// The editing view's anchored horizontal zoom (pinch, wheel and drag zoom at the pointer keep the time
// under the anchor in place) and the start-up of the view's animations; the scroll glide itself is
// editor/view/view_scroll_state.h. Moves ViewZoomX and ViewScrollX (editor/view/view_pointer_state.h). Main
// thread; a zoom change holds NoteImageCacheMutex, since the image builders read zoom and scroll.
#pragma once

#include <cstdint>

#include "editor/view/view_scroll_state.h"

// Set while the view zooms to fit the track; a zoom of the user's clears it.
extern uint8_t ViewZoomToFit;

// The pending zoom change, the same shape as SmoothScrollState (zooms in from and to); idle
// {-1, -1, -1, 50}. SmoothZoomTo enters a change and completes it at once, so between calls it is idle.
extern SmoothScrollRecord SmoothZoomState;
// The anchor of the pending zoom: pixels from MainAreaLeft(false) whose time stays put; 0 when idle.
extern float SmoothZoomAnchor;
// Running sum of the changes of ViewScrollX that zoom changes made; the drag code reads and resets it
// to keep a dragged position under the pointer while zooming.
extern float ZoomScrollShift;

// The anchor x that stands for the pointer's position.
constexpr int32_t kZoomAtPointer = -99999;

// Zooms to zoom about anchorX (points; kZoomAtPointer: the pointer's x), keeping the time under the
// anchor in place; after zooming out pulls the scroll back so the view shows no more than the track's
// last bar line allows. atPointer is always true here. Takes NoteImageCacheMutex. Main thread.
void SmoothZoomTo(bool atPointer, int32_t anchorX, float zoom);

// Applies a pending zoom change (with finish, the target zoom, stored as the current Fep's view scale),
// moving ViewScrollX and a running scroll glide so that the anchor's time stays, then updates the
// scroll range and asks the chord track to lay itself out again. Nothing when no change is pending.
void SmoothZoomStep(bool finish);

// Whether a zoom change is pending.
bool SmoothZoomActive();

// Sets the scroll glide idle; once at engine start-up.
void ViewAnimationsInit();
