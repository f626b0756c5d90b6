// What the application shell keeps about its main window that the views and the script windows read:
// full screen, the highlighted main menu item and whether a modal file panel is up. The shell (app/shell/,
// app/dialogs/file_panels.h) writes them. Main thread only.
#pragma once

#include <cstdint>

// 1 from entering full screen until leaving it; read by the Tk window geometry and the script windows.
extern uint8_t MainWindowFullScreen;
// The command id of the highlighted main menu item; 0 when none. Read by the hover help.
extern uint32_t HighlightedMenuCommand;
// Raised while an open, save or folder panel runs; while it is set no other panel opens.
extern bool ModalPanelOpen;
