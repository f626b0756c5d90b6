// Which of the four GL drawing contexts is current: 0-2 the menu windows, 3 the main view. Textures and
// fonts are kept per context. Main thread.
#pragma once

#include <cstdint>

// The index of the current drawing context.
// Interim: always 3; the menu windows' contexts are not built.
int32_t CurrentGuiContextIndex();
