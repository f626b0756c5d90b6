// The main window's state (see main_window_state.h): windowed, nothing highlighted, no panel up at start.
#include "gui/toolkit/main_window_state.h"

uint8_t MainWindowFullScreen = 0;
uint32_t HighlightedMenuCommand = 0;
bool ModalPanelOpen = false;
