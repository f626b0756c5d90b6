// The ruler's selected scale label (see scale_markers.h). Main thread.
#include "editor/view/scale_markers.h"

#include <algorithm>

#include "editor/view/rulers.h"

int32_t SelectedScaleMarker = -1;

bool SelectedScaleMarkerBar(int32_t* bar) {
    if (SelectedScaleMarker < 0 || static_cast<uint32_t>(SelectedScaleMarker) >= ScaleRowLabels.count) return false;
    *bar = std::max(0, ScaleRowLabels.entries[SelectedScaleMarker].id);
    return true;
}
