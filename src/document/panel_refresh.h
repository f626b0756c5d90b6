// Requests to rebuild the side panels (the FepList panel among them) at the GUI's next refresh: the one
// place every document, list, layer and sound change asks for it. The GUI above the document reaches
// in through the refresh hook it installs. Main thread.
#pragma once

// Raises the side panels' rebuild flags and asks the GUI to refresh them.
// Interim: the panels and their rebuild flags are not built yet; only the refresh hook is called.
void RequestPanelRefresh();

// Called by RequestPanelRefresh; the GUI installs the one that refreshes its panels.
using PanelRefreshHook = void (*)();

// Installs the hook RequestPanelRefresh calls (null: none, the default, so a request does nothing) and
// returns the one it replaces. Main thread.
PanelRefreshHook SetPanelRefreshHook(PanelRefreshHook hook);
