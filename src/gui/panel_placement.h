// The side panels' placement as the status file keeps it: each panel's state, side, slot, order and
// size, and the dock slots' widths and panel counts. Gathered before the file is written and put back
// after it is read, so the panels come back where the user left them. Main task; takes the side-panel
// mutex (editor/side_panels.h).
#pragma once

#include "storage/session_status_values.h"

// Writes the panels' placement into values; with no panel table (nothing made them yet) the values keep
// what they hold, so a placement read earlier is written back unchanged.
void GatherPanelPlacement(SessionStatusValues* values);

// Puts the stored placement back: every panel loses its restored mark, each stored record whose panel
// exists and whose state, side and slot are in range gives that panel its state, side, slot, order, flag
// and size and marks it restored; a stored slot width replaces the default. A panel the file does not
// place goes after the placed ones of its slot. Then the panels are sorted and laid out again. Nothing
// changes when the file holds no placement.
void ApplyPanelPlacement(const SessionStatusValues& values);
