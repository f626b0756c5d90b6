// Button presses on the editing view's furniture, offered before the editor looks at notes: the ruler
// labels and the top section, the scroll bars, the empty view's open and record buttons, the note
// waveform editor's bands. Reads the hover that ViewFurnitureHover left (editor/view/view_furniture_hover.h).
// Main thread only.
#pragma once

#include <cstdint>

// A press at x, y (view points) of phase (3 a button pressed): true when the furniture took it. A
// press that nothing takes, outside the loop and top sections and group labels, ends a playback that
// edits would stop (DLStopPlaybackAfterEdit).
bool ViewFurnitureClick(int32_t x, int32_t y, bool doubleClick, bool secondary, int32_t phase);
