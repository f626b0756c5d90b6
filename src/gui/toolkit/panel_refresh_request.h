// Asking the side panels for a refresh: the flag any thread raises and the view timer's next tick serves
// (RefreshPanels, gui/side_panel_refresh.h, rebuilds the panels' contents and layout when it is up). The
// sounds, the audio input, the editor and the scripts ask through it while the panels are being shown.
// Any thread.
#pragma once

#include <atomic>
#include <cstdint>

// Raised by a request, lowered by the rebuild that serves it.
extern std::atomic<uint8_t> PanelsRefreshPending;

// Asks for a refresh of the panels at the view timer's next tick. Any thread.
void AskPanelsRefresh();
