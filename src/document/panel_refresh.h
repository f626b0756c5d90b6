// Requests to rebuild the side panels (the FepList panel among them) at the GUI's next refresh: the one
// place every document, list, layer and sound change asks for it. The GUI above the document reaches
// in through the refresh hook it installs. Main thread.
#pragma once

// Raises the rebuild flags of the Feps, Layers and Sound family panels and asks the GUI to refresh
// them, through the hook the GUI installs.
void RequestPanelRefresh();

// Called by RequestPanelRefresh; the GUI installs the one that refreshes its panels.
using PanelRefreshHook = void (*)();

// Installs the hook RequestPanelRefresh calls (a request without one stops the program) and returns the
// one it replaces. Main thread.
PanelRefreshHook SetPanelRefreshHook(PanelRefreshHook hook);
