// The palette panels' rows as the side-panel toolkit hands them on: presses, double clicks, context
// presses and knob drags of palette rows (type 5) and sound-group rows (type 6), and the pointer's
// movement over them, turned into the palette's click, drag and hover handlers (sounds/palette_apply.h,
// sounds/palette_preview.h). Relies on the panel records (gui/gui_panels.h, gui/panel_lookups.h).
// Main task. The click and drag entry points are called with the side-panel mutex released, except
// PaletteRowSliderPress, called under it; each takes the mutex itself for as long as it reads rows.
#pragma once

#include <cstdint>

#include "sounds/palette_drops.h"

struct PanelEntry;
struct PanelItem;

// A content click on a palette row: a plain press applies (or removes) the row's effect, a double click
// arms or disarms it, a context press opens the palette's menus; releases do nothing. entry is a copy of
// the pressed entry.
void PaletteRowOnClick(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release, uint64_t panelSerial,
                       uint64_t rowId, uint64_t childId, const PanelEntry* entry);

// A content click on a sound group row: a plain press on its icon or name opens or closes the group, or,
// while a MIDI-learn key is chosen, goes to SoundsPanelHeaderClick (sounds/sound_library.h) as a context
// press always does.
void PaletteGroupOnClick(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release, uint64_t panelSerial,
                         uint64_t rowId, uint64_t childId, const PanelEntry* entry);

// A plain press on a palette slider's knob: starts the palette's slider drag. Caller holds the
// side-panel mutex.
void PaletteRowSliderPress(const PanelItem* row, const PanelEntry* entry, uint64_t panelSerial, int32_t x, int32_t y);
// Each movement of that drag, and its end: a release that never moved is a click on the knob (one
// step); cancel drops the drag's changes from the rows by rebuilding them.
void PaletteRowSliderDrag(int32_t x, int32_t y);
void PaletteRowSliderRelease(bool moved, bool cancel);

// Where a palette item dragged from (sourcePanel, draggedKey, draggedComboKey: its combo for a step, type
// bits 65533 otherwise) lands with the pointer at (x, y): the palette panel, the row or step under the
// pointer (within 6 points of its top: before it, of its bottom: after it, else onto it) or empty space
// after the last row, and whether the drop stays in its list and combines (into another panel, onto an
// item, or while the Command key is held; never at its own place nor in the Sounds or Loops panel). targetPanel 0 when the pointer
// is over no open palette panel. Caller holds the side-panel mutex.
PaletteDropReport PaletteDropTargetAt(int32_t x, int32_t y, uint32_t sourcePanel, EffectKey draggedKey,
                                      EffectKey draggedComboKey);

// After each pointer movement's hover pass: hovers or previews the palette slider row under the pointer,
// or ends the hover when the pointer left the palette rows. Takes the side-panel mutex to read the
// hovered row; calls the hover handlers without it.
void PaletteRowsPointerMoved(int32_t x);
