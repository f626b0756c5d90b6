// The editing view's time axis: the keyboard strip's width, the mapping between track time and view
// pixels (x = MainAreaLeft + t x ViewZoomX x 32 - ViewScrollX), bringing a time into view, the lower
// limit of the horizontal zoom, keeping the track's end at the right edge after a zoom and whether a
// note is wholly in view. The globals live in editor/view/view_pointer_state.h and view_scroll_state.h.
// Relies on the current track (document/tracks/track_table.h) and the smooth scroll. Main thread.
#pragma once

#include <cstdint>

// Width of the keyboard strip in pixels: 12 while ShowKeyboard is off, else 64 in edit mode 64 and 42
// in the other modes.
int32_t KeyboardStripWidth();

// The view x (pixels) of track time t (seconds), and the time of a view x; 0 seconds for a zoom not
// above 0.
float TimeToViewX(float seconds);
float ViewXToTime(float x);

// Width in pixels of the note area as the last frame laid it out (from the keyboard strip's right edge
// to the note area's right edge); written by each main-view frame, 0 before the first.
extern int32_t NoteAreaWidth;

// Brings time (seconds) into view with the smooth scroll. pageMode != 0 puts a time beyond the right
// limit at the note area's left edge; 0 centres it 6 pixels left of the middle without scrolling the
// end time (-1: the track end) past 15/16 of the visible width. flags bit 0 always scrolls the time to 6
// pixels from the left edge. zoomMargin is passed as 1 by every caller. Nothing for a negative time.
void ScrollToTime(uint32_t pageMode, uint32_t flags, uint32_t zoomMargin, float time, float endTime);

// The smallest ViewZoomX the wheel, pinch and drag zoom may set: 0.1 without a current track or bar
// lines, else min(4.0, the zoom at which the track up to its last bar line fills the editing area).
float MinHorizontalZoom();

// After a zoom step: when the current track's last bar line stands left of the editing area's right
// edge, scrolls back (not below 0) so that it reaches it, and stores the new view start in the
// current Fep or FepCut. Nothing without bar lines.
void ClampScrollToTrackEnd();

// Whether the note (an index into the current track's notes) lies wholly in ViewTimeRange with a margin
// of 32 pixels on each side; false for a bad index or without a current track.
bool NoteFullyVisible(uint32_t note);
