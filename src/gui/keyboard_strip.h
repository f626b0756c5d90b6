// The keyboard strip: an 88-key piano (A0 to C8) drawn upright along the left edge of the editing area,
// aligned with the pitch axis, whose keys light in the colours of PitchHighlightTable and name their
// notes while lit; and the small layouts that place the strip, its right edge (MainAreaLeftX) and the
// status readout's anchor. Owns the layout globals below and the
// keys' state kept between frames (extents for the labels, the pointed key's fade). Relies on the pitch
// axis (editor/view/pitch_axis_layout.h), the hover state (editor/pointer_hover.h) and the vertex batch.
// Main thread, inside a frame.
#pragma once

#include <cstdint>

#include "editor/view/pitch_axis_layout.h"
#include "editor/view/view_pointer_state.h"
#include "gui/toolkit/fades_and_colours.h"
#include "platform/rectangles.h"

// The strip's rectangle (points): from 4 below the row of MIDI note 111 to 9 below that of note 19, from
// the left edge inside the docked panels to MainAreaLeftX.
extern Rect32 KeyboardStripRect;
// MainAreaLeftX, the strip's right edge, is the editor's (editor/view/view_pointer_state.h); the layouts
// below set it.
// Where the status readout and the script window place themselves: top = view bottom - ViewBottomMargin
// - 40, left = KeyboardStripWidth() + 12, bottom = top, right = left + 80.
extern Rect32 ReadoutAnchorRect;
// Height of one white key (points), rewritten by each drawing.
extern float KeyUnit;

// MIDI notes of the strip's lowest and highest keys.
constexpr int32_t kKeyboardLowKey = 21;
constexpr int32_t kKeyboardHighKey = 108;

// Recomputes KeyboardStripRect and MainAreaLeftX (GUI start-up, re-layout, a changed pitch layout).
void LayoutKeyboardStrip();
// Recomputes the strip's left edge and MainAreaLeftX only (the panel layout).
void LayoutMainAreaLeft();
// Recomputes ReadoutAnchorRect.
void LayoutReadoutAnchor();

// The geometry of the keys for one axis and view height: the white-key unit, the reference row, the
// black keys' height, the gap and corner radius.
struct KeyboardGeometry {
    float unit;      // u: white key height
    float y0;        // row of C8 less 1.5 u
    float blackHeight;
    int32_t gap;     // max(1, round(editing height / 768))
    int32_t radius;  // max(1, min(2, round(u / 8)))
};
KeyboardGeometry KeyboardGeometryFor(const PitchAxis& axis, int32_t viewHeight, int32_t editHeight);
// The top row of the white key i (0 for A0 .. 51 for C8), and of the black key of MIDI note n.
float WhiteKeyTop(const KeyboardGeometry& g, int32_t i);
float BlackKeyTop(const KeyboardGeometry& g, int32_t note);

// The inputs of one drawing of the strip.
struct KeyboardDrawInputs {
    PitchAxis axis;
    int32_t viewHeight;       // points
    Rect32 editRect;          // the editing rectangle; its left is the strip's left
    const PitchColourEntry* highlights;  // 128 entries, by MIDI note
    uint32_t alpha;           // strip alpha 0..255 (255 while MIDI learn has a pitch)
    bool dragOrPlaying;       // a drag runs or the current track plays: no pointer-key fade
    uint32_t clock100ths;     // GetTime100ths of the frame
};

// Pass 1 appends the keys' shapes to the vertex batch at *count (white keys, then black keys, then the
// ruler strip's part under the keyboard); pass 2 draws the lit keys' names. Both passes update the
// pointed key's fade.
void DrawKeyboardStrip(const KeyboardDrawInputs& in, uint32_t* count, int32_t pass);

// The label font of a lit key: 2 the large key font, when neither neighbour key (n - 1, n + 1 within the
// keyboard) is lit; otherwise by the white-key unit: 2 above 52 points, 1 above 36, else 0.
int32_t KeyLabelFontSize(const PitchColourEntry* highlights, int32_t note, float unit);

// The pointed key's fade factor for note (0..1), as the last drawing left it.
float PointerKeyFactor(int32_t note);
// Forgets the pointed key (start-up and tests).
void ResetPointerKeyFade();
