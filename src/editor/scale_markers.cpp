// The ruler's scale markers (see scale_markers.h). Main thread.
#include "editor/scale_markers.h"

std::vector<ScaleMarker> ScaleMarkers;
int32_t SelectedScaleMarker = -1;

bool SelectedScaleMarkerBar(int32_t* bar) {
    if (SelectedScaleMarker < 0 || static_cast<size_t>(SelectedScaleMarker) >= ScaleMarkers.size()) return false;
    *bar = static_cast<int32_t>(ScaleMarkers[static_cast<size_t>(SelectedScaleMarker)].barPosition);
    return true;
}
