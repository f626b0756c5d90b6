// The Layers panel's content builder: a row for the metronome (while live input records), the Master
// and each layer of the current track, each with its level slider and buttons and four band rows, and
// the Add row with the built-in instrument types that a new layer may take. Relies on the side-panel
// records (gui/gui_panels.h), the current track's layers, the instrument type table and the slider
// values (editor/layers_panel_values.h). Main thread, under the side-panel mutex.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/toolkit/layers_panel_rows.h"

struct GuiPanel;

// The panel's id in the side-panel table.
constexpr uint32_t kLayersPanelIdentity = 11;

// The scroll request that asks for no scrolling.
constexpr uint64_t kLayersNoScroll = 0x7fffffffffffffff;
// The bit of the track's flag word (DLTrack::flagsWord, document/tracks/track_table.h) that keeps the Master
// row open, its band rows shown. The flags byte has no free bit (0x01 keeps a bar-line drag's tempo).
constexpr uint16_t kTrackFlagMasterOpen = 0x800;

// The built-in instrument types the Add list offers, in the order of their ids.
extern const uint16_t kAddListTypes[15];

// The Add list's types: each named type of kAddListTypes whose name no type with a smaller id carries,
// sorted by name ignoring case (ICU collation).
std::vector<uint16_t> AddListTypes();

// Builds the panel's rows when the Layers rebuild flag is set (else does nothing); scrollRequest gets a
// row id to scroll into view (a revealed layer) or kLayersNoScroll. False when a row could not be made
// (the rows built so far stay).
// Each slider's tool tip lists the MIDI controllers assigned to it (in MIDI-learn mode). The title is
// written by the refresh (PanelTitleText, gui/panel_titles.h).
// While a slider drag runs (gui/side_panel_pointer.h) the layer rows keep their colour and progress.
bool LayersPanelBuild(GuiPanel* panel, uint64_t* scrollRequest);
