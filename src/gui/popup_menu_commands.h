// What the popup menus do: the preparation of each menu type when it opens (rows enabled, checked, marked
// and titled from the opener's context) and the handler of each type that runs the chosen row's command,
// with DispatchPopupCommand turning a button release into a command. The commands call the services of
// the document, storage, recognition and scripting subsystems. Main thread only.
#pragma once

#include <cstdint>

#include "gui/toolkit/popup_menu_tables.h"

// Prepares the rows of a menu type for opening (called under PopupMenuMutex by OpenPopupMenu); false when
// the menu must not open (a Fep or FepCut menu whose context names no Fep or FepCut).
bool PreparePopupMenu(uint32_t type, PopupMenuItem* items);

// A button release of the popup window (release 1, with the window's kind) or a press of the main view
// (release 0) for the open popup. True exactly when a popup was open and windowKind is 2; the caller then
// treats the event as used. A release on an enabled highlighted row runs its command; a press outside the
// menu closes it; anything else leaves the menu open.
bool DispatchPopupCommand(int32_t x, int32_t y, int32_t runCommand, int32_t windowKind);

// The handlers of the menu types: each closes the menu first, reads the row's command and answers whether
// the dispatch goes on to refresh the hover state.
bool FepListPanelMenuCommand(int32_t row);
bool FepListSelectionMenuCommand(int32_t row);
bool FepMenuCommand(int32_t row, int32_t entry);
bool FepCutMenuCommand(int32_t row, int32_t entry, int32_t cut);
bool LayerMenuCommand(int32_t row, int32_t column, int32_t overEditButton, uint16_t layerId);
bool LayerSelectionMenuCommand(int32_t row);
bool FepScriptsMenuCommand(int32_t row);
bool MidiInputMenuCommand(int32_t row);
bool AudioInputMenuCommand(int32_t row);
bool PaletteComboMenuCommand(int32_t row);
bool ComboStepMenuCommand(int32_t row);
bool CategoryFepMenuCommand(int32_t row);
bool PaletteSoundMenuCommand(int32_t row);
bool MarkersMenuCommand(int32_t row);
bool MarkerMenuCommand(int32_t row);
