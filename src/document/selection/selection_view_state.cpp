// The editing view's selection state (see selection_view_state.h).
#include "document/selection/selection_view_state.h"

uint8_t RubberBandActive = 0;
bool ViewRangeSelectionFlag = false;
uint8_t TimeSelectionFirst = 0;
uint32_t ScriptViewMode = 0;
bool PaletteSelectionTargetFlag = false;

void GroupHighlightRefreshStub() {}

void LayerGroupHighlightRefreshStub() {}
