// The palette panels' rows as the side-panel toolkit hands them on: presses, double clicks, context
// presses and knob drags of palette rows (type 5) and sound-group rows (type 6), and the pointer's
// movement over them, turned into the palette's click, drag and hover handlers (editor/effects/palette_apply.h,
// editor/effects/palette_preview.h). Relies on the panel records (gui/gui_panels.h, gui/panel_lookups.h).
// Main task. The click and drag entry points are called with the side-panel mutex released, except
// PaletteRowSliderPress, called under it; each takes the mutex itself for as long as it reads rows.
#pragma once

#include <cstdint>

#include "gui/palette_drops.h"

struct PanelEntry;
struct PanelItem;

// A content click on a palette row: a plain press applies (or removes) the row's effect, a double click
// arms or disarms it, a context press opens the palette's menus; releases do nothing. entry is a copy of
// the pressed entry.
void PaletteRowOnClick(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release, uint64_t panelSerial,
                       uint64_t rowId, uint64_t childId, const PanelEntry* entry);

// A content click on a sound group row: a press on its icon keeps the open or closed state the side
// panels gave the row (entry is a copy with its row); a plain press on its name opens or closes the
// group; while a MIDI-learn key is chosen a plain press goes to SoundsPanelHeaderClick
// (sounds/sound_library.h), as a context press always does.
void PaletteGroupOnClick(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release, uint64_t panelSerial,
                         uint64_t rowId, uint64_t childId, const PanelEntry* entry);

// Opens or closes the group of sounds that come from category Fep fepId in palette panel panelId (the
// state is kept in the group's first sound) and asks for the panels to be rebuilt when it changed.
// False when no sound of that panel comes from the Fep.
bool SoundGroupSetExpanded(uint32_t panelId, uint64_t fepId, bool expanded);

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

// A row drag of a palette row (rowId, childId: a combo's step or a group's sound, UINT64_MAX for none)
// of the panel with that serial released at (x, y): dropped in an open palette panel it goes to
// PaletteDrop with the target PaletteDropTargetAt finds; elsewhere nothing happens here. Takes the
// side-panel mutex for the target; called without it.
void PaletteRowDropped(uint64_t panelSerial, uint64_t rowId, uint64_t childId, int32_t x, int32_t y);

// The same row dragged onto the editing view at (x, y): an entry (not a combo's step) goes to
// PaletteDropOnEditor, which makes its sound a note that the pointer carries on. Answers whether a note
// was made. Called without the side-panel mutex.
bool PaletteRowOverEditor(uint64_t panelSerial, uint64_t rowId, uint64_t childId, int32_t x, int32_t y);

// After each pointer movement's hover pass: hovers or previews the palette slider row under the pointer,
// or ends the hover when the pointer left the palette rows. Takes the side-panel mutex to read the
// hovered row; calls the hover handlers without it.
void PaletteRowsPointerMoved(int32_t x);
