// The docked side panels drawn into the main view's frame: the black column behind each docking slot
// that shows a panel, each shown panel's header (its colour's gradient, icon, title, buttons and work
// progress) and, while it is open, its content background, scroll thumb and hint arrows and its rows
// (backgrounds, progress and playback marks, expanders, lines, texts and textures, a new FepCut's
// fly-in), a dragged panel or row at the pointer with the row's drop mark, and the lit docking places. Owns the fly-in state. Reads the panel records as the last layout pass left them
// (gui/gui_panels.h) and the drag (gui/side_panel_pointer.h). Main thread, in a frame holding the mutex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/frame_steps.h"
#include "gui/gui_panels.h"

struct FTFont;

// Pass 1 appends the panels' shapes to the frame's vertex batch; pass 0 draws their textures; pass 2
// draws their texts. A panel being dragged shows only its content background in place and is drawn whole
// at the pointer's offset from the drag's start, over the others; a dragged row likewise (with the other
// selected layers of its Fep when it is a layer in the Feps panel).
// Sound family panels show hint arrows at the ends of their scroll bar (pass 2) where rows with set
// sliders lie beyond the visible part.
void DrawSidePanels(FrameState& frame, int32_t pass);

// The panel's two scroll hints: the nearest row above its visible part and the nearest row below it
// whose sliders (or its children's) are set; none outside the Sound family. Pass 2 refreshes them.
void UpdatePanelScrollHints(GuiPanel* panel);

// One texture of the panels' texture pass: the texture's name, where it goes and its alpha.
struct PanelTextureDraw {
    uint32_t texture;
    Rect32 rect;
    uint8_t alpha;
};
// The textures pass 0 draws now, in drawing order: an icon's theme texture over the icon while its row is
// not hovered; an Inputs cell's texture, at half alpha while disabled and once 1000 ms have passed since
// its time stamp; a slider's texture (its payload holds the texture itself) in its left cell, a square
// as tall as the row, with the hover-faded alpha; dragged panels and rows at their offsets. Icons and
// cells name their texture by a palette icon index (PaletteIconTexture). Under the side-panel mutex.
std::vector<PanelTextureDraw> PanelTextureDraws();

// Starts the 750 ms fly-in of the row with the id in the panel with that id (a FepCut just made): its
// texts slide from the editor into place. Main thread.
void StartPanelEntryFlyIn(uint32_t panelId, uint64_t rowId);

// Cuts text to width points with an ellipsis (U+2026) as FitTextWithEllipsis does, remembering where
// each text was cut for its font and width, so a text drawn again is not measured again; a changed text
// or width is fitted anew. Answers -1 when the text fits whole (and leaves it whole), else the index of
// the ellipsis.
int32_t FitEntryText(FTFont* font, std::u16string* text, int32_t width);

// The mean colour of the sliders a collapsed row's (or, for a header row, a collapsed panel's) expander
// stands for: those that are set (value and reference 0.001 or more apart, or marked set) or, while MIDI
// learn is on, have a controller; the row's own and its children's (not under Layers or Inputs rows nor
// the palette's row 240), for a header every row of the panel. False when there are none. Its expander
// then shows 0xF152 in that colour.
bool PanelSetSlidersColour(const GuiPanel& panel, const PanelItem& row, PanelRgb* colour);

// The fraction (0..1) of the way a flying-in text has come elapsedMs after the start:
// s = (sin(f pi + 3 pi / 2) + 1) / 2 with f = min(1, elapsedMs / 750).
float PanelFlyInShare(uint32_t elapsedMs);


// Where a slider's parts lie: knob width k = SliderKnobWidth, knob centre = left + k / 2 +
// trunc(value x (width - k) + 0.5), reference x = left + trunc(reference x width + 0.5); the knob is k
// wide, inset 2 from the entry's top and bottom.
struct SliderGeometry {
    int32_t knobCentre;
    int32_t referenceX;
    Rect32 knob;
};
SliderGeometry SliderGeometryOf(const PanelEntry& entry);

// The vertical scroll bar of an open panel that has one: the 12-point track right of the content and
// the thumb inset 2 across it, from the rows' total height and the scroll offset at now; a thumb shorter
// than 24 points is lengthened to 24. False (nothing written) without a bar or when the thumb would
// cover the whole track.
bool PanelScrollBarRects(const GuiPanel& panel, uint32_t now, Rect32* track, Rect32* thumb);
