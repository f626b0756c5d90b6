// The FepList loop drop area: a strip reserved just above the lower band for dropping dragged notes as
// a loop. It is collapsed in this system: a zero-height line that is never drawn, never hovered and
// never dropped on, kept because the waveform editor is laid out from it and the note drag asks it on
// every move and at its end; the Fep it would loop (LoopAreaFep, document/feps/fep_list_move.h) stays -1.
// Relies on gui/lower_band.h. Main thread.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

// The area: its top and bottom both 3 points above the lower band, across the view's client width.
extern Rect32 LoopDropAreaRect;

// The drop state; at rest -1, -1, 0, 0, where it always stays.
struct LoopDropState {
    int32_t targetBar;       // bar a drop would land on, -1 none
    int32_t insertPosition;  // -1 none
    uint32_t copyCount;      // copies a drop would make
    uint8_t pointerOver;     // the pointer lies over the area
};
extern LoopDropState LoopDropArea;

// Lays the area out from the view's client rectangle and the lower band. Answers true.
bool LayoutLoopDropArea();

// Whether x, y (view points) lie over a drop target; resets the drop state to rest. Always false: the
// collapsed area contains no point. The note-move drag asks it on every pointer move.
bool LoopDropAreaHover(int32_t x, int32_t y);

// Drops the dragged notes when the pointer is over the area; false (nothing happens) otherwise, which
// is always. Called when a note-move drag ends.
bool LoopDropAreaDrop();
