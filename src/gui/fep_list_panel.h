// The Feps panel's content: one row per Fep of the FepList (Sound Palette entries are never listed), the
// current Fep's FepCuts under it and, with the layer view on, the layers of each loaded Fep; and the
// panel's own selection state (the Fep marks' anchor, the layer marks' anchor, what a second click and a
// release do, the layer of the running preview). Builds rows under the side-panel mutex
// (editor/side_panels.h) on the main task, reading the FepList (storage/fep_list.h) under FepListMutex.
#pragma once

#include <cstdint>

#include "gui/gui_panels.h"

// The Feps panel's id.
constexpr uint32_t kFepsPanelIdentity = 1;

// Row types of the Feps panel.
constexpr uint32_t kFepRowType = 2;
constexpr uint32_t kFepCutRowType = 3;
constexpr uint32_t kFepLayerRowType = 4;

// Entry codes (control ids) of the Feps panel's rows.
constexpr uint32_t kFepCodeName = 3;
constexpr uint32_t kFepCodeCutName = 4;
constexpr uint32_t kFepCodeMenu = 5;
constexpr uint32_t kFepCodeCutMenu = 6;
constexpr uint32_t kFepCodeIcon = 7;
constexpr uint32_t kFepCodeTempo = 8;
constexpr uint32_t kFepCodeDuration = 9;
constexpr uint32_t kFepCodeTimeLeft = 10;
constexpr uint32_t kFepCodeFeppleIcon = 11;
constexpr uint32_t kFepCodeNewFep = 12;
constexpr uint32_t kFepCodeLayerName = 21;
constexpr uint32_t kFepCodeLayerIcon = 22;
constexpr uint32_t kFepCodeExpander = 39;

// Row flags of the Feps panel.
constexpr uint16_t kFepRowMarked = 16;
constexpr uint16_t kFepRowCurrent = 32;

// The Fep header's glyphs: loaded, not loaded; the Fepple icon's two glyphs.
constexpr char16_t kFepGlyphLoaded = 61564;
constexpr char16_t kFepGlyphUnloaded = 61895;
constexpr char16_t kFeppleGlyphKept = 61713;
constexpr char16_t kFeppleGlyphNew = 61452;

// The FepList index from which a Shift-range of Fep marks is taken.
extern int32_t FepListAnchor;
// The Fep and layer from which a Shift-range of layer marks is taken.
extern uint32_t LayerAnchorFepId;
extern int32_t LayerAnchorLayer;
// A plain press on a marked layer of a multiple selection reduces the selection to it at the release.
extern bool LayerDeselectOnRelease;
// Whether the Fep the panel last activated was loaded before; a second click does not close it then.
extern bool ActivatedFepWasLoaded;
// The layer of the running panel preview; -1 for a whole document.
extern int32_t PreviewLayer;
// Whether the panel lists the layers of each loaded Fep under it.
// No command turns the layer view on; it stays off.
extern bool FepListPanelLayerView;

// Rebuilds the panel's rows when the Feps panel's rebuild flag is raised: a row per listed Fep (type 2,
// id the Fep id) with its header icon, name, tempo and duration (or time left while it is separated), the
// current Fep's FepCuts (type 3) and, with the layer view on, the layers of loaded Feps (type 4). Each
// reveal mark met is cleared and its id put in *revealId (0x7fffffffffffffff when none). False when rows
// could not be made (those built so far stay). The caller holds the side-panel mutex; main task.
bool FepListPanelBuild(GuiPanel* panel, uint64_t* revealId);

// The playing length shown in a row: the playing track's duration when a preview of that track plays
// (for a Fep row only a whole-document preview), else 0. Main task.
float FepRowPlayingLength(int32_t track, bool wholeDocumentOnly);
