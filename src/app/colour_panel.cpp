// The colour panel's state (see colour_panel.h). Main thread.
#include "app/colour_panel.h"

uint16_t ColourPanelTarget = 0;
uint8_t ColourPanelActive = 0;
