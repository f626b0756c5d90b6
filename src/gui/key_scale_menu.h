// The key and scale menu (popup type 17): it edits the scale track of the current Fep at the selected
// scale marker of the ruler. Its marks, checks and disabled rows follow the segments at the marker's bar;
// a key or scale choice replaces those segments and leaves the menu open, so that a key and a scale can be
// chosen one after the other. Relies on the scale track (document/tracks/track_table.h), the scale commands
// (notation/), the undo store and the render marks. Main thread.
#pragma once

#include <cstdint>

// Lays out the key and scale menu without opening it; the ruler calls it before OpenPopupMenu(17, ...).
void PrepareKeyScaleMenu();

// Sets the rows' marks, checks and disabled states for the selected marker's bar. A segment's key above
// 11 or scale above 17 (a damaged file) marks no row.
void UpdateKeyScaleMenu();

// Runs the row's command (column: 0 key, 1 scale for rows 0 to 17); true when the menu is to close.
bool KeyScaleMenuCommand(int32_t row, int32_t column);
