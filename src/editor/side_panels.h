// The side panels as the document and layer code see them: the request to rebuild them (the layers
// panel among them), the flag that asks them to refresh their sound lists and the side-panel mutex
// that guards the panel records. Relies on gui/side_panel_refresh.h. Any thread.
#pragma once

#include "platform/mutex.h"

// Raises the Layers and Feps panels' rebuild flags and asks for a refresh.
void SidePanelsRebuild();

// Set when a layer selection change should make the panels refresh their sound lists.
// The layer selection sets it (editor/layer_selection.cpp); no panel reads it.
extern bool SidePanelSoundRefresh;

// Guards the side panels' records (gui/gui_panels.h); created with its rank by the start-up's locks.
extern MutexHandle SidePanelsMutex;
// Takes SidePanelsMutex, waiting forever; the caller releases it with ReleaseMutex.
void SidePanelsLock();
