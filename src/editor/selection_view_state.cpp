// The editing view's selection state (see selection_view_state.h).
#include "editor/selection_view_state.h"

bool SelectionDragActive = false;
bool ViewRangeSelectionFlag = false;

void GroupHighlightRefreshStub() {}

void LayerGroupHighlightRefreshStub() {}
