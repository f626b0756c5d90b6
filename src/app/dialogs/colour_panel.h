// The colour panel through which a layer's colour is picked: the layer it colours, whether its next
// change stores an undo step, and showing it. The picker runs from a main-queue item, so the caller
// returns at once; its answer goes to the main window controller's colorUpdate once. The picker is the
// one the composition root installs: tk_chooseColor in the Tk root's interpreter (scripting/host/tk_dialogs.h),
// or a test's stand-in. Main thread only.
#pragma once

#include <cstdint>

// The layer id the panel colours (an instrument definition id, 0..1023).
extern uint16_t ColourPanelTarget;
// 1 until the panel's first change since it opened has stored its undo step.
extern uint8_t ColourPanelActive;

// Shows the panel for the layer target with colour (a packed RGBColor: 16-bit red, green and blue in
// bits 0-15, 16-31 and 32-47): sets ColourPanelTarget and ColourPanelActive, then queues the picker on
// the main queue. A chosen colour reaches the main window controller's colorUpdate (components 0..1);
// a cancelled picker changes nothing.
void ShowColourPanel(uint32_t target, uint64_t colour);

// Shows the picker with the colour shown (components 0..1) and answers the chosen one in chosen;
// false when the user cancels.
using ColourPickerHook = bool (*)(const double shown[3], double chosen[3]);

// Installs the picker and returns the one it replaces; the panel stops the program when none is
// installed. Start-up or a test.
ColourPickerHook SetColourPickerHook(ColourPickerHook hook);

// The picker of Tk (tk_chooseColor), which the composition root installs: false without a Tk root, on a
// cancel or an answer it cannot read.
bool TkPickColour(const double shown[3], double chosen[3]);
