// Requests to rebuild the side panels (the FepList panel among them) at the GUI's next refresh: the one
// place every document, list, layer and sound change asks for it. The request is a change record
// (document/document_changes.h) the GUI answers. Main thread.
#pragma once

// Announces a PanelsRefresh record: the GUI raises the rebuild flags of the Feps, Layers and Sound family
// panels and refreshes them.
void RequestPanelRefresh();
