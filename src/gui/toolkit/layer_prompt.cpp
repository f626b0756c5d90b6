// The prompt that asks for a layer before an action (see layer_prompt.h).
#include "gui/toolkit/layer_prompt.h"

#include "document/tracks/track_table.h"
#include "gui/toolkit/panel_names.h"
#include "platform/timed_status.h"

void DLPromptSelectLayer(const char16_t* action) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return;
    const char16_t* format = track->layerCount > 0 ? u"Select a layer from the %s panel before %s"
                                                   : u"Add a layer using the %s panel before %s";
    DLShowTimedStatus(format, PanelName(kLayersPanelId), action != nullptr ? action : u"");
}
