// The row type each side panel's content rows use, by panel id: the panels take that type's row height
// as their scroll step. Pure function, any thread.
#pragma once

#include <cstdint>

// Panel 1: 2; 2..10: 5; 11: 7; 12: 12; 13: 10; 14: 13; 0 for ids outside 1..14.
uint32_t DLPanelTypeOfGroupKind(uint32_t panelId);
// True for the panels of effect groups, whose rows are the Sound Palette's effect and sound sliders
// (row type 5: panels 2..10).
bool DLIsEffectGroupKind(uint32_t panelId);
