// The colour panel that sets a layer's colour: which layer it colours and whether its next change
// stores an undo step. Main thread.
#pragma once

#include <cstdint>

// Interim: plain values until the colour panel is built; the panel sets both when it opens.
// The layer id the panel colours.
extern uint16_t ColourPanelTarget;
// 1 until the panel's first change since it opened has stored its undo step.
extern uint8_t ColourPanelActive;
