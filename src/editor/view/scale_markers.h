// The ruler's selected scale label: the entry of the lower ruler row's scale labels (ScaleRowLabels,
// editor/view/rulers.h) whose key and scale menu is open. A click on a scale label selects it; the key and
// scale menu reads the selected label's bar and deselects it after "Clear". Main thread.
#pragma once

#include <cstdint>

// Index into ScaleRowLabels of the label whose menu is open; -1 none.
extern int32_t SelectedScaleMarker;

// The bar line of the selected label (the Fep's start counts as bar 0); false when SelectedScaleMarker
// names no label.
bool SelectedScaleMarkerBar(int32_t* bar);
