// The layer commands of the layers panel's popup menu and the other panels, on a layer of the current track:
// rename, duplicate, delete (with its notes), colour, size, option, the built-in types' stored defaults and stem
// names; a new layer, the name prompts and the list of recently used layers are editor/layer_naming.h's. Every
// command that changes the document stores an undo step first. They are application commands: they call the instrument table
// and the layer operations (recognition/), the side panels, the input devices, the colour panel and the questions
// directly; undo, redraws and note images go through the track and note command services. Main thread.
#pragma once

#include <cstdint>

#include "document/tracks/layer_panel_marks.h"
#include "sounds/instrument_entries.h"
#include "platform/rgb_color.h"

// Ids of the layers panel's popup commands (LayerPopupCommand).
constexpr uint32_t kLayerCommandSelectNotes = 500;
constexpr uint32_t kLayerCommandAssignNotes = 501;
constexpr uint32_t kLayerCommandRename = 502;
constexpr uint32_t kLayerCommandColour = 503;
constexpr uint32_t kLayerCommandSize = 504;
constexpr uint32_t kLayerCommandOption = 505;
constexpr uint32_t kLayerCommandUpdateDefaults = 506;
constexpr uint32_t kLayerCommandResetDefaults = 507;
constexpr uint32_t kLayerCommandDuplicate = 508;
constexpr uint32_t kLayerCommandDelete = 509;
constexpr uint32_t kLayerCommandRenameStemLow = 512;   // stem 0 or 1
constexpr uint32_t kLayerCommandRenameStemHigh = 513;  // stem 2 or 3
constexpr uint32_t kLayerCommandDeleteSelected = 514;

// The id of the layer that cannot be renamed or deleted.
constexpr uint16_t kFixedLayerId = 65535;

// The list of the layers used most recently and the picked marks are document/tracks/layer_panel_marks.h;
// the name prompts, that list's upkeep and making a named layer are editor/layer_naming.h.

// Rebuilds the side panels (with soundsToo also the input-layer and Sounds panels).
void LayerCommandRebuildPanels(bool soundsToo);

// Runs popup command `command` (500..514) on the layer id of the current track; stemRow picks the stem
// of 512 and 513 (0 or 1 within the pair).
void LayerPopupCommand(uint32_t command, uint16_t id, uint32_t stemRow);

// Whether a layer of some track has the id.
bool LayerIdInUse(uint16_t id);

// Renames the layer (65535: "This layer cannot be renamed."). When an entry of the new name is used by
// no layer of the track, the layer takes that entry's id, colour, size and option and its notes follow.
void LayerRename(uint16_t id);
void LayerColourPick(uint16_t id);
void LayerSizePrompt(uint16_t id);
void LayerToggleOption(uint16_t id);
void InstrumentDefUpdateFromLayer(uint16_t id);
void InstrumentDefReset(uint16_t id);
// Duplicates the layer and its notes onto a new entry ("There are already the maximum number of
// layers." at 512 layers).
void LayerDuplicate(uint16_t id);
// Deletes the layer with its notes (one undo step), then rebinds inputs and rebuilds the panels.
void LayerDelete(uint16_t id);
void LayersDeleteSelected();
// Frees entry id unless it is built in or in use (each with its message).
void InstrumentDelete(uint16_t id);
// Renames stem 0..3 of the current track.
void StemRename(uint32_t stem);

