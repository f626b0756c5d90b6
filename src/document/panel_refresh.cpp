// The panel refresh request. See document/panel_refresh.h. Main thread.
#include "document/panel_refresh.h"

#include "document/document_changes.h"

void RequestPanelRefresh() { AnnounceDocumentChange({DocumentChange::PanelsRefresh}); }
