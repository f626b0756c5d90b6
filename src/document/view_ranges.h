// The editing view's ranges: the whole extent of the pitch axis and its visible part, each as two
// frequencies (Hz) with the matching pitch numbers, the visible time range, and the time axis's scroll and
// zoom. The analysis writes the frequency ranges when a track's frequency range is set; the view writes the
// rest and reads them all when it lays out its axes; a Fep keeps its view start and zoom from them.
// Main-thread state.
#pragma once

// Whole extent of the pitch axis, low and high, Hz; 33 and 2217 at start.
extern float FullFreqRange[2];
// Pitch numbers of FullFreqRange; 24 and 97 at start.
extern float FullPitchRange[2];
// Visible part of the pitch axis, low and high, Hz; 20 and 4434 at start.
extern float ViewFreqRange[2];
// Pitch numbers of ViewFreqRange; 24 and 97 at start.
extern float ViewPitchRange[2];

// The visible frequency range the view starts with (20 and 4434 Hz): a Fep without a range of its own
// shows this one.
void ViewStartFrequencyRange(float* low, float* high);

// The visible time range of the current track in seconds, start and end; both 0 when nothing is shown.
// Each main-view frame writes it (gui/frame_drawing.cpp); everything else reads it.
extern float ViewTimeRange[2];

// The time axis: a time t lies at pixel MainAreaLeft(false) + t x ViewZoomX x 32 - ViewScrollX
// (editor/view/view_time_axis.h). Written by the view's input handlers and the smooth scroll and zoom.
extern float ViewScrollX;    // pixels from time 0 to the note area's left edge, 0 .. ViewScrollMaxX; 0 at start
extern float ViewZoomX;      // horizontal zoom: one second is ViewZoomX x 32 pixels; 4.0 at start

// Seconds one pixel of the main area spans: 1 / (zoom x 32); 0 when the zoom is not above 0.
double ViewSecondsPerPixel();
