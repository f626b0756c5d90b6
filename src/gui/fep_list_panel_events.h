// The Feps panel's reactions to the pointer: presses, releases, second clicks and secondary clicks on
// the entries of Fep, FepCut and layer rows (activating and closing documents, the Fep and layer marks,
// the popup menus, row drags), the panel's new-Fep button, and reordering Feps by dropping a row between
// others. Runs on the main task with the side-panel mutex released (on copies of the entries); takes
// FepListMutex for the marks, the edit lock for layer marks, and neither around activating or closing.
#pragma once

#include <cstdint>

#include "gui/gui_panels.h"

// One pointer event on an entry of a Feps panel row, by its entry code. fepId is the FepCut's id on a
// FepCut row and the Fep's id on Fep and layer rows; childId the FepCut's id on a FepCut row, the layer
// index on a layer row, -1 on a Fep row. A plain press on a Fep's name, tempo, duration or time left, or
// on a layer's name, starts a row drag; the click acts at the release (or second or secondary click).
// Answers 1 when handled.
int32_t FepListPanelRowEvent(int32_t x, int32_t y, bool secondClick, bool secondary, bool release, uint64_t panelSerial,
                             uint32_t fepId, int64_t childId, const PanelEntry* entry);

// The panel's new-Fep button: a secondary press opens popup menu 1; a plain press on code 12 creates an
// empty Fep and activates it. Answers 1.
int32_t FepListNewFepButton(int32_t x, int32_t y, bool doubleClick, bool secondary, bool release,
                            const PanelEntry* entry);

// Finishes a Fep row's drag inside the Feps panel: dropped on another Fep row at side 2 (above) or 3
// (below), or onto it, the source entry moves there, CurrentFep, PreviousFep and LoopAreaFep following
// their entries. sourceId and targetId are the two rows' Fep ids; side 1 (onto a row) moves nothing.
void FepListPanelDropReorder(uint32_t sourceId, uint32_t targetId, uint32_t side);
