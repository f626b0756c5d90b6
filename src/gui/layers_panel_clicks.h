// What the Layers panel does with clicks and slider moves: adding a layer from the Add list or the
// header's "+", recording, mute, solo and transfer buttons, selecting rows, and the level and pan sliders
// (set, drag with a snap to the centre, release with an undo step). Relies on the panel records
// (gui/gui_panels.h), the layer operations of recognition/ and the mix levels (render/layer_mix_levels.h).
// Main thread; the side-panel mutex is not held (the pointer handling hands over copies).
#pragma once

#include <cstdint>

struct InputDevice;
struct PanelEntry;
struct PanelItem;

// The first input device whose selected flag is set, or null.
InputDevice* FindSelectedInputDevice();

// The content click handler for rows of kinds 7 and 8 (and sliders): the layer id is the row's id, or its
// parent's for a band row. Context presses, the Add list's controls 27 and 16, and the layer rows'
// controls 16, 17, 18, 20, 23 and 26 act, and the icon (control 40) keeps the open or closed state that the side
// panels gave a layer or metronome row in the layer's expanded flag (the Master row's in the track's
// kTrackFlagMasterOpen); answers 1. A context press selects the layer and opens the
// layer menu (the selection's menu with two or more layers selected); a press on a layer row's own slider
// away from its knob starts a row drag (takes the side-panel mutex for it). Opening the menu, the
// transfer and the release on a slider row forget the press, so it never becomes a drag.
int32_t InstrumentsPanelOnClick(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release,
                                uint64_t panelSerial, uint64_t rowId, uint64_t childId, const PanelEntry* entry);

// The header's "+" (control 31): a new layer named by the user, selected; an empty Fep first when there
// is none. Context presses, releases and other controls do nothing. Answers 1.
int32_t LayersPanelAddButton(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release,
                             const PanelEntry* entry);

// Sets a slider of a layer row (control 23: the main level) or band row (control 26: band 0 the pan,
// 1..3 the band levels) from its value 0..1: level v x 60 - 30 dB, pan v x 200 - 100 percent. The
// metronome's changes reach the playback metronome; the panels are rebuilt.
void SetLayerSliderValue(const PanelItem* row, const PanelEntry* entry, float value);

// The value a slider takes with the pointer at x: knob width k = SliderKnobWidth, free length L = width
// - k, centre c = left + k / 2 + L / 2 + L mod 2; within one point of c the value is 0.5 and *snappedX
// becomes c, else min(L, max(0, x - (left + k / 2))) / L and *snappedX is x.
float LayerSliderDragValue(int32_t left, int32_t right, int32_t x, int32_t* snappedX);

// The slider drag of a layer row: starts at a press on a slider (LayerSliderPress), sets the value at
// each pointer x that differs from the last one, and stores an undo step and the track's changed mark
// at the release.
// The side panels' slider drag (gui/side_panel_pointer.h) calls these for rows of type 7.
void LayerSliderPress(const PanelItem* row, const PanelEntry* entry, int32_t x);
void LayerSliderDrag(int32_t x);
void LayerSliderRelease(const PanelEntry* entry);

// Where a dragged row is dropped relative to the target row.
constexpr uint32_t kDropOnto = 1;
constexpr uint32_t kDropBefore = 2;
constexpr uint32_t kDropAfter = 3;

// A layer row dropped at the end of a row drag: onto another row of this panel before (2) or after (3) it,
// the dragged layer's record moves to the target's place (under the documents mutex), the note images are
// dropped and the panels rebuilt; dropped onto a row (1), onto itself or onto another panel's row,
// nothing happens. targetId is the target row's id; overNoPanel: the drag ended over no panel at all.
// A drag that ends over no panel at all makes the layer a source of the effect box under the pointer.
// The side panels' row drag (gui/side_panel_pointer.h) calls it at the release with its record's values.
void LayersPanelDropRow(uint16_t draggedId, bool overNoPanel, bool targetInPanel, uint64_t targetId, uint32_t position);

// While a layer row is dragged over the editing view: true when a temporal effect lies under the pointer
// (TemporalEffectHover at the pointer's time and pitch, under the edit lock); the time under the
// pointer then shows in the status readout.
bool LayerDragOverEditor(int32_t x, int32_t y);
