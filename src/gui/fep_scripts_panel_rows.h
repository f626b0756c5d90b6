// The FepScripts side panel's rows in the panel records: the rows the FepScripts panel builds (scripts
// with their shortcuts, categories with their scripts) made into panel rows, and the panel's clicks
// handed back to it: a script row starts or stops its script, a category's expander opens or closes it
// (the category keeps that state across rebuilds), the header's buttons make a FepScript or open the
// editor. Relies on scripting/host/fep_scripts_panel.h. Main task.
#pragma once

#include <cstdint>

#include "gui/gui_panels.h"

constexpr uint32_t kFepScriptsPanelIdentity = 13;

// Rebuilds the panel's rows when its rebuild flag (or the FepScripts panel's own) is raised; nothing
// otherwise. A script row (type 10, id the script id): a spacer of the row's height, the name (light blue
// while the script runs) and the shortcut, right-aligned. A category row (type 11, id its index; collapsed
// while closed): its expander glyph and name, its scripts as children. False when rows could not be made.
// The caller holds the side-panel mutex.
bool FepScriptsPanelFill(GuiPanel* panel);

// A click on a content entry of the panel (row type 10 or 11), with the entry's control id: a script's
// spacer or name at a plain press starts or stops it. Runs without the side-panel mutex.
void FepScriptsPanelContentClick(bool doubleClick, bool contextPress, bool release, uint32_t rowType,
                                 uint64_t rowId, uint32_t controlId);

// A click on the panel's header entry with the control id: a context press opens the FepScripts menu;
// a plain press on 48 makes a new FepScript, on 49 opens the FepScript editor. Runs without the
// side-panel mutex.
void FepScriptsPanelHeaderEntryClick(bool doubleClick, bool contextPress, bool release, uint32_t controlId);

// A category row's expander was toggled: the category (by index) keeps the new state.
void FepScriptsCategoryToggled(uint64_t categoryIndex, bool collapsed);
