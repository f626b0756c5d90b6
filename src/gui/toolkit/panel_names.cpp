// The side panels' names (see panel_names.h).
#include "gui/toolkit/panel_names.h"

#include "gui/toolkit/panel_records.h"

const char16_t* PanelName(uint32_t panelId) {
    const char16_t* name = PanelKind(panelId).shortName;
    return name != nullptr ? name : u"";
}
