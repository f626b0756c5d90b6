// Which of the four drawing contexts is current: 0-2 the menu windows, 3 the main view. One GL context
// is shared by every window and made current on the window drawn, so the index follows that window.
// Textures and fonts are kept per index. Main thread.
#pragma once

#include <cstdint>

// 0, 1 or 2 when the GL context is current on that menu window, else 3.
int32_t CurrentGuiContextIndex();
