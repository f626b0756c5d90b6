// The side panels as the document and layer code see them: the request to rebuild them (the layers
// panel among them) and the flag that asks them to refresh their sound lists; the side-panel mutex
// that guards the panel records comes with the records (gui/toolkit/panel_records.h). Relies on
// gui/toolkit/panel_refresh_request.h. Any thread.
#pragma once

#include "gui/toolkit/panel_records.h"

// Raises the Layers and Feps panels' rebuild flags and asks for a refresh.
void SidePanelsRebuild();

// Set when a layer selection change should make the panels refresh their sound lists.
// The layer selection sets it (editor/layer_selection.cpp); no panel reads it.
extern bool SidePanelSoundRefresh;
