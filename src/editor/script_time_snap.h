// Snapping a time the way FepScripts ask for it (View.snap_time): to the start of the current Fep's
// time range when it lies close to it, else to the bar and beat grid. Main thread.
#pragma once

// A time closer than 0.1 / (ViewZoomX x 0.25) seconds to the start of the current Fep's or FepCut's
// time range becomes that start, unless Option is held or no range is set; otherwise the time snapped
// to the grid (SnapTimeToGrid, nearest).
float SnapScriptTime(float time);
