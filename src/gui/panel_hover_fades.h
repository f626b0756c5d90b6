// The side panels' hover fades: when the pointer enters or leaves a panel (or its scroll bar), a slot's
// handle or a divider, the time of the change is kept, and drawing blends from it. A panel's rows and
// texts fade over 25 hundredths towards a floor while the pointer is away and come back over 10 once it
// returns; a handle or divider turns light blue over 15 hundredths after a 5-hundredth delay and back to
// black over 5. Times are GetTime100ths values. Main thread, under the side-panel mutex.
#pragma once

#include <cstdint>

#include "gui/gui_panels.h"

// Whether the pointer is over the panel's header, content or scroll bar (as the last move left it).
bool PanelHovered(const GuiPanel& panel);

// After a pointer move has set the hover flags: each panel, handle and divider whose hover changed takes
// now as its fade time, set back by (full - elapsed) when its previous change came less than full
// hundredths ago (10 for panels, 15 for handles and dividers), so a running fade goes on from its level.
void UpdatePanelFadeTimes(uint32_t now);

// An alpha faded with the panel's hover: while the pointer is away it falls over 25 hundredths from alpha
// to min(alpha, floor); while it is over the panel it comes back over 10 hundredths.
uint32_t FadeTowardsPanelHover(const GuiPanel& panel, uint32_t alpha, uint32_t floor, uint32_t now);

// The share (0..1) of light blue in a handle or divider whose hover is hovered and last changed at
// changeTime: entering, 0 for 5 hundredths then rising to 1 over 15; leaving, falling from 1 to 0 over 5.
float DockHighlightShare(bool hovered, uint32_t changeTime, uint32_t now);
