// The editing view's horizontal scroll range: how far the view may scroll, taken from the length of
// the current track (its analysis frames). Called after loading a project, switching the current track
// or Fep, a document reset, leaving a script context, every smooth-zoom step and a few edits. Relies on
// platform/window_changes.h (SetScrollRange queues the clamp of ViewScrollX on the main queue). Main
// thread.
#pragma once

// Hands the range 0 .. R to SetScrollRange for the editing view, R = keyboard strip width + 24 +
// trunc(ViewZoomX x 32 x track length + 0.5) + the view's width; the queued clamp then sets
// ViewScrollMaxX = max(0, R - (view width - 15)) and holds ViewScrollX to it.
void ViewUpdateScrollRange();
