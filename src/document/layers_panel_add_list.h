// Whether the Layers panel's Add row is collapsed: set when a Fep is activated or a project opened, on a
// press in the editing view and when live input recording starts; kept while the current track has
// layers, cleared by the panel's build when it has none. Main thread.
#pragma once

// The Add row was collapsed; false at start.
extern bool AddListCollapsed;

// Sets AddListCollapsed and asks for the panels to be rebuilt.
void LayersPanelSetAddListCollapsed(bool collapsed);
