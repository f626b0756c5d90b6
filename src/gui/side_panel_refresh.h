// The side panels' refresh requests: the one entry through which a rebuild of the panels' contents and
// layout is asked for and run (built in gui/panel_layout.cpp), and the invalidation of one panel's
// contents. Requests may come from any thread; the rebuild runs on the main task under the side-panel
// mutex (editor/side_panels.h).
#pragma once

#include <cstdint>

// Mode 1 asks for a refresh (AskPanelsRefresh, gui/toolkit/panel_refresh_request.h) and rebuilds at
// once, answering false while another refresh or animation step runs (the next tick serves it); mode 2
// is the view timer's tick: the animation step, then the rebuild when one was asked for (false while
// busy). Off the main task, or while the caller holds a lock ranked after the side-panel mutex, a request
// stays pending for the next tick.
bool RefreshPanels(int32_t mode);

// Raises the rebuild flag of the panel's content builder and asks for a refresh: 1 the document's panel
// request (RequestPanelRefresh), 2..10 the Sound family's (DLInvalidateSoundsPanel), 11 the Layers
// panel's (SidePanelsRebuild), 12 the Interactive Help panel's (RequestInteractiveHelpRebuild), 13 the
// FepScripts panel's (FepScriptsPanelChanged), 14 the Inputs panel's (DLInvalidateInputLayerPanel), 15
// every flag. Other ids do nothing.
void InvalidatePanel(uint32_t panelId);
